// Start-up as the daemon sees it, and what it is made of: building a scene in this process
// (20 against 80 apps of 200 elements, which is linear when the 80 cost about 4 times the
// 20), the default scene's desktop as the embedded one starts (its generated copies not made
// yet) and with every element made, nivra-sim-desktop from exec to serving those scenes, and
// the helper from exec to its first answer (list_apps) with the embedded desktop on the
// default scene and against an external one, taken in turns. Goals: at most 10 ms to the
// first answer with the embedded desktop, and at most 1.5 times the external one's.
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

struct Measure {
    std::string what;
    std::function<double(const std::string& bin_dir)> run;
};

// The median of `runs` of each measure for each subject, all taken in turns; printed, and
// given back by measure and subject. Every other round goes the other way round, so that no
// figure always comes after the same one (a helper that has just ended leaves the file system
// work to do, the removal of its desktop's folder).
std::vector<std::vector<double>> compare(const std::vector<Measure>& measures,
                                         const std::vector<Subject>& subjects, int runs) {
    std::vector<std::vector<std::vector<double>>> times(
        measures.size(), std::vector<std::vector<double>>(subjects.size()));
    std::vector<std::pair<std::size_t, std::size_t>> round;  // measure, subject
    for (std::size_t m = 0; m < measures.size(); ++m)
        for (std::size_t s = 0; s < subjects.size(); ++s) round.emplace_back(m, s);
    for (int i = 0; i < runs; ++i) {
        for (auto [m, s] : round) times[m][s].push_back(measures[m].run(subjects[s].bin_dir));
        std::reverse(round.begin(), round.end());
    }
    std::vector<std::vector<double>> medians(measures.size());
    for (std::size_t m = 0; m < measures.size(); ++m)
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            medians[m].push_back(median(times[m][s]));
            std::printf("%-44s %-9s %8.2f ms\n", measures[m].what.c_str(), subjects[s].name.c_str(),
                        medians[m][s]);
        }
    return medians;
}

}  // namespace

// The default scene from its text to a desktop, as the embedded desktop makes it; with
// `every_element`, until its copies not made at the start are made too.
double default_desktop_ms(int runs, bool every_element) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        test_support::TempDir root("nivra-bench-scene");
        auto start = Clock::now();
        auto desktop =
            sim::Desktop::from_default_scene(root.path().string(), sim::RootFolder::fresh);
        if (desktop && every_element)
            (*desktop)->read([](const sim::Model& model) { return model.elements.size(); });
        times.push_back(ms_since(start));
        if (!desktop) std::printf("default scene refused: %s\n", desktop.error().render().c_str());
    }
    return median(times);
}

int main() {
    std::printf("%-44s %8.2f ms\n", "the default scene's desktop, in process",
                default_desktop_ms(15, false));
    std::printf("%-44s %8.2f ms\n", "  the same, then every element made",
                default_desktop_ms(15, true));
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
        compare({{what, [&](const std::string& bin) { return desktop_ready_ms(bin, file); }}},
                subjects, 9);
    }

    // Each subject has a temporary folder of its own: a helper that leaves its desktop's
    // folder behind would otherwise have the other one remove it as it starts.
    std::map<std::string, test_support::Scratch> scratch;
    for (const Subject& s : subjects) fs::create_directories(scratch[s.bin_dir].helper_tmp());
    test_support::DesktopProcess desktop(test_support::default_scene());
    fs::create_directories(desktop.scratch().helper_tmp());
    if (!desktop.ready()) {
        std::printf("the external desktop did not start: %s\n", desktop.err().c_str());
        return 1;
    }
    std::vector<std::vector<double>> first = compare(
        {{"helper exec to first answer, embedded",
          [&](const std::string& bin) {
              return first_answer_ms(bin, scratch[bin].environment(""));
          }},
         {"helper exec to first answer, external",
          [&](const std::string& bin) { return first_answer_ms(bin, desktop.environment()); }}},
        subjects, 21);
    for (std::size_t s = 0; s < subjects.size(); ++s)
        std::printf("%-44s %-9s %8.2f x\n", "  embedded over external", subjects[s].name.c_str(),
                    first[0][s] / first[1][s]);
    return 0;
}
