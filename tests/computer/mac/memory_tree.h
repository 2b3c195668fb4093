// An accessibility tree held in memory, answering the walk's attribute reads the way an
// application does: one reply array per element with an entry per requested attribute.
// Elements are distinct platform strings ("node-{id}"), so equality between two references
// to the same node behaves as it does for real elements. For tests on one thread.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/cf.h"
#include "computer/mac/rect.h"
#include "computer/mac/walk.h"
#include "computer/mac/walk_attributes.h"

namespace test_support {

using computer::mac::Rect;

struct NodeSetup {
    std::string role = {};
    std::optional<std::string> subrole = {};
    std::optional<std::string> title = {};
    std::optional<std::string> description = {};
    computer::ffi::Cf value = {};
    std::optional<bool> enabled = {};
    std::optional<bool> focused = {};
    std::optional<bool> selected = {};
    std::optional<Rect> frame = {};
    std::optional<std::string> placeholder = {};
    // Replaces whatever the fields above give for an attribute (a null Cf makes it missing).
    std::map<computer::mac::WalkAttribute, computer::ffi::Cf> raw = {};
};

class MemoryTree final : public computer::mac::AttributeSource {
  public:
    // Adds a node under `parent` (-1 for a root) and returns its id.
    int add(int parent, NodeSetup setup) {
        nodes_.push_back(
            Node{std::move(setup),
                 {},
                 computer::ffi::make_cf_string("node-" + std::to_string(nodes_.size()))});
        const int id = static_cast<int>(nodes_.size()) - 1;
        if (parent >= 0) nodes_[parent].children.push_back(id);
        return id;
    }
    // Makes `child` a child of `parent` as well (for cycles and shared subtrees).
    void link(int parent, int child) { nodes_[parent].children.push_back(child); }
    // Further reads of `id` fail as for a destroyed element.
    void destroy(int id) { nodes_[id].destroyed = true; }

    computer::ffi::Cf element(int id) const { return nodes_[id].element; }
    // A second reference denoting the same element, as the application would hand out.
    computer::ffi::Cf equal_element(int id) const {
        return computer::ffi::make_cf_string("node-" + std::to_string(id));
    }
    int fetches() const { return fetches_; }

    computer::ffi::AxResult<computer::ffi::Cf> copy_attributes(
        computer::ffi::CfRef element, computer::ffi::CfRef names) override {
        ++fetches_;
        auto text = computer::ffi::cf_string(element);
        if (!text || !text->starts_with("node-")) {
            return std::unexpected(computer::ffi::kAxErrorIllegalArgument);
        }
        const Node& node = nodes_.at(std::stoul(text->substr(5)));
        if (node.destroyed) return std::unexpected(computer::ffi::kAxErrorInvalidElement);
        std::vector<computer::ffi::Cf> values;
        for (computer::ffi::CfRef name : computer::ffi::cf_array_items(names)) {
            values.push_back(value_of(node, computer::ffi::cf_string(name).value_or("")));
        }
        return computer::ffi::make_cf_array(std::move(values));
    }

  private:
    struct Node {
        NodeSetup setup;
        std::vector<int> children;
        computer::ffi::Cf element;
        bool destroyed = false;
    };
    computer::ffi::Cf value_of(const Node& node, std::string_view name) const {
        using computer::mac::kWalkAttributeNames;
        using computer::mac::WalkAttribute;
        namespace ffi = computer::ffi;
        const auto index = static_cast<std::size_t>(
            std::find(kWalkAttributeNames.begin(), kWalkAttributeNames.end(), name) -
            kWalkAttributeNames.begin());
        const auto which = static_cast<WalkAttribute>(index);
        if (auto raw = node.setup.raw.find(which); raw != node.setup.raw.end()) return raw->second;
        const NodeSetup& s = node.setup;
        const auto text = [](const std::optional<std::string>& t) {
            return t ? ffi::make_cf_string(*t) : ffi::Cf();
        };
        const auto flag = [](std::optional<bool> b) {
            return b ? ffi::make_cf_bool(*b) : ffi::Cf();
        };
        switch (which) {
            case WalkAttribute::role:
                return s.role.empty() ? ffi::Cf() : ffi::make_cf_string(s.role);
            case WalkAttribute::subrole:
                return text(s.subrole);
            case WalkAttribute::title:
                return text(s.title);
            case WalkAttribute::description:
                return text(s.description);
            case WalkAttribute::value:
                return s.value;
            case WalkAttribute::enabled:
                return flag(s.enabled);
            case WalkAttribute::focused:
                return flag(s.focused);
            case WalkAttribute::selected:
                return flag(s.selected);
            case WalkAttribute::position:
                return s.frame ? ffi::make_ax_point({s.frame->x, s.frame->y}) : ffi::Cf();
            case WalkAttribute::size:
                return s.frame ? ffi::make_ax_size({s.frame->width, s.frame->height}) : ffi::Cf();
            case WalkAttribute::children: {
                if (node.children.empty()) return {};
                std::vector<ffi::Cf> items;
                for (int child : node.children) items.push_back(nodes_[child].element);
                return ffi::make_cf_array(std::move(items));
            }
            case WalkAttribute::placeholder:
                return text(s.placeholder);
        }
        return {};
    }

    std::vector<Node> nodes_;
    int fetches_ = 0;
};

// A context over `tree` with the walk's attribute list and `max_elements` already clamped.
inline computer::mac::WalkContext memory_walk_context(
    MemoryTree& tree, std::uint64_t max_elements = 1500,
    std::optional<Rect> window_frame = std::nullopt) {
    computer::mac::WalkContext context;
    context.source = &tree;
    context.names = computer::mac::make_walk_attribute_names();
    context.max_elements = computer::mac::clamp_max_elements(max_elements);
    context.window_frame = window_frame;
    return context;
}

}  // namespace test_support
