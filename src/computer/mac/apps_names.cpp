/*
 * Resolves a query against the running applications in two passes, so an identifier match wins
 * even over a name match on an application further forward. The caller must trim the query first,
 * as `pick_running_app` compares it exactly as given.
 */
#include "computer/mac/apps_names.h"

#include <fmt/format.h>

#include "common/utf8.h"

namespace computer::mac {

namespace {

char fold_ascii(char c) {
    // Bytes of multi-byte UTF-8 characters lie outside A-Z and pass unchanged, so "É" and "é" stay
    // different.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool answers_to(const AppInfo& app, std::string_view query) {
    if (eq_ignore_ascii_case(app.name, query)) return true;
    for (const std::string& alias : app.aliases) {
        if (eq_ignore_ascii_case(alias, query)) return true;
    }
    return false;
}

}  // namespace

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
    // Equal sizes also keep `b[i]` in range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    }
    return true;
}

std::string_view trim_query(std::string_view query) {
    return common::is_valid_utf8(query) ? common::trim(query) : query;
}

common::Result<std::optional<AppInfo>> pick_running_app(const std::vector<AppInfo>& apps,
                                                        std::string_view query) {
    for (const AppInfo& app : apps) {
        // Several processes may share an identifier; the first in the list is taken and no
        // ambiguity is reported.
        if (eq_ignore_ascii_case(app.bundle_id, query)) return app;
    }
    std::vector<const AppInfo*> matches;
    for (const AppInfo& app : apps) {
        // An application is added once even if its name and an alias both match, so it cannot be
        // ambiguous with itself. The pointers refer into `apps`, which stays unchanged here.
        if (answers_to(app, query)) matches.push_back(&app);
    }
    if (matches.empty()) return std::optional<AppInfo>();
    if (matches.size() == 1) return *matches.front();
    std::string ids;
    for (const AppInfo* match : matches) {
        if (!ids.empty()) ids += ", ";
        ids += match->bundle_id;
    }
    return common::fail(
        fmt::format("`{}` matches several apps ({}); pass the bundle_id", query, ids));
}

}  // namespace computer::mac
