/*
 * Joins the matching and parsing rules of the neighbouring files to the platform. For running
 * applications, each counted window leads from its owner's pid to a bundle path, then to an
 * identifier and names, and so to one AppInfo per process; `resolve_app` picks from that list.
 * Installed applications take a separate route, folders first and Spotlight second, with
 * `bundle_info` as the reader on both. A lookup that fails part way gives an empty optional, which
 * callers treat as "skip this one" or "not found".
 */
#include "computer/mac/apps.h"

#include <unistd.h>

#include <algorithm>

#include "common/child_process.h"
#include "computer/ffi/bundle.h"
#include "computer/ffi/cf.h"
#include "computer/ffi/system_tools.h"
#include "computer/mac/apps_bundle_path.h"
#include "computer/mac/apps_installed.h"
#include "computer/mac/apps_names.h"
#include "computer/mac/apps_running.h"
#include "computer/mac/apps_windows.h"
#include "config/home.h"

namespace computer::mac {

namespace {

// A bundle name: the information-dictionary value under `key` when it is a non-empty string.
std::optional<std::string> bundle_name(computer::ffi::CfRef bundle, std::string_view key) {
    computer::ffi::Cf value = computer::ffi::bundle_info_value(bundle, key);
    std::optional<std::string> text = computer::ffi::cf_string(value.get());
    // An empty name counts as missing, so `bundle_info` moves on to its next key instead of
    // returning a blank name.
    if (!text || text->empty()) return std::nullopt;
    return text;
}

// The query must already have passed `spotlight_may_answer`, because it is placed between
// apostrophes. The exit status is not examined: once the tool has run, whatever it printed is
// parsed.
std::optional<InstalledApp> ask_spotlight(std::string_view query) {
    auto ran = common::run_child(computer::ffi::system_tool_path(computer::ffi::SystemTool::mdfind),
                                 {spotlight_query(query)});
    if (!ran) return std::nullopt;
    return installed_from_spotlight(ran->standard_output, bundle_info);
}

}  // namespace

std::optional<BundleNames> bundle_info(const std::string& path) {
    computer::ffi::Cf bundle = computer::ffi::bundle_open(path);
    if (!bundle) return std::nullopt;
    computer::ffi::Cf identifier = computer::ffi::bundle_identifier(bundle.get());
    std::optional<std::string> id = computer::ffi::cf_string(identifier.get());
    if (!id) return std::nullopt;
    std::optional<std::string> name = bundle_name(bundle.get(), "CFBundleDisplayName");
    if (!name) name = bundle_name(bundle.get(), "CFBundleName");
    return BundleNames{std::move(*id), std::move(name)};
}

std::optional<ProcessApp> app_for_pid(pid_t pid) {
    std::optional<std::string> bundle_path = computer::ffi::process_bundle_path(pid);
    if (!bundle_path) return std::nullopt;
    std::optional<BundleNames> bundle = bundle_info(*bundle_path);
    if (!bundle) return std::nullopt;
    ProcessApp app{std::move(bundle->bundle_id), {}};
    // The bundle's own name goes in first because `running_apps_among` takes the front alias when
    // the window list gives no owner name. "/A/Foo.app" with the display name "Foo Pro" gives the
    // aliases "Foo Pro", "Foo".
    if (bundle->name) app.aliases.push_back(std::move(*bundle->name));
    if (std::string_view stem = file_stem(*bundle_path); !stem.empty()) {
        app.aliases.emplace_back(stem);
    }
    return app;
}

std::vector<AppInfo> running_apps() {
    return running_apps_among(counted_windows(), ::getpid());
}

std::vector<AppInfo> running_apps_among(const std::vector<CountedWindow>& windows,
                                        std::int32_t own_pid) {
    std::vector<AppInfo> apps;
    for (const CountedWindow& window : windows) {
        if (window.owner_pid == own_pid) continue;
        // The check is by pid, not by identifier, so two processes running from the same bundle
        // give two entries.
        bool known = std::any_of(apps.begin(), apps.end(),
                                 [&](const AppInfo& app) { return app.pid == window.owner_pid; });
        if (known) continue;
        // A process without an application bundle adds nothing; its next window asks again.
        std::optional<ProcessApp> found = app_for_pid(window.owner_pid);
        if (!found) continue;
        // The moves leave `found` without its strings, so the name below is chosen from `app`.
        AppInfo app{"", std::move(found->bundle_id), std::move(found->aliases), window.owner_pid};
        if (!window.owner_name.empty()) {
            app.name = window.owner_name;
        } else if (!app.aliases.empty()) {
            app.name = app.aliases.front();
        } else {
            app.name = app.bundle_id;
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

common::Result<std::optional<AppInfo>> resolve_app(std::string_view app) {
    std::string_view query = trim_query(app);
    return pick_running_app(running_apps(), query);
}

std::optional<InstalledApp> find_installed_app(std::string_view app) {
    std::string_view query = trim_query(app);
    // A folder match ends the search, so the Spotlight child process is started only when no
    // folder entry answers.
    if (auto found =
            find_in_folders(computer::ffi::installed_application_folders(config::user_home()),
                            query, bundle_info, computer::ffi::application_bundle_extension()))
        return found;
    if (!spotlight_may_answer(query)) return std::nullopt;
    return ask_spotlight(query);
}

}  // namespace computer::mac
