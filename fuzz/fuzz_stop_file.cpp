// The Stop file reader on any bytes, against the reader it replaced, which read the file as
// one value with nlohmann::json's own parser and watched its events for repeated "at" and
// "turn" members. Both keep the same strict rules, except where the old one was laxer than
// the helper's JSON reader everywhere else: a UTF-8 byte-order mark before the text, a NUL
// byte after it, and nesting of 128 levels or more. A registry read must also write and read back
// the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "computer/ui/stop_registry_file.h"
#include "support/check.h"

namespace {

using computer::ui::Stop;
using computer::ui::StopMap;
using fuzz_support::check;
using Json = nlohmann::json;

struct ObjectMembers {
    bool at = false;
    bool turn = false;
};

std::optional<Json> parse_refusing_repeats(std::string_view bytes) {
    std::vector<ObjectMembers> open;
    bool repeated = false;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                open.emplace_back();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!open.empty()) open.pop_back();
                break;
            case Json::parse_event_t::key:
                if (open.size() == 2 && parsed.is_string()) {
                    const auto& key = parsed.get_ref<const std::string&>();
                    bool* seen = key == "at"     ? &open.back().at
                                 : key == "turn" ? &open.back().turn
                                                 : nullptr;
                    if (seen) {
                        repeated = repeated || *seen;
                        *seen = true;
                    }
                }
                break;
            case Json::parse_event_t::value:
                break;
        }
        return true;
    };
    try {
        Json value = Json::parse(bytes, watch, /*allow_exceptions=*/false);
        if (value.is_discarded() || repeated) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Stop> reference_stop(const Json& value) {
    const Json* turn = nullptr;
    const Json* at = nullptr;
    if (value.is_array()) {
        if (value.size() != 2) return std::nullopt;
        turn = &value[0];
        at = &value[1];
    } else if (value.is_object()) {
        if (auto found = value.find("turn"); found != value.end()) turn = &*found;
        if (auto found = value.find("at"); found != value.end()) at = &*found;
    } else {
        return std::nullopt;
    }
    if (at == nullptr) return std::nullopt;
    Stop stop;
    if (at->is_number_unsigned()) {
        stop.at = at->get<std::uint64_t>();
    } else if (!(at->is_number_integer() && at->get<std::int64_t>() == 0)) {
        return std::nullopt;
    }
    if (turn != nullptr) {
        if (turn->is_string()) {
            stop.turn = turn->get<std::string>();
        } else if (!turn->is_null()) {
            return std::nullopt;
        }
    }
    return stop;
}

std::optional<StopMap> reference_parse_stops(std::string_view bytes) {
    auto value = parse_refusing_repeats(bytes);
    if (!value || !value->is_object()) return std::nullopt;
    StopMap stops;
    for (const auto& [session, entry] : value->items()) {
        auto stop = reference_stop(entry);
        if (!stop) return std::nullopt;
        stops.insert_or_assign(session, std::move(*stop));
    }
    return stops;
}

// Where the old reader took what the helper's JSON reader refuses. nlohmann::json reads a
// NUL byte outside a string as the end of the text, so it took a registry followed by a
// NUL and anything at all.
bool only_the_old_reader_takes(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return true;
    if (bytes.find('\0') != std::string_view::npos) return true;
    auto parsed = common::parse_json_bytes(bytes);
    return !parsed && parsed.error().message == "recursion limit exceeded";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<StopMap> stops = computer::ui::parse_stops(bytes);
    const std::optional<StopMap> reference = reference_parse_stops(bytes);
    if (stops != reference) {
        check(!stops && reference && only_the_old_reader_takes(bytes), "the old reader's rules",
              bytes);
    }
    if (stops) {
        const std::string written = computer::ui::serialize_stops(*stops);
        check(computer::ui::parse_stops(written) == stops, "a registry reads back as written",
              written);
    }
    return 0;
}
