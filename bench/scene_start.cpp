// Start-up as the daemon sees it, and what it is made of: building a scene in this process
// (20 against 80 apps of 200 elements, which is linear when the 80 cost about 4 times the
// 20), nivra-sim-desktop from exec to serving those scenes, and the helper from exec to its
// first answer (list_apps) with the embedded desktop on the default scene and against an
// external one. Goal: at most 10 ms to the first answer with the embedded desktop.
//
// With NIVRA_REFERENCE_BIN naming a folder of earlier builds of the programs, each program
// figure is also taken from those, interleaved in the same run, so both share the machine's
// load. Figures are medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/desktop.h"
#include "sim/scene.h"
#include "support/desktop_process.h"
#include "support/program.h"
#include "support/scenes.h"
#include "support/scratch.h"
#include "support/temp_dir.h"

namespace {

using common::Json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// `apps` running apps of one window with 200 elements (a group of 199 buttons), a menu bar
// and a window template each.
Json scene_of(int apps) {
    Json button = {{"role", "AXButton"}, {"title", "Button {n}"}, {"frame", {10, 10, 80, 20}}};
    Json group = {
        {"role", "AXGroup"},
        {"frame", {0, 0, 800, 600}},
        {"children", {{{"generate", {{"count", 198}, {"step", {0, 2}}, {"template", button}}}}}}};
    Json window = {{"title", "Main"}, {"frame", {0, 0, 800, 600}}, {"elements", {group}}};
    Json list = Json::array();
    for (int i = 0; i < apps; ++i)
        list.push_back({{"name", "App" + std::to_string(i)},
                        {"bundle_id", "com.example.app" + std::to_string(i)},
                        {"windows", {window}},
                        {"templates", {{"other", window}}},
                        {"menu_bar", {{{"title", "File"}, {"items", {{{"title", "New"}}}}}}}});
    return {{"apps", list}};
}

double build_ms(const Json& scene, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        test_support::TempDir root("nivra-bench-scene");
        auto start = Clock::now();
        auto model = sim::build_scene(scene, root.path().string());
        times.push_back(ms_since(start));
        if (!model) std::printf("scene refused: %s\n", model.error().render().c_str());
    }
    return median(times);
}

// exec → "KOV_SIM_SOCKET=" of nivra-sim-desktop from `bin_dir` on `scene_file`.
double desktop_ready_ms(const std::string& bin_dir, const std::string& scene_file) {
    test_support::TempDir root("nivra-bench-desktop");
    auto start = Clock::now();
    test_support::Program desktop({bin_dir + "/nivra-sim-desktop", "--scene", scene_file,
                                   "--socket", (root.path() / "d.sock").string(), "--root",
                                   (root.path() / "root").string()});
    std::optional<std::string> line = desktop.read_line();
    double ms = ms_since(start);
    if (!line || !line->starts_with("KOV_SIM_SOCKET=")) std::printf("desktop did not start\n");
    desktop.terminate();
    return ms;
}

// exec → the first answer of the helper from `bin_dir` with the environment `env`.
double first_answer_ms(const std::string& bin_dir, const test_support::Environment& env) {
    auto start = Clock::now();
    test_support::Program helper({bin_dir + "/nivra-screen-helper", "__computer"}, env);
    helper.write_line(R"({"id":1,"op":"list_apps"})");
    std::optional<std::string> line = helper.read_line();
    double ms = ms_since(start);
    if (!line || line->find("\"ok\":true") == std::string::npos)
        std::printf("unexpected answer: %s\n", line ? line->c_str() : "(none)");
    helper.finish();
    return ms;
}

struct Subject {
    std::string name;
    std::string bin_dir;
};

// The median of `runs` of `measure` for each subject, taken in turns.
void compare(const char* what, const std::vector<Subject>& subjects, int runs,
             const std::function<double(const std::string&)>& measure) {
    std::vector<std::vector<double>> times(subjects.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t s = 0; s < subjects.size(); ++s)
            times[s].push_back(measure(subjects[s].bin_dir));
    for (std::size_t s = 0; s < subjects.size(); ++s)
        std::printf("%-44s %-9s %8.2f ms\n", what, subjects[s].name.c_str(), median(times[s]));
}

}  // namespace

// The default scene from its text to a desktop, as the embedded desktop makes it.
double default_desktop_ms(int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        test_support::TempDir root("nivra-bench-scene");
        auto start = Clock::now();
        auto desktop = sim::Desktop::from_default_scene(root.path().string());
        times.push_back(ms_since(start));
        if (!desktop) std::printf("default scene refused: %s\n", desktop.error().render().c_str());
    }
    return median(times);
}

int main() {
    std::printf("%-44s %8.2f ms\n", "the default scene's desktop, in process",
                default_desktop_ms(15));
    double twenty = build_ms(scene_of(20), 15);
    double eighty = build_ms(scene_of(80), 15);
    std::printf("%-44s %8.2f ms\n", "build_scene, 20 apps of 200 elements", twenty);
    std::printf("%-44s %8.2f ms  (%.1fx the 20)\n", "build_scene, 80 apps of 200 elements", eighty,
                eighty / twenty);

    std::vector<Subject> subjects{{"current", fs::path(test_support::bin("x")).parent_path()}};
    if (const char* reference = std::getenv("NIVRA_REFERENCE_BIN"))
        subjects.push_back({"reference", reference});

    test_support::TempDir scenes("nivra-bench-scenes");
    for (int apps : {20, 80}) {
        std::string file = (scenes.path() / ("apps" + std::to_string(apps) + ".json")).string();
        std::ofstream(file) << scene_of(apps).dump();
        std::string what = "nivra-sim-desktop ready, " + std::to_string(apps) + " apps";
        compare(what.c_str(), subjects, 9,
                [&](const std::string& bin) { return desktop_ready_ms(bin, file); });
    }

    // Each subject has a temporary folder of its own: a helper that leaves its desktop's
    // folder behind would otherwise have the other one remove it as it starts.
    std::map<std::string, test_support::Scratch> scratch;
    for (const Subject& s : subjects) fs::create_directories(scratch[s.bin_dir].helper_tmp());
    compare("helper exec to first answer, embedded", subjects, 21, [&](const std::string& bin) {
        return first_answer_ms(bin, scratch[bin].environment(""));
    });
    test_support::DesktopProcess desktop(test_support::default_scene());
    fs::create_directories(desktop.scratch().helper_tmp());
    if (!desktop.ready()) {
        std::printf("the external desktop did not start: %s\n", desktop.err().c_str());
        return 1;
    }
    compare("helper exec to first answer, external", subjects, 21,
            [&](const std::string& bin) { return first_answer_ms(bin, desktop.environment()); });
    return 0;
}
