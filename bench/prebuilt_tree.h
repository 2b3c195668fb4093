// An in-process stand-in for an application's accessibility tree: replies of a
// web-page-like window made in advance, so answering the walk costs one hash lookup and the
// benchmarks measure the core alone. Single-threaded.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "computer/ffi/accessibility.h"
#include "computer/ffi/cf.h"
#include "computer/mac/walk.h"
#include "computer/mac/walk_attributes.h"

namespace capture_bench {

namespace ffi = computer::ffi;
using computer::mac::WalkAttribute;

// Replies of a web-page-like window made in advance; answering one is a hash lookup.
class PrebuiltTree final : public computer::mac::AttributeSource {
  public:
    // A window holding a web area with `rows` groups of `per_row` mixed controls; with
    // `bare`, untitled buttons only, whose lines are short enough for 5000 of them.
    PrebuiltTree(int rows, int per_row, bool bare = false) {
        std::vector<ffi::Cf> row_elements;
        for (int r = 0; r < rows; ++r) {
            std::vector<ffi::Cf> cells;
            for (int c = 0; c < per_row; ++c) {
                const double y = 10.0 + r * 3;
                if (bare) {
                    cells.push_back(add("AXButton", "", ffi::Cf(), {20, y, 30, 18}, {}));
                    continue;
                }
                switch (c % 4) {
                    case 0:
                        cells.push_back(add(
                            "AXLink", "Story headline number " + std::to_string(r * per_row + c),
                            ffi::Cf(), {20, y, 300, 18}, {}));
                        break;
                    case 1:
                        cells.push_back(add("AXStaticText", "",
                                            ffi::make_cf_string("Posted three hours ago"),
                                            {20, y, 200, 14}, {}));
                        break;
                    case 2:
                        cells.push_back(add("AXButton", "Reply", ffi::Cf(), {330, y, 60, 20}, {}));
                        break;
                    default:
                        cells.push_back(add("AXCheckBox", "Follow", ffi::make_cf_integer(1),
                                            {400, y, 20, 20}, {}));
                }
            }
            row_elements.push_back(
                add("AXGroup", "", ffi::Cf(), {10, 10.0 + r * 3, 900, 20}, std::move(cells)));
        }
        ffi::Cf web =
            add("AXWebArea", "Front page", ffi::Cf(), {0, 0, 1600, 1000}, std::move(row_elements));
        window_ = add("AXWindow", "Browser", ffi::Cf(), {0, 0, 1600, 1000}, {std::move(web)});
    }

    ffi::Cf window() const { return window_; }

    ffi::AxResult<ffi::Cf> copy_attributes(ffi::CfRef element, ffi::CfRef) override {
        auto found = replies_.find(element);
        if (found == replies_.end()) return std::unexpected(ffi::kAxErrorInvalidElement);
        return found->second;
    }

  private:
    ffi::Cf add(const std::string& role, const std::string& title, ffi::Cf value,
                computer::mac::Rect frame, std::vector<ffi::Cf> children) {
        ffi::Cf element = ffi::make_cf_string("element " + std::to_string(replies_.size()));
        std::vector<ffi::Cf> reply(12);
        auto at = [&](WalkAttribute a) -> ffi::Cf& { return reply[static_cast<std::size_t>(a)]; };
        at(WalkAttribute::role) = ffi::make_cf_string(role);
        if (!title.empty()) at(WalkAttribute::title) = ffi::make_cf_string(title);
        at(WalkAttribute::value) = std::move(value);
        at(WalkAttribute::enabled) = ffi::make_cf_bool(true);
        at(WalkAttribute::focused) = ffi::make_cf_bool(false);
        at(WalkAttribute::position) = ffi::make_ax_point({frame.x, frame.y});
        at(WalkAttribute::size) = ffi::make_ax_size({frame.width, frame.height});
        if (!children.empty())
            at(WalkAttribute::children) = ffi::make_cf_array(std::move(children));
        replies_.emplace(element.get(), ffi::make_cf_array(std::move(reply)));
        return element;
    }

    std::unordered_map<ffi::CfRef, ffi::Cf> replies_;
    ffi::Cf window_;
};

}  // namespace capture_bench
