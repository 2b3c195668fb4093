// Bundles read from the file system, and the executables of processes.
#include "computer/ffi/bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_descriptor.h"
#include "common/utf8.h"
#include "computer/ffi/system_tools.h"

#include "platform/portable/cf_object.h"
#include "platform/portable/process_executable.h"
#include "platform/sim/app_bundles.h"
#include "platform/sim/plist.h"
#include "sim/client/call.h"

namespace computer::ffi {

namespace client = ::sim::client;

using namespace platform::portable;
using namespace platform::sim;

namespace {

// The whole file at `path`, or nothing when it cannot be opened; a read error ends the text
// where it happened, as a stream's read would.
std::optional<std::string> read_whole_file(const std::string& path) {
    common::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string text;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

Cf bundle_open(std::string_view path) {
    std::string dir(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return {};
    // An information file that opens shows that the folder is one; the folder itself is only
    // looked at when it does not (a system call less for each of the bundles read on every
    // tool call).
    std::optional<std::string> text = read_whole_file(dir + "/Contents/Info.plist");
    if (!text) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    }
    Cf info = text ? parse_plist(*text) : Cf{};
    if (!cf_is_dictionary(info.get())) info = make_cf_dictionary({});
    return make_object<CfBundle>(dir, std::move(info));
}

std::optional<std::string> process_executable_path(pid_t pid) {
    // Asked for every window-owning process on every tool call: the request is written as
    // text rather than built as a JSON value.
    client::Reply r = client::call_members(R"("op":"proc.path","pid":)" + std::to_string(pid));
    if (r.ok() && r.value.is_string()) return r.value.get<std::string>().substr(0, 4096);
    // Processes the desktop does not know are real processes of this machine.
    return proc_executable_path(pid);
}

std::optional<std::string> process_bundle_path(pid_t pid) {
    std::optional<std::string> bytes = process_executable_path(pid);
    if (!bytes || bytes->empty()) return std::nullopt;
    const std::string path = common::decode_lossy(*bytes);
    std::optional<std::string_view> bundle = bundle_path_of_executable(path);
    if (!bundle) return std::nullopt;
    return std::string(*bundle);
}

std::vector<std::string> installed_application_folders(const std::optional<std::string>& home) {
    std::vector<std::string> folders = application_folders(home);
    // The system's folders live under the desktop's root here; the home folder is the user's.
    for (std::size_t i = 0; i + 1 < folders.size(); ++i) folders[i] = system_path(folders[i]);
    return folders;
}

std::string_view application_bundle_extension() {
    return "app";
}

}  // namespace computer::ffi
