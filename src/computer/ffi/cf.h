// Platform objects and the owning handle `Cf`, with the conversions every caller shares.
//
// A platform object (string, number, boolean, array, dictionary, accessibility element,
// accessibility value, event, bundle, ...) is reached through a `CfRef`, a borrowed pointer
// that says nothing about ownership. `Cf` owns exactly one reference: copying a `Cf` retains
// the object, destroying or reassigning it releases that one reference once. Calls named
// `copy_*`, `*_new` or `make_*` hand back an owned `Cf`; borrowed results (`cf_array_items`,
// `cf_dictionary_value`) stay valid while their container is alive.
//
// Objects are immutable once made (events excepted, see quartz.h) and may be passed between
// threads; reference counting is atomic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace computer::ffi {

struct CfObject;  // defined by the platform implementation
using CfRef = const CfObject*;

// Reference counting of the platform. Prefer `Cf`.
void cf_retain(CfRef object);
void cf_release(CfRef object);

class Cf {
  public:
    Cf() = default;
    // Takes over a reference the caller already owns (the result of a create or copy call).
    static Cf adopt(CfRef object) { return Cf(object); }
    // Takes a new reference to a borrowed object.
    static Cf retain(CfRef object) {
        if (object) cf_retain(object);
        return Cf(object);
    }

    Cf(const Cf& other) : object_(other.object_) {
        if (object_) cf_retain(object_);
    }
    Cf(Cf&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Cf& operator=(Cf other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Cf() {
        if (object_) cf_release(object_);
    }

    CfRef get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Gives up ownership without releasing; the caller now owns the reference.
    CfRef release() { return std::exchange(object_, nullptr); }

  private:
    explicit Cf(CfRef object) : object_(object) {}
    CfRef object_ = nullptr;
};

// Equality as the platform defines it: equal strings, numbers, ... and, for accessibility
// elements, the same element of the same process. Two nulls are equal; null and an object
// are not.
bool cf_equal(CfRef a, CfRef b);

// --- making values ---

Cf make_cf_string(std::string_view utf8);
Cf make_cf_integer(std::int64_t value);
Cf make_cf_double(double value);
// The shared true or false object.
Cf make_cf_bool(bool value);
// An array holding a reference to each item, in order (null items stay null).
Cf make_cf_array(std::vector<Cf> items);
// An array of strings, made with `make_cf_string` and `make_cf_array` (cf_string_array.cpp).
Cf make_cf_string_array(const std::vector<std::string_view>& items);
// A dictionary with string keys; a repeated key keeps the last value.
Cf make_cf_dictionary(std::vector<std::pair<std::string, Cf>> entries);

// --- reading values ---

// The UTF-8 text of a string object, cut at its first NUL. Absent for anything that is not a
// string and for text that is not valid UTF-8.
std::optional<std::string> cf_string(CfRef value);

// The items of an array object, in order, borrowed (not retained); empty for anything else.
// An item may be null (a missing value).
std::vector<CfRef> cf_array_items(CfRef value);

// The value stored under a string key of a dictionary object, borrowed; null when the key is
// missing or `value` is not a dictionary.
CfRef cf_dictionary_value(CfRef dictionary, std::string_view key);

// Consumes `value`: its boolean when it is a boolean object, else absent.
std::optional<bool> cf_bool(Cf value);
// Consumes `value`: whether it is a number object (integer or floating).
bool cf_is_number(Cf value);

// The number as a 64-bit float (a whole number converts); absent for anything but a number.
std::optional<double> cf_number_double(CfRef value);
// Whether a number object holds a floating-point value (as opposed to a whole number).
bool cf_number_is_float(CfRef value);

bool cf_is_string(CfRef value);
bool cf_is_array(CfRef value);
bool cf_is_dictionary(CfRef value);

}  // namespace computer::ffi
