#include "computer/ui/stop_registry_file.h"

#include <vector>

#include "common/json.h"

namespace computer::ui {

namespace {

using common::Json;

// Flags which of a Stop's members an object has shown so far, to refuse repeats: the
// value tree keeps only the last of duplicated keys.
struct ObjectMembers {
    bool at = false;
    bool turn = false;
};

// Parses `bytes` as one JSON text, failing on a repeated "at" or "turn" inside a member of
// the top-level object.
std::optional<Json> parse_refusing_repeats(std::string_view bytes) {
    std::vector<ObjectMembers> open;  // one entry per open object or array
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

std::optional<std::uint64_t> read_at(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // "-0" reads as a signed zero; every other signed integer here is negative.
    if (value.is_number_integer() && value.get<std::int64_t>() == 0) return 0;
    return std::nullopt;
}

// A turn is a string or null; nullopt-of-optional means the value is neither.
std::optional<std::optional<std::string>> read_turn(const Json& value) {
    if (value.is_null()) return std::optional<std::string>();
    if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
    return std::nullopt;
}

std::optional<Stop> read_stop(const Json& value) {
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
    auto seconds = read_at(*at);
    if (!seconds) return std::nullopt;
    stop.at = *seconds;
    if (turn != nullptr) {
        auto read = read_turn(*turn);
        if (!read) return std::nullopt;
        stop.turn = std::move(*read);
    }
    return stop;
}

}  // namespace

std::string serialize_stops(const StopMap& stops) {
    std::string out = "{";
    bool first = true;
    for (const auto& [session, stop] : stops) {
        if (!first) out.push_back(',');
        first = false;
        common::write_json_string(out, session);
        out.append(":{\"turn\":");
        if (stop.turn) {
            common::write_json_string(out, *stop.turn);
        } else {
            out.append("null");
        }
        out.append(",\"at\":").append(std::to_string(stop.at)).append("}");
    }
    out.push_back('}');
    return out;
}

std::optional<StopMap> parse_stops(std::string_view bytes) {
    auto value = parse_refusing_repeats(bytes);
    if (!value || !value->is_object()) return std::nullopt;
    StopMap stops;
    for (const auto& [session, entry] : value->items()) {
        auto stop = read_stop(entry);
        if (!stop) return std::nullopt;
        stops.insert_or_assign(session, std::move(*stop));
    }
    return stops;
}

}  // namespace computer::ui
