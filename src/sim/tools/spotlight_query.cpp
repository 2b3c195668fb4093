#include "sim/tools/spotlight_query.h"

namespace sim::tools {

namespace {

constexpr std::string_view kAttribute = "kMDItemCFBundleIdentifier";

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

void skip_blanks(std::string_view& text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<SpotlightQuery> parse_spotlight_query(std::string_view text) {
    skip_blanks(text);
    if (!text.starts_with(kAttribute)) return std::nullopt;
    text.remove_prefix(kAttribute.size());
    skip_blanks(text);
    if (!text.starts_with("==")) return std::nullopt;
    text.remove_prefix(2);
    skip_blanks(text);
    if (text.empty() || (text.front() != '\'' && text.front() != '"')) return std::nullopt;
    const char quote = text.front();
    text.remove_prefix(1);
    std::size_t close = text.find(quote);
    if (close == std::string_view::npos) return std::nullopt;
    SpotlightQuery query{std::string(text.substr(0, close)), false};
    text.remove_prefix(close + 1);
    while (!text.empty() && !is_blank(text.front())) {
        switch (text.front()) {
            case 'c':
                query.ignore_case = true;
                break;
            case 'd':
            case 'w':
                break;
            default:
                return std::nullopt;
        }
        text.remove_prefix(1);
    }
    skip_blanks(text);
    if (!text.empty()) return std::nullopt;
    return query;
}

bool spotlight_matches(const SpotlightQuery& query, std::string_view id) {
    if (!query.ignore_case) return id == query.bundle_id;
    if (id.size() != query.bundle_id.size()) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (fold(id[i]) != fold(query.bundle_id[i])) return false;
    }
    return true;
}

}  // namespace sim::tools
