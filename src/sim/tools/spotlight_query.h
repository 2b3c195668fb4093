// The one kind of Spotlight query the stand-in `mdfind` answers: a comparison of the bundle
// identifier attribute with a quoted value, as in
//     kMDItemCFBundleIdentifier == 'com.example.app'
// with single or double quotes, and the value modifiers "c" (ignore case), "d" (ignore
// diacritics) and "w" (word match) after the closing quote. Pure functions; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim::tools {

struct SpotlightQuery {
    std::string bundle_id;
    bool ignore_case = false;
};

// The query, or absent when `text` is not of that form.
std::optional<SpotlightQuery> parse_spotlight_query(std::string_view text);

// Whether a bundle with identifier `id` answers the query.
bool spotlight_matches(const SpotlightQuery& query, std::string_view id);

}  // namespace sim::tools
