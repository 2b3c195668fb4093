#include "support/person_at_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_support {

std::optional<common::Json> PersonAtDesktop::try_verb(common::Json request) {
    common::Json answer = control(std::move(request));
    if (!answer.is_object() || !answer.contains("v")) return std::nullopt;
    return answer["v"];
}

common::Json PersonAtDesktop::verb(common::Json request) {
    common::Json answer = control(request);
    if (!answer.is_object() || !answer.contains("v")) {
        ADD_FAILURE() << "verb " << common::to_json(request)
                      << " failed: " << common::to_json(answer);
        return nullptr;
    }
    return answer["v"];
}

std::vector<common::Json> PersonAtDesktop::log(std::uint64_t since) {
    common::Json entries = verb({{"op", "log"}, {"since", since}});
    std::vector<common::Json> out;
    if (entries.is_array())
        for (const common::Json& e : entries) out.push_back(e);
    return out;
}

std::vector<common::Json> PersonAtDesktop::log_of(const std::string& kind, std::uint64_t since) {
    return of_kind(log(since), kind);
}

std::uint64_t PersonAtDesktop::log_mark() {
    std::vector<common::Json> all = log();
    return all.empty() ? 0 : all.back().value("seq", std::uint64_t{0});
}

std::vector<common::Json> PersonAtDesktop::new_log() {
    std::vector<common::Json> entries = log(seen_);
    for (const common::Json& entry : entries)
        seen_ = std::max(seen_, entry.value("seq", std::uint64_t{0}));
    return entries;
}

std::vector<common::Json> of_kind(const std::vector<common::Json>& entries,
                                  const std::string& kind) {
    std::vector<common::Json> found;
    for (const common::Json& entry : entries)
        if (entry.value("kind", "") == kind) found.push_back(entry);
    return found;
}

}  // namespace test_support
