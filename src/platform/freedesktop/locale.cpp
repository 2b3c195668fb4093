// The person's preferred languages from the environment the session gives: LANGUAGE (a
// colon-separated list, most preferred first), else LC_ALL, LC_MESSAGES or LANG.
#include "computer/ffi/locale.h"

#include <cstdlib>
#include <string_view>

namespace computer::ffi {

namespace {

// "en_US.UTF-8@euro" as "en-US"; empty for the "C" and "POSIX" locales.
std::string bcp47_of(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string tag(locale);
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

}  // namespace

std::vector<std::string> preferred_languages() {
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            if (std::string tag = bcp47_of(rest.substr(0, colon)); !tag.empty()) out.push_back(tag);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        if (!out.empty()) return out;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (std::string tag = bcp47_of(value); !tag.empty()) out.push_back(tag);
        break;
    }
    return out;
}

}  // namespace computer::ffi
