// Scene files: checking, building the model, writing the bundles.
#include "sim/scene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "common/file_descriptor.h"

#include "sim/bundle_writer.h"
#include "sim/bundles_alongside.h"
#include "sim/launch.h"
#include "sim/root_path.h"
#include "sim/scene_reader.h"

namespace sim {

namespace {

using common::Result;
using common::Status;

Result<PromptOutcome> prompt_outcome(const SceneReader& r, std::string_view key) {
    std::optional<std::string> text = TRY(r.string(key));
    if (!text || *text == "none") return PromptOutcome::none;
    if (*text == "grant") return PromptOutcome::grant;
    if (*text == "deny") return PromptOutcome::deny;
    return r.error(key, "expected \"grant\", \"deny\" or \"none\"");
}

Status read_permissions(const Json& source, Permissions& out) {
    SceneReader r(source, "permissions");
    TRY(r.object({"accessibility", "screen_recording", "prompt"}));
    out.accessibility.granted = TRY(r.boolean("accessibility")).value_or(true);
    out.screen_recording.granted = TRY(r.boolean("screen_recording")).value_or(true);
    if (const Json* prompt = r.find("prompt")) {
        SceneReader p(*prompt, "permissions.prompt");
        TRY(p.object({"accessibility", "screen_recording"}));
        out.accessibility.on_prompt = TRY(prompt_outcome(p, "accessibility"));
        out.screen_recording.on_prompt = TRY(prompt_outcome(p, "screen_recording"));
    }
    return {};
}

Status read_screens(const Json& source, std::vector<Screen>& out) {
    if (!source.is_array() || source.empty())
        return common::fail("screens: expected a non-empty array");
    for (std::size_t i = 0; i < source.size(); ++i) {
        SceneReader r(source[i], "screens[" + std::to_string(i) + "]");
        TRY(r.object({"frame", "visible_frame", "backing_scale"}));
        Screen s;
        std::optional<Rect> frame = TRY(r.rect("frame"));
        if (!frame) return r.error("frame", "missing");
        s.frame = *frame;
        s.visible_frame = TRY(r.rect("visible_frame")).value_or(s.frame);
        s.backing_scale = TRY(r.number("backing_scale")).value_or(2.0);
        if (s.backing_scale <= 0 || s.backing_scale > 8)
            return r.error("backing_scale", "expected a number above 0 and at most 8");
        if (s.frame.width < 1 || s.frame.height < 1)
            return r.error("frame", "a screen needs a width and height of at least 1");
        out.push_back(s);
    }
    return {};
}

bool absolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// The scene's paths and names become folders under the root: none may lead out of it.
Status check_path(const SceneReader& r, std::string_view key, const std::string& path) {
    if (auto fault = path_leaving_root(path)) return r.error(key, *fault);
    return {};
}

Status check_file_name(const SceneReader& r, std::string_view key, const std::string& name) {
    if (auto fault = file_name_fault(name)) return r.error(key, *fault);
    return {};
}

Result<AppDefinition> read_definition(const Json& source, const std::string& where,
                                      const std::string& root, std::vector<BundlePlan>& bundles) {
    SceneReader r(source, where);
    TRY(r.object({"name", "bundle_id", "path", "display_name", "bundle_name", "executable",
                  "running", "pid", "hidden", "windows", "menu_bar", "templates", "focused", "info",
                  "frontmost", "launch_delay", "activation", "activation_delay"}));
    if (auto delay = TRY(r.number("launch_delay")); delay && !(*delay >= 0 && *delay <= 3600))
        return r.error("launch_delay", "expected seconds from 0 to 3600");
    if (auto delay = TRY(r.number("activation_delay")); delay && !(*delay >= 0 && *delay <= 60))
        return r.error("activation_delay", "expected seconds from 0 to 60");
    if (auto activation = TRY(r.string("activation"));
        activation && *activation != "any" && *activation != "open_only" && *activation != "never")
        return r.error("activation", "expected \"any\", \"open_only\" or \"never\"");
    std::optional<std::string> name = TRY(r.string("name"));
    if (!name || name->empty()) return r.error("name", "missing (every app has a name)");
    std::optional<std::string> bundle_id = TRY(r.string("bundle_id"));
    std::optional<std::string> path = TRY(r.string("path"));
    if (path && (!absolute(*path) || !path->ends_with(".app")))
        return r.error("path", "expected an absolute path ending in .app");
    if (path) TRY(check_path(r, "path", *path));
    std::optional<std::string> executable = TRY(r.string("executable"));
    // The name stands in for the missing parts: the bundle's folder and its executable.
    if ((!path && bundle_id) || !executable) TRY(check_file_name(r, "name", *name));
    if (!path && bundle_id) path = "/Applications/" + *name + ".app";
    if (const Json* templates = r.find("templates"); templates && !templates->is_object())
        return r.error("templates", "expected an object of name: window");

    AppDefinition d;
    d.key = bundle_id.value_or(*name);
    d.source = source;
    if (path) {
        d.bundle_path = root + *path;
        std::string exe_name = executable.value_or(*name);
        if (file_name_fault(exe_name))
            return r.error("executable", "a bundled executable is a file name");
        d.executable = d.bundle_path + "/Contents/MacOS/" + exe_name;
        BundlePlan plan{where, *path, {}, *path + "/Contents/MacOS/" + exe_name};
        if (bundle_id) plan.info.emplace_back("CFBundleIdentifier", *bundle_id);
        plan.info.emplace_back("CFBundleName", TRY(r.string("bundle_name")).value_or(*name));
        if (auto display = TRY(r.string("display_name")))
            plan.info.emplace_back("CFBundleDisplayName", *display);
        plan.info.emplace_back("CFBundleExecutable", exe_name);
        plan.info.emplace_back("CFBundlePackageType", "APPL");
        if (const Json* info = r.find("info")) {
            if (!info->is_object()) return r.error("info", "expected an object of strings");
            for (const auto& [key, value] : info->items()) {
                if (!value.is_string()) return r.error("info." + key, "expected a string");
                plan.info.emplace_back(key, value.get<std::string>());
            }
        }
        bundles.push_back(std::move(plan));
    } else {
        std::string exe = executable.value_or("/usr/libexec/" + *name);
        if (!absolute(exe))
            return r.error("executable", "an app without a bundle needs an absolute path");
        TRY(check_path(r, "executable", exe));
        d.executable = root + exe;
        bundles.push_back(BundlePlan{where, "", {}, exe});
    }
    return d;
}

// Checks every window template of a running app by opening it and taking it away again.
Status check_templates(Model& model, pid_t pid, const Json& source, const std::string& where) {
    const Json* templates =
        source.is_object() && source.contains("templates") ? &source["templates"] : nullptr;
    if (!templates) return {};
    for (const auto& [name, window] : templates->items())
        TRY(check_window(model, pid, window, where + ".templates." + name));
    return {};
}

// Definitions are found by key: the bundle identifier, or the name of an app without one.
// Several apps may share a bundle identifier (copies of one application); the second and
// later get "{bundle id}#2", "#3", ... Two apps without a bundle of one name cannot be told
// apart and are refused.
Status give_unique_key(const Model& model, AppDefinition& d, const std::string& where) {
    const std::string bundle_id = d.source.value("bundle_id", "");
    const AppDefinition* taken = model.definition(d.key);
    if (!taken) return {};
    if (bundle_id.empty() || taken->source.value("bundle_id", "") != bundle_id)
        return common::fail(where + ": another app has the bundle id or name \"" + d.key + "\"");
    for (int n = 2;; ++n)
        if (!model.definition(bundle_id + "#" + std::to_string(n))) {
            d.key = bundle_id + "#" + std::to_string(n);
            return {};
        }
}

// Checks the windows and templates of an app that is not running by launching it and taking
// it away again.
Status check_not_running(Model& model, std::size_t index, const Json& source,
                         const std::string& where) {
    ModelSavepoint savepoint(model);
    Result<pid_t> launched = launch_app(model, model.definitions[index], std::nullopt, where);
    if (!launched) return common::fail(launched.error());
    savepoint.added_app(*launched);
    Status checked = check_templates(model, *launched, source, where);
    savepoint.undo();
    return checked;
}

}  // namespace

common::Result<Model> build_scene(const Json& scene, const std::string& root,
                                  const SceneOptions& options) {
    SceneReader r(scene, "");
    TRY(r.object({"screens", "permissions", "languages", "apps", "front", "pointer", "idle_seconds",
                  "description"}));
    Model model;
    model.root = root;
    if (const Json* screens = r.find("screens")) {
        TRY(read_screens(*screens, model.screens));
    } else {
        model.screens.push_back(Screen{{0, 0, 1440, 900}, {0, 25, 1440, 800}, 2.0});
    }
    if (const Json* permissions = r.find("permissions"))
        TRY(read_permissions(*permissions, model.permissions));
    model.languages = TRY(r.strings("languages"));
    if (!r.find("languages")) model.languages = {"en-US"};

    std::vector<BundlePlan> bundles;
    const Json* apps = TRY(r.array("apps"));
    std::vector<std::pair<std::size_t, bool>> to_launch;  // index, frontmost
    for (std::size_t i = 0; i < apps->size(); ++i) {
        std::string where = "apps[" + std::to_string(i) + "]";
        AppDefinition d = TRY(read_definition((*apps)[i], where, root, bundles));
        TRY(give_unique_key(model, d, where));
        for (std::size_t j = 0; j < model.definitions.size(); ++j)
            if (!d.bundle_path.empty() && model.definitions[j].bundle_path == d.bundle_path)
                return common::fail(where + ".path: " + d.bundle_path.substr(root.size()) +
                                    " is already the bundle of apps[" + std::to_string(j) +
                                    "]; two apps cannot share one bundle folder (give each its "
                                    "own \"path\")");
        SceneReader a((*apps)[i], where);
        if (TRY(a.boolean("running")).value_or(true))
            to_launch.emplace_back(i, TRY(a.boolean("frontmost")).value_or(false));
        model.definitions.push_back(std::move(d));
    }
    // A fresh root's files are written while the apps are launched; any other root's once
    // the whole scene has been checked.
    std::optional<BundlesAlongside> alongside;
    if (options.root == RootFolder::fresh) alongside.emplace(root, bundles);
    // Launch in reverse so that the first listed app's windows end up in front.
    for (auto it = to_launch.rbegin(); it != to_launch.rend(); ++it) {
        std::size_t i = it->first;
        std::string where = "apps[" + std::to_string(i) + "]";
        SceneReader a((*apps)[i], where);
        std::optional<std::int64_t> pid = TRY(a.integer("pid"));
        if (pid && (*pid < 2 || *pid > 99999)) return a.error("pid", "expected 2 … 99999");
        Result<pid_t> launched =
            launch_app(model, model.definitions[i],
                       pid ? std::optional<pid_t>(static_cast<pid_t>(*pid)) : std::nullopt, where);
        if (!launched) return common::fail(launched.error());
        TRY(check_templates(model, *launched, (*apps)[i], where));
    }
    // Apps that are not running still get their templates and windows checked.
    for (std::size_t i = 0; i < apps->size(); ++i) {
        std::string where = "apps[" + std::to_string(i) + "]";
        bool running = false;
        for (auto [index, front] : to_launch) running = running || index == i;
        if (running) continue;
        TRY(check_not_running(model, i, (*apps)[i], where));
    }

    // The frontmost app: "front" names it, else an app marked frontmost, else the owner of
    // the frontmost ordinary window.
    std::optional<std::string> front = TRY(r.string("front"));
    for (auto [index, marked] : to_launch)
        if (marked && !front) front = model.definitions[index].key;
    if (front) {
        pid_t found = 0;
        for (const auto& [pid, app] : model.apps)
            if (app.bundle_id == *front || app.name == *front || app.definition_key == *front)
                found = pid;
        if (!found) return r.error("front", "no running app has this bundle id or name");
        activate_app(model, found);
    } else {
        for (WindowId id : model.stacking)
            if (const Window* w = model.window(id); w && w->layer == 0 && model.on_screen(*w)) {
                model.front_pid = w->pid;
                break;
            }
    }
    if (const Json* pointer = r.find("pointer")) {
        if (!pointer->is_array() || pointer->size() != 2 || !(*pointer)[0].is_number() ||
            !(*pointer)[1].is_number())
            return r.error("pointer", "expected [x, y] numbers");
        model.pointer = {(*pointer)[0].get<double>(), (*pointer)[1].get<double>()};
    }
    double idle = TRY(r.number("idle_seconds")).value_or(3600.0);
    model.last_input = std::chrono::steady_clock::now() -
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(std::max(idle, 0.0)));

    TRY(alongside ? alongside->finish() : write_plans(root, bundles));
    if (options.copies == Copies::made) model.make_unmade();
    return model;
}

common::Result<std::string> read_scene_file(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    common::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return common::fail(common::Error::with_errno(path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return common::fail(common::Error::with_errno(path, errno));
    if (!S_ISREG(st.st_mode)) return common::fail(common::Error(path, "not a regular file"));
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSceneBytes)
        return common::fail(common::Error(path, "larger than 64 MB"));
    std::string text;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return common::fail(common::Error::with_errno(path, errno));
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(n) > kMaxSceneBytes)
            return common::fail(common::Error(path, "larger than 64 MB"));
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

common::Result<Model> load_scene(const std::string& path, const std::string& root,
                                 const SceneOptions& options) {
    std::string text = TRY(read_scene_file(path));
    return load_scene_text(text, path, root, options);
}

common::Result<Model> load_scene_text(std::string_view text, const std::string& name,
                                      const std::string& root, const SceneOptions& options) {
    auto parsed = common::parse_json_bytes(text);
    if (!parsed) return common::fail(common::Error(name, parsed.error().render()));
    Result<Model> model = build_scene(*parsed, root, options);
    if (!model) return common::fail(model.error().context(name));
    return model;
}

}  // namespace sim
