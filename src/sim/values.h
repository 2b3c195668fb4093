// Attribute values in their wire form, shared by scenes, the model and the protocol.
//
//   "text", 5, 0.5, true           string, integer, floating number, boolean
//   {"point":[x,y]}                {"size":[w,h]}      {"range":[location,length]}
//   {"rect":[x,y,w,h]}             {"array":[v,...]}   {"element":[pid,id]}
//   {"dict":{"key":v,...}}         {"axerror":code}    null (missing)
#pragma once

#include <optional>
#include <string>

#include "common/error.h"
#include "common/json.h"
#include "sim/model.h"

namespace sim {

// Whether `value` is a value in wire form; the error says why not.
common::Status check_value(const Json& value);

Json point_value(double x, double y);
Json size_value(double width, double height);
Json range_value(std::int64_t location, std::int64_t length);
Json element_value(pid_t pid, ElementId id);
Json error_value(std::int32_t code);

// A frame written as [x, y, width, height].
std::optional<Rect> rect_from_array(const Json& value);
Json rect_to_array(const Rect& rect);

// Number of UTF-16 units of UTF-8 text (invalid bytes count as one unit each).
std::int64_t utf16_length(std::string_view text);
// The byte offset in `text` of UTF-16 unit `units` (clamped to the text).
std::size_t utf8_offset_of_utf16(std::string_view text, std::int64_t units);

}  // namespace sim
