#include "computer/ui/stop_registry_file.h"

#include <charconv>
#include <system_error>

#include "common/json.h"
#include "common/utf8.h"

namespace computer::ui {

namespace {

// The whole file is read once as a syntax check with the raw text of each session's value
// kept, and each value is then read on its own: every byte is looked at a fixed number of
// times, however many Stops the file holds.

// "at" is a non-negative integer that fits 64 bits, read from its text so that "-0" (an
// integer) and "0.0" or "1e3" (not integers) stay apart. `text` is one JSON value.
std::optional<std::uint64_t> read_at(std::string_view text) {
    if (text == "-0") return 0;
    std::uint64_t seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seconds;
}

// A turn is a string or null; nullopt-of-optional means the value is neither.
std::optional<std::optional<std::string>> read_turn(std::string_view text) {
    if (text == "null") return std::optional<std::string>();
    if (!text.starts_with('"')) return std::nullopt;
    auto value = common::parse_json(text);
    if (!value || !value->is_string()) return std::nullopt;
    return std::optional<std::string>(std::move(value->get_ref<std::string&>()));
}

// What one session's value holds.
struct StopValue {
    std::optional<Stop> stop;  // absent when the value is no Stop
    // A repeated "at" or "turn" refuses the whole file, even in a value that a later
    // member of the same session replaces.
    bool repeated = false;
};

// The texts of a Stop's "turn" (absent when missing) and "at" (empty when missing).
struct StopTexts {
    std::optional<std::string_view> turn;
    std::string_view at;
    bool repeated = false;
};

std::optional<StopTexts> stop_texts(std::string_view value) {
    StopTexts texts;
    if (value.starts_with('[')) {
        auto items = common::index_json_array(value);
        if (!items || items->items.size() != 2) return std::nullopt;
        texts.turn = items->items[0];
        texts.at = items->items[1];
        return texts;
    }
    if (!value.starts_with('{')) return std::nullopt;
    auto members = common::index_json_object(value);
    if (!members) return std::nullopt;
    bool seen_at = false;
    for (const auto& [key, text] : members->members) {
        if (key == "turn") {
            texts.repeated = texts.repeated || texts.turn.has_value();
            texts.turn = text;
        } else if (key == "at") {
            texts.repeated = texts.repeated || seen_at;
            seen_at = true;
            texts.at = text;
        }
    }
    return texts;
}

// `value` is the text of one JSON value.
StopValue read_stop(std::string_view value) {
    auto texts = stop_texts(value);
    if (!texts) return {};
    if (texts->repeated) return {.stop = std::nullopt, .repeated = true};
    auto seconds = read_at(texts->at);
    if (!seconds) return {};
    Stop stop;
    stop.at = *seconds;
    if (texts->turn) {
        auto turn = read_turn(*texts->turn);
        if (!turn) return {};
        stop.turn = std::move(*turn);
    }
    return {.stop = std::move(stop), .repeated = false};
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
    if (!common::is_valid_utf8(bytes)) return std::nullopt;
    auto registry = common::index_json_object(bytes);
    if (!registry || !registry->is_object) return std::nullopt;
    StopMap stops;
    stops.reserve(registry->members.size());
    // Of a repeated session the last member counts, as in any JSON object: walking the
    // members backwards, the first one seen of each session is the one kept.
    auto& members = registry->members;
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        StopValue value = read_stop(member->second);
        if (value.repeated) return std::nullopt;
        auto [slot, fresh] = stops.try_emplace(std::move(member->first));
        if (!fresh) continue;
        if (!value.stop) return std::nullopt;
        slot->second = std::move(*value.stop);
    }
    return stops;
}

}  // namespace computer::ui
