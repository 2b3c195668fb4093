// The walk of a window's accessibility tree into tree text and numbered elements.
//
// The walk visits the tree depth first from the window, reads every element's attributes in
// one message, and gives a numbered line to the elements an agent can act on or that say
// something; bare containers are passed through so their children appear in their place,
// and whatever lies wholly outside the window is dropped with its subtree. Limits on depth,
// visits, numbered elements and text size bound the work and mark the capture truncated.
// Nothing in the walk fails: an element whose attributes cannot be read is left out with its
// subtree.
//
// The platform is reached through an `AttributeSource`, so the walk's own rules run the
// same against the accessibility interface and against an in-memory tree. A `WalkContext`
// belongs to one capture on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/cf.h"
#include "computer/mac/rect.h"
#include "computer/mac/state.h"

namespace computer::mac {

inline constexpr std::uint64_t kWalkMaxDepth = 60;  // depths 0 ... 60 are fetched
inline constexpr std::uint64_t kWalkMaxVisits = 20000;
inline constexpr std::size_t kWalkTextLimit = 0x17FFF;  // no new line beyond 98303 bytes
inline constexpr std::uint64_t kMinMaxElements = 50;
inline constexpr std::uint64_t kMaxMaxElements = 5000;

// `max_elements` as a capture uses it: at least 50, at most 5000.
std::uint64_t clamp_max_elements(std::uint64_t requested);

// Where the walk's replies come from.
class AttributeSource {
  public:
    virtual ~AttributeSource() = default;
    // All attributes named in `names` of `element`, one array entry per name.
    virtual ffi::AxResult<ffi::Cf> copy_attributes(ffi::CfRef element, ffi::CfRef names) = 0;
};

// The platform's accessibility interface.
class AccessibilityAttributeSource final : public AttributeSource {
  public:
    ffi::AxResult<ffi::Cf> copy_attributes(ffi::CfRef element, ffi::CfRef names) override;
};

// Roles that get a line whatever their texts.
bool is_always_listed_role(std::string_view role);

struct WalkContext {
    AttributeSource* source = nullptr;
    // The application's focused element, read once before the walk; may be null.
    ffi::Cf focused;
    std::optional<Rect> window_frame;
    std::string text;
    std::vector<Elem> elems;
    // The attribute list of `make_walk_attribute_names`.
    ffi::Cf names;
    std::uint64_t visited = 0;
    // Already clamped with `clamp_max_elements`.
    std::uint64_t max_elements = 1500;
    bool truncated = false;
};

// Walks `element` at `depth` (the window is 0) with `indent` numbered ancestors, appending to
// the context's text and elements. Takes over the reference in `element`.
void walk_tree(WalkContext& context, ffi::Cf element, std::uint64_t depth, std::uint64_t indent);

}  // namespace computer::mac
