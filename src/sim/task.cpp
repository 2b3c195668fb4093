#include "sim/task.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

constexpr off_t kLargestTask = 1 << 20;

common::Result<std::string> task_text(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return common::fail(common::Error(path, "cannot read it"));
    if (!S_ISREG(st.st_mode)) return common::fail(common::Error(path, "not a regular file"));
    if (st.st_size > kLargestTask) return common::fail(common::Error(path, "larger than 1 MB"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return common::fail(common::Error(path, "cannot read it"));
    return text.str();
}

std::unexpected<common::Error> fault(const std::string& path, const std::string& what) {
    return common::fail(common::Error(path, what));
}

}  // namespace

common::Result<Task> read_task(const std::string& path) {
    const std::string text = TRY(task_text(path));
    auto parsed = common::parse_json_bytes(text);
    if (!parsed || !parsed->is_object()) return fault(path, "expected a JSON object");
    const common::Json& task = *parsed;
    for (const auto& [key, value] : task.items())
        if (key != "description" && key != "scene" && key != "instruction" && key != "goals")
            return fault(path, key + ": unknown key");
    Task out;
    for (const char* key : {"scene", "instruction"}) {
        auto it = task.find(key);
        if (it == task.end() || !it->is_string() || it->get<std::string>().empty())
            return fault(path, std::string(key) + ": expected a non-empty string");
    }
    const std::filesystem::path scene = task["scene"].get<std::string>();
    out.scene = scene.is_absolute() ? scene.string()
                                    : (std::filesystem::path(path).parent_path() / scene).string();
    out.instruction = task["instruction"].get<std::string>();
    auto goals = task.find("goals");
    if (goals == task.end() || !goals->is_array() || goals->empty())
        return fault(path, "goals: expected a non-empty array");
    out.goals = *goals;
    return out;
}

}  // namespace sim
