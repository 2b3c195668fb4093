#include "sim/bundle_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "sim/root_path.h"

namespace sim {

namespace {

std::string escape_xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

common::Status write_file(const std::string& path, const std::string& bytes, bool executable) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return common::fail(common::Error(path, ec.message()));
    std::string temp = path + ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) return common::fail(common::Error::with_errno(temp, errno));
    }
    if (executable) ::chmod(temp.c_str(), 0755);
    std::filesystem::rename(temp, path, ec);
    if (ec) return common::fail(common::Error(path, ec.message()));
    return {};
}

}  // namespace

std::string plist_xml(const std::vector<std::pair<std::string, std::string>>& info) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : info)
        out +=
            "\t<key>" + escape_xml(key) + "</key>\n\t<string>" + escape_xml(value) + "</string>\n";
    out += "</dict>\n</plist>\n";
    return out;
}

constexpr std::string_view kExecutable =
    "#!/bin/sh\n# an application of the simulated desktop\nexit 0\n";

common::Status write_executable(const std::string& path) {
    return write_file(path, std::string(kExecutable), true);
}

common::Status write_executable_under(RootWriter& root, const std::string& path) {
    return root.write(path, kExecutable, true);
}

common::Status write_bundle_under(RootWriter& root, const std::string& bundle_dir,
                                  const std::vector<std::pair<std::string, std::string>>& info,
                                  const std::string& executable) {
    TRY(root.write(bundle_dir + "/Contents/Info.plist", plist_xml(info), false));
    TRY(write_executable_under(root, executable));
    return {};
}

common::Status write_bundle(const std::string& bundle_dir,
                            const std::vector<std::pair<std::string, std::string>>& info,
                            const std::string& executable) {
    TRY(write_file(bundle_dir + "/Contents/Info.plist", plist_xml(info), false));
    TRY(write_executable(executable));
    return {};
}

}  // namespace sim
