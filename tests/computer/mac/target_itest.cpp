// Target resolution for elements captured without a frame: the frame is read live from the
// application, and an element whose frame cannot be read has no position.
#include <gtest/gtest.h>

#include "common/json.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/target.h"
#include "input_desktop.h"

namespace computer::mac {
namespace {

using input_testing::kNotes;

// The pid is that of the scene's application, so live reads reach the process the desktop serves.
const AppInfo kNotesApp{
    .name = "Notes", .bundle_id = "com.example.notes", .aliases = {}, .pid = kNotes};

class TargetsOnDesktop : public ::testing::Test {
  protected:
    // Stores the focused field as element 1 with no frame; the missing frame is what forces
    // resolve_target to ask the application.
    void SetUp() override {
        ffi::Cf app = ffi::ax_application_element(kNotes);
        ffi::AxResult<ffi::Cf> field = ffi::ax_copy_attribute(app.get(), "AXFocusedUIElement");
        ASSERT_TRUE(field);
        State state;
        state.state_id = next_state_id(store_);
        state.elems.push_back(Elem{std::nullopt, *field});
        store_state(store_, context_, std::move(state));
    }

    // Declared before the store so that it is built first and destroyed last: the elements held in
    // store_ are released while the desktop still exists.
    test_support::ServedDesktop desktop_{input_testing::kInputScene};
    StateStore store_;
    TargetContext context_{"s", kNotesApp};
};

TEST_F(TargetsOnDesktop, AnElementWithoutRecordedFrameIsAimedAtItsLiveCentre) {
    common::Result<Target> target = resolve_target(store_, context_, common::Json{{"element", 1}});
    ASSERT_TRUE(target) << target.error().render();
    ASSERT_TRUE(std::holds_alternative<ElementTarget>(*target));
    // The centre is (120 + 300 / 2, 140 + 24 / 2) = (270, 152).
    EXPECT_EQ(target_point(*target), (ffi::Point{270, 152}));  // field at (120, 140, 300, 24)
    EXPECT_TRUE(std::get<ElementTarget>(*target).element);
}

TEST_F(TargetsOnDesktop, AnElementWhoseFrameCannotBeReadHasNoPosition) {
    // The application quits after the capture, so the stored element is still found and only the
    // live read of its frame fails.
    desktop_.verb({{"op", "quit"}, {"pid", kNotes}});
    common::Result<Target> target = resolve_target(store_, context_, common::Json{{"element", 1}});
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().render(), "element 1 has no position");
}

}  // namespace
}  // namespace computer::mac
