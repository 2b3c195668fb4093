// Bundles read from the file system, and the executables of processes.
#include "computer/ffi/bundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/sim/cf_object.h"
#include "platform/sim/desktop_link.h"
#include "platform/sim/plist.h"

namespace computer::ffi {

using namespace platform::sim;

Cf bundle_open(std::string_view path) {
    std::string dir(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    Cf info;
    std::ifstream in(dir + "/Contents/Info.plist", std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        info = parse_plist(text.str());
        if (!cf_is_dictionary(info.get())) info = Cf{};
    }
    if (!info) info = make_cf_dictionary({});
    return make_object<CfBundle>(dir, std::move(info));
}

Cf bundle_identifier(CfRef bundle) {
    auto* b = cf_as<CfBundle>(bundle, CfKind::bundle);
    if (!b) return {};
    CfRef id = cf_dictionary_value(b->info.get(), "CFBundleIdentifier");
    return cf_is_string(id) ? Cf::retain(id) : Cf{};
}

Cf bundle_info_value(CfRef bundle, std::string_view key) {
    auto* b = cf_as<CfBundle>(bundle, CfKind::bundle);
    if (!b) return {};
    return Cf::retain(cf_dictionary_value(b->info.get(), key));
}

std::optional<std::string> process_executable_path(pid_t pid) {
    Reply r = call(common::Json{{"op", "proc.path"}, {"pid", pid}});
    if (r.ok() && r.value.is_string()) return r.value.get<std::string>().substr(0, 4096);
    // Processes the desktop does not know are real processes of this machine.
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace computer::ffi
