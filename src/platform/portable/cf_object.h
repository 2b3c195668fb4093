// The platform objects of every platform without an object runtime of its own: the values
// behind `computer::ffi::CfRef`.
//
// Each object carries an atomic reference count (1 when made) and is freed when the count
// drops to 0; the two boolean objects are never freed. Only events change after they are
// made, and only on the thread that made them (see quartz.h). An accessibility element is
// the one kind each platform completes: it names its objects in its own way (see
// `CfElement`). Private to src/platform.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/cf.h"
#include "computer/ffi/quartz.h"

namespace computer::ffi {

enum class CfKind : std::uint8_t {
    string,
    integer,
    real,
    boolean,
    ax_value,
    array,
    dictionary,
    element,
    event_source,
    event,
    bundle,
};

struct CfObject {
    explicit CfObject(CfKind k) : kind(k) {}
    virtual ~CfObject() = default;
    CfObject(const CfObject&) = delete;
    CfObject& operator=(const CfObject&) = delete;

    const CfKind kind;
    mutable std::atomic<std::int32_t> refs{1};
    bool immortal = false;
};

}  // namespace computer::ffi

namespace platform::portable {

using computer::ffi::Cf;
using computer::ffi::CfKind;
using computer::ffi::CfObject;
using computer::ffi::CfRef;

struct CfString final : CfObject {
    explicit CfString(std::string t) : CfObject(CfKind::string), text(std::move(t)) {}
    std::string text;
};

struct CfInteger final : CfObject {
    explicit CfInteger(std::int64_t v) : CfObject(CfKind::integer), value(v) {}
    std::int64_t value;
};

struct CfReal final : CfObject {
    explicit CfReal(double v) : CfObject(CfKind::real), value(v) {}
    double value;
};

struct CfBoolean final : CfObject {
    explicit CfBoolean(bool v) : CfObject(CfKind::boolean), value(v) { immortal = true; }
    bool value;
};

struct CfAxValue final : CfObject {
    CfAxValue(computer::ffi::AxValueType t, double a0, double a1, double a2 = 0, double a3 = 0)
        : CfObject(CfKind::ax_value), type(t), a{a0, a1, a2, a3} {}
    computer::ffi::AxValueType type;
    double a[4];  // point x y; size w h; rect x y w h; range location length; error code
};

struct CfArray final : CfObject {
    explicit CfArray(std::vector<Cf> i) : CfObject(CfKind::array), items(std::move(i)) {}
    std::vector<Cf> items;
    // The array of strings in the protocol's JSON form, made once when first asked for (an
    // attribute list is sent with every call of a walk); empty when an item is no string.
    mutable std::once_flag strings_once;
    mutable std::string strings_json;
};

// A dictionary's entries: in ascending key order, each key once.
using CfEntries = std::vector<std::pair<std::string, Cf>>;

// `entries` in any order as a dictionary's entries; a repeated key keeps its last value.
CfEntries sorted_entries(CfEntries entries);

struct CfDictionary final : CfObject {
    // `e` in any order; a repeated key keeps its last value.
    explicit CfDictionary(CfEntries e)
        : CfObject(CfKind::dictionary), entries(sorted_entries(std::move(e))) {}
    // Dictionaries hold a few entries each (a window's facts, a bundle's keys) and the window
    // list holds hundreds of them: one sorted block is far cheaper to make than a tree.
    CfEntries entries;

    CfRef find(std::string_view key) const;
};

// An accessibility element: a user-interface object of one process, or the system-wide
// element (`system_wide` set). What names the object within its process is the platform's:
// each platform derives its one element type from this one, and every element the platform
// makes is of that type.
struct CfElement : CfObject {
    pid_t pid;
    bool system_wide;

  protected:
    CfElement(pid_t p, bool sw) : CfObject(CfKind::element), pid(p), system_wide(sw) {}
};

// Whether two elements, both system-wide or neither, name the same object (`cf_equal` asks).
// Each platform defines it in its own folder, as `same_identity_as` of its element type.
bool same_identity(const CfElement& a, const CfElement& b);

// `same_identity` of a platform whose elements are all `Element`s, each naming its object by
// what `identity()` returns.
template <typename Element>
bool same_identity_as(const CfElement& a, const CfElement& b) {
    return static_cast<const Element&>(a).identity() == static_cast<const Element&>(b).identity();
}

struct CfEventSource final : CfObject {
    CfEventSource() : CfObject(CfKind::event_source) {}
};

struct CfEvent final : CfObject {
    CfEvent() : CfObject(CfKind::event) {}
    computer::ffi::EventType type = computer::ffi::EventType::mouse_moved;
    computer::ffi::Point location;
    computer::ffi::MouseButton button = 0;
    std::int64_t click_state = 0;
    std::uint16_t key_code = 0;
    std::uint64_t flags = 0;
    std::u16string unicode;
    std::int32_t vertical_lines = 0;
    std::int32_t horizontal_lines = 0;
};

struct CfBundle final : CfObject {
    CfBundle(std::string p, Cf info)
        : CfObject(CfKind::bundle), path(std::move(p)), info(std::move(info)) {}
    std::string path;
    Cf info;  // the information dictionary
};

template <typename T>
const T* cf_as(CfRef object, CfKind kind) {
    return object && object->kind == kind ? static_cast<const T*>(object) : nullptr;
}

inline const CfElement* as_element(CfRef object) {
    return cf_as<CfElement>(object, CfKind::element);
}

inline const CfEvent* as_event(CfRef object) {
    return cf_as<CfEvent>(object, CfKind::event);
}

// Makes an owned `Cf` of a freshly allocated object.
template <typename T, typename... Args>
Cf make_object(Args&&... args) {
    return Cf::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace platform::portable
