// Applications as freedesktop desktop entries: a bundle is a ".desktop" file of an XDG data
// folder's applications/ folder; its identifier is the entry's id (the file name without
// ".desktop"), "CFBundleName" and "CFBundleDisplayName" are its Name, "CFBundleExecutable"
// the program of its Exec line. A process belongs to the entry whose program is the one it
// runs (its executable's or its first argument's file name).
#include "computer/ffi/bundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/portable/cf_object.h"
#include "platform/portable/process_executable.h"

namespace computer::ffi {

using namespace platform::portable;

namespace {

namespace fs = std::filesystem;

struct DesktopEntry {
    std::string name;
    std::string exec;
    std::string try_exec;
    bool application = false;
};

std::optional<DesktopEntry> read_entry(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    DesktopEntry entry;
    bool in_main_group = false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.front() == '[') {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (key == "Name") entry.name = value;
        if (key == "Exec") entry.exec = value;
        if (key == "TryExec") entry.try_exec = value;
        if (key == "Type") entry.application = value == "Application";
    }
    if (!entry.application) return std::nullopt;
    return entry;
}

// The program an Exec line runs (its first word, without quotes).
std::string program_of(const std::string& exec) {
    std::string word;
    bool quoted = false;
    for (char c : exec) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == ' ' && !quoted) {
            if (!word.empty()) break;
            continue;
        }
        word += c;
    }
    return word;
}

std::string file_name(const std::string& path) {
    return fs::path(path).filename().string();
}

// The file names a process is known by: its executable's and its first argument's (an
// interpreter runs scripts under the script's name).
std::vector<std::string> process_names(pid_t pid) {
    std::vector<std::string> names;
    if (auto exe = process_executable_path(pid)) names.push_back(file_name(*exe));
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string argument;
    if (std::getline(cmdline, argument, '\0') && !argument.empty())
        names.push_back(file_name(argument));
    return names;
}

}  // namespace

Cf bundle_open(std::string_view path) {
    std::string file(path);
    if (fs::path(file).extension() != ".desktop") return {};
    std::optional<DesktopEntry> entry = read_entry(file);
    if (!entry) return {};
    std::vector<std::pair<std::string, Cf>> info = {
        {"CFBundleIdentifier", make_cf_string(fs::path(file).stem().string())},
        {"CFBundleExecutable", make_cf_string(program_of(entry->exec))},
    };
    if (!entry->name.empty()) {
        info.emplace_back("CFBundleName", make_cf_string(entry->name));
        info.emplace_back("CFBundleDisplayName", make_cf_string(entry->name));
    }
    return make_object<CfBundle>(file, make_cf_dictionary(std::move(info)));
}

std::optional<std::string> process_executable_path(pid_t pid) {
    return proc_executable_path(pid);
}

std::optional<std::string> process_bundle_path(pid_t pid) {
    std::vector<std::string> names = process_names(pid);
    if (names.empty()) return std::nullopt;
    const char* home = std::getenv("HOME");
    for (const std::string& folder :
         installed_application_folders(home ? std::optional<std::string>(home) : std::nullopt)) {
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(folder, ec)) {
            if (item.path().extension() != ".desktop") continue;
            std::optional<DesktopEntry> entry = read_entry(item.path().string());
            if (!entry) continue;
            std::string program = file_name(program_of(entry->exec));
            for (const std::string& name : names) {
                if (!program.empty() && name == program) return item.path().string();
                if (!entry->try_exec.empty() && name == file_name(entry->try_exec))
                    return item.path().string();
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> installed_application_folders(const std::optional<std::string>& home) {
    std::vector<std::string> folders;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home) {
        folders.push_back(std::string(data_home) + "/applications");
    } else if (home && !home->empty()) {
        folders.push_back(*home + "/.local/share/applications");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) folders.push_back(std::string(dir) + "/applications");
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

std::string_view application_bundle_extension() {
    return "desktop";
}

}  // namespace computer::ffi
