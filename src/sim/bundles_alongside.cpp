#include "sim/bundles_alongside.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

namespace sim {

namespace {

// A scene's bundles go into a handful of folders side by side; more writers than this only
// queue for the same folders.
constexpr std::size_t kWriters = 3;

bool is_empty_folder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_empty(path, ec) && !ec;
}

// A path of the simulated Mac as one spelling: "//a/./b" is "/a/b".
std::string plain_path(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") (out += '/') += part;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

// Whether two plans write one file, or one writes a file where another needs a folder: then
// which is written first decides what the root holds, and they are written in order.
bool plans_meet(const std::vector<BundlePlan>& plans) {
    std::map<std::string, std::size_t> writer_of;  // file -> plan
    for (std::size_t i = 0; i < plans.size(); ++i) {
        std::vector<std::string> files{plain_path(plans[i].executable)};
        if (!plans[i].dir.empty())
            files.push_back(plain_path(plans[i].dir + "/Contents/Info.plist"));
        for (std::string& file : files) {
            auto [at, fresh] = writer_of.emplace(std::move(file), i);
            if (!fresh && at->second != i) return true;
        }
    }
    for (const auto& [file, plan] : writer_of)
        for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
             slash = file.find('/', slash + 1))
            if (auto folder = writer_of.find(file.substr(0, slash));
                folder != writer_of.end() && folder->second != plan)
                return true;
    return false;
}

}  // namespace

BundlesAlongside::BundlesAlongside(std::string root, std::vector<BundlePlan> plans)
    : root_(std::move(root)), plans_(std::move(plans)) {
    if (plans_.empty() || !is_empty_folder(root_)) return;
    const std::size_t count = plans_meet(plans_) ? 1 : std::min(kWriters, plans_.size());
    // Sized before any writer starts: each writes its own element, never the vector.
    results_.resize(count);
    alongside_ = true;
    writers_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        try {
            writers_.emplace_back([this, k, count] { results_[k] = write_share(k, count); });
        } catch (const std::system_error&) {
            // Without threads the plans are written in order by `finish`.
            alongside_ = false;
            break;
        }
    }
}

BundlesAlongside::~BundlesAlongside() {
    wait();
    if (!finished_ && !writers_.empty()) empty_root();
}

common::Status BundlesAlongside::write_share(std::size_t k, std::size_t count) const {
    RootWriter writer(root_);
    for (std::size_t i = k; i < plans_.size(); i += count) TRY(write_plan(writer, plans_[i]));
    return {};
}

void BundlesAlongside::wait() {
    for (std::thread& writer : writers_)
        if (writer.joinable()) writer.join();
}

void BundlesAlongside::empty_root() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

common::Status BundlesAlongside::finish() {
    wait();
    finished_ = true;
    const bool written =
        alongside_ && std::all_of(results_.begin(), results_.end(),
                                  [](const common::Status& result) { return result.has_value(); });
    if (written) return {};
    // What failed, and the files before it, are those of writing the plans in order.
    if (!writers_.empty()) empty_root();
    return write_plans(root_, plans_);
}

}  // namespace sim
