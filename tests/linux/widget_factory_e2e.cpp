// The helper on a real Linux desktop: the GTK 3 widget factory, started by
// scripts/test-linux-desktop on Xvfb with the accessibility bus, driven through the helper's
// wire as an agent would, and through the platform calls the core makes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "common/base64.h"
#include "computer/ffi/accessibility.h"
#include "computer/ffi/appkit.h"
#include "computer/ffi/quartz.h"
#include "computer/mac/apps.h"
#include "computer/mac/ax_click.h"
#include "computer/mac/screenshot_jpeg_size.h"
#include "computer/mac/walk_attributes.h"
#include "platform/freedesktop/atspi_cache.h"
#include "platform/freedesktop/atspi_object.h"
#include "platform/freedesktop/bus_element.h"
#include "support/helper_process.h"
#include "support/widget_factory.h"

namespace {

namespace ffi = computer::ffi;
using common::Json;

using test_support::kWidgetFactory;

int tree_number(const std::string& tree, const std::string& needle) {
    std::size_t at = tree.find(needle);
    if (at == std::string::npos) return 0;
    std::size_t open = tree.find('[', at + needle.size() - 1);
    return std::stoi(tree.substr(open + 1));
}

TEST(WidgetFactoryWire, ListsResolvesAndCapturesTheRealTree) {
    test_support::HelperProcess helper({});
    Json apps = test_support::result_of(helper.request({{"op", "list_apps"}}));
    bool listed = false;
    for (const Json& app : apps["apps"]) {
        if (app["bundle_id"] == kWidgetFactory) {
            listed = true;
            EXPECT_EQ(app["name"], "Widget Factory");
            ASSERT_FALSE(app["windows"].empty());
            EXPECT_NE(app["windows"][0]["id"], 0);
        }
    }
    EXPECT_TRUE(listed) << apps.dump();

    Json resolved = test_support::result_of(
        helper.request({{"op", "resolve"}, {"args", {{"app", "Widget Factory"}}}}));
    EXPECT_EQ(resolved["bundle_id"], kWidgetFactory);
    EXPECT_EQ(resolved["running"], true);

    Json state = helper.get_state({{"app", kWidgetFactory}, {"screenshot", false}});
    ASSERT_TRUE(state.is_object()) << state.dump();
    const std::string tree = state["tree"].get<std::string>();
    EXPECT_GE(state["elements"].get<int>(), 50) << tree;
    EXPECT_EQ(tree.rfind("window [1]", 0), 0u) << tree;
    for (const char* line : {"checkbox \"checkbutton\" [", "radiobutton \"radiobutton\" checked [",
                             "textfield value=\"entry\" [", "slider value=\"50\" [",
                             "tabbutton \"page 1\" checked selected ["}) {
        EXPECT_NE(tree_number(tree, line), 0) << line << "\n" << tree;
    }
    // Widgets on the factory's other pages are not showing and stay out.
    EXPECT_EQ(tree.find("\"Page 2\" checked"), std::string::npos);
}

TEST(WidgetFactoryWire, ACaptureFromTheApplicationsCacheIsTheOneItsObjectsGive) {
    test_support::HelperProcess cached({});
    test_support::HelperProcess uncached(test_support::Environment{{"NIVRA_ATSPI_CACHE", "off"}});
    Json with = cached.get_state({{"app", kWidgetFactory}, {"screenshot", false}});
    Json without = uncached.get_state({{"app", kWidgetFactory}, {"screenshot", false}});
    ASSERT_TRUE(with.is_object() && without.is_object()) << with.dump() << without.dump();
    EXPECT_GE(without["elements"].get<int>(), 50) << without.dump();
    EXPECT_EQ(with["tree"], without["tree"]);
    EXPECT_EQ(with["elements"], without["elements"]);
}

TEST(WidgetFactoryWire, ScreenshotIsAPictureOfTheWindow) {
    test_support::HelperProcess helper({});
    Json state = helper.get_state({{"app", kWidgetFactory}, {"screenshot", true}});
    ASSERT_TRUE(state.is_object()) << state.dump();
    ASSERT_TRUE(state.contains("images")) << state.dump().substr(0, 2000);
    const std::string data = state["images"][0]["data"].get<std::string>();
    auto bytes = common::base64_decode(data);
    ASSERT_TRUE(bytes.has_value());
    auto size = computer::mac::jpeg_size(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(size->width, 400);
    EXPECT_GT(size->height, 300);
}

TEST(WidgetFactoryWire, OpensAnInstalledApplicationByItsDesktopEntryId) {
    test_support::HelperProcess helper({});
    Json resolved = test_support::result_of(helper.request(
        {{"op", "resolve"}, {"args", {{"app", "Icon Browser"}, {"installed", true}}}}));
    // GTK 4's examples, where installed, have an "Icon Browser" of their own.
    const std::string id = resolved.value("bundle_id", "");
    EXPECT_TRUE(id == "gtk3-icon-browser" || id == "org.gtk.IconBrowser4") << id;
    EXPECT_EQ(resolved["running"], false);
    Json opened = helper.request({{"op", "tool"},
                                  {"tool", "computer_open_app"},
                                  {"session", "open"},
                                  {"args", {{"bundle_id", "gtk3-icon-browser"}}}});
    ASSERT_EQ(opened["ok"], true) << opened.dump().substr(0, 500);
    EXPECT_EQ(opened["result"]["app"]["bundle_id"], "gtk3-icon-browser");
    EXPECT_EQ(opened["result"]["tree"].get<std::string>().rfind("window \"Icon Browser\" [1]", 0),
              0u);
    // Opened again, the running application is brought forward, not started a second time.
    auto windows_of_browser = [&] {
        Json apps = test_support::result_of(helper.request({{"op", "list_apps"}}));
        std::size_t windows = 0;
        for (const Json& app : apps["apps"])
            if (app["bundle_id"] == "gtk3-icon-browser") windows += app["windows"].size();
        return windows;
    };
    const std::size_t windows = windows_of_browser();
    Json again = helper.request({{"op", "tool"},
                                 {"tool", "computer_open_app"},
                                 {"session", "open"},
                                 {"args", {{"bundle_id", "gtk3-icon-browser"}}}});
    ASSERT_EQ(again["ok"], true) << again.dump().substr(0, 500);
    EXPECT_EQ(again["result"]["app"]["pid"], opened["result"]["app"]["pid"]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(windows_of_browser(), windows);
    Json missing = helper.request({{"op", "tool"},
                                   {"tool", "computer_open_app"},
                                   {"session", "open"},
                                   {"args", {{"bundle_id", "no.such.entry"}}}});
    EXPECT_EQ(missing["ok"], false);
}

TEST(WidgetFactoryWire, PermissionsAreGrantedOnAnAccessibleDisplay) {
    test_support::HelperProcess helper({});
    Json answer = test_support::result_of(helper.request({{"op", "permissions"}}));
    EXPECT_EQ(answer["accessibility"], "granted");
    EXPECT_EQ(answer["screen_recording"], "granted");
}

// --- the platform calls, against the same application ---

struct Found {
    ffi::Cf element;
    std::string role;
};

class WidgetFactory : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const computer::mac::AppInfo& app : computer::mac::running_apps())
            if (app.bundle_id == kWidgetFactory) pid_ = app.pid;
        ASSERT_NE(pid_, 0) << "the widget factory is not running";
        app_ = ffi::ax_application_element(pid_);
        auto window = ffi::ax_copy_attribute(app_.get(), "AXFocusedWindow");
        ASSERT_TRUE(window.has_value()) << window.error();
        window_ = std::move(*window);
    }

    // The first element, depth first, for which `match` holds.
    ffi::Cf find(const std::function<bool(ffi::CfRef)>& match) {
        return find_in(window_.get(), match, 0);
    }

    ffi::Cf find_in(ffi::CfRef element, const std::function<bool(ffi::CfRef)>& match, int depth) {
        if (match(element)) return ffi::Cf::retain(element);
        if (depth > 40) return {};
        auto children = ffi::ax_copy_attribute(element, "AXChildren");
        if (!children) return {};
        for (ffi::CfRef child : ffi::cf_array_items(children->get()))
            if (ffi::Cf found = find_in(child, match, depth + 1)) return found;
        return {};
    }

    static std::string text(ffi::CfRef element, const char* attribute) {
        return ffi::copy_string_attr(element, attribute).value_or("");
    }
    static bool enabled(ffi::CfRef element) {
        auto value = ffi::ax_copy_attribute(element, "AXEnabled");
        return value && ffi::cf_bool(std::move(*value)) == true;
    }
    static double number(ffi::CfRef element) {
        auto value = ffi::ax_copy_attribute(element, "AXValue");
        if (!value) return -1;
        return ffi::cf_number_double(value->get()).value_or(-1);
    }

    pid_t pid_ = 0;
    ffi::Cf app_;
    ffi::Cf window_;
};

TEST_F(WidgetFactory, BackgroundClickPressesTheCheckBoxThroughItsAction) {
    ffi::Cf box = find([](ffi::CfRef e) {
        return text(e, "AXRole") == "AXCheckBox" && text(e, "AXTitle") == "checkbutton" &&
               enabled(e) && number(e) == 0;
    });
    ASSERT_TRUE(box);
    auto done = computer::mac::ax_click(box.get(), "left", 1);
    ASSERT_TRUE(done.has_value()) << done.error().render();
    EXPECT_EQ(done->value_or(""), "performed AXPress on");
    EXPECT_EQ(number(box.get()), 1);
    // Nothing was posted for it: the pointer stayed and no process-directed event exists here.
    EXPECT_FALSE(ffi::can_post_to_pid());
    EXPECT_EQ(ffi::ax_perform_action(box.get(), "AXPress"), ffi::kAxSuccess);
    EXPECT_EQ(number(box.get()), 0);
}

TEST_F(WidgetFactory, TextFieldTakesTextAndSelectionsInUtf16Units) {
    ffi::Cf field = find([](ffi::CfRef e) {
        return text(e, "AXRole") == "AXTextField" && text(e, "AXValue") == "entry" && enabled(e);
    });
    ASSERT_TRUE(field);
    EXPECT_EQ(ffi::ax_is_attribute_settable(field.get(), "AXValue").value_or(false), true);
    ASSERT_EQ(
        ffi::ax_set_attribute(field.get(), "AXValue", ffi::make_cf_string("h😀llo wörld").get()),
        ffi::kAxSuccess);
    EXPECT_EQ(text(field.get(), "AXValue"), "h😀llo wörld");
    auto count = ffi::ax_copy_attribute(field.get(), "AXNumberOfCharacters");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(ffi::cf_number_double(count->get()), 12);  // the emoji is two units

    // Units 0..6 are "h😀llo".
    ASSERT_EQ(
        ffi::ax_set_attribute(field.get(), "AXSelectedTextRange", ffi::make_ax_range({0, 6}).get()),
        ffi::kAxSuccess);
    EXPECT_EQ(text(field.get(), "AXSelectedText"), "h😀llo");
    auto range = ffi::ax_copy_attribute(field.get(), "AXSelectedTextRange");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(ffi::ax_value_range(range->get()), (ffi::Range{0, 6}));
    ASSERT_EQ(
        ffi::ax_set_attribute(field.get(), "AXSelectedText", ffi::make_cf_string("HELLO").get()),
        ffi::kAxSuccess);
    EXPECT_EQ(text(field.get(), "AXValue"), "HELLO wörld");
    EXPECT_EQ(ffi::ax_set_attribute(field.get(), "AXValue", ffi::make_cf_string("entry").get()),
              ffi::kAxSuccess);
}

TEST_F(WidgetFactory, KeysPostedAtTheHidTapTypeIntoTheFocusedField) {
    ffi::Cf field = find([](ffi::CfRef e) {
        return text(e, "AXRole") == "AXTextField" && text(e, "AXValue") == "entry" && enabled(e);
    });
    ASSERT_TRUE(field);
    ASSERT_TRUE(ffi::RunningApplication::with_pid(pid_)->activate(ffi::kActivateIgnoringOtherApps));
    // The window manager takes a moment to hand over the focus (another window may just
    // have been brought forward); keys posted before that go to that window.
    for (int i = 0; i < 80 && !ffi::RunningApplication::with_pid(pid_)->is_active(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(ffi::ax_set_attribute(field.get(), "AXFocused", ffi::make_cf_bool(true).get()),
              ffi::kAxSuccess);
    ffi::Cf source = ffi::event_source_new();
    auto press = [&](std::uint16_t code, std::uint64_t flags, std::u16string_view unicode) {
        for (bool down : {true, false}) {
            ffi::Cf key = ffi::key_event_new(source.get(), code, down);
            ffi::event_set_flags(key.get(), flags);
            if (!unicode.empty()) ffi::event_set_unicode(key.get(), unicode);
            ffi::post_event_hid(key.get());
        }
    };
    press(0, ffi::kEventFlagCommand, u"");  // cmd+a: select all (Control here)
    press(51, 0, u"");                      // delete
    for (char16_t c : std::u16string(u"Hé!")) press(0, 0, std::u16string(1, c));
    std::string value;
    for (int i = 0; i < 40 && value != "Hé!"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        value = text(field.get(), "AXValue");
    }
    EXPECT_EQ(value, "Hé!");
    EXPECT_LT(ffi::seconds_since_last_input(), 5.0);
    EXPECT_EQ(ffi::ax_set_attribute(field.get(), "AXValue", ffi::make_cf_string("entry").get()),
              ffi::kAxSuccess);
}

TEST_F(WidgetFactory, SliderValueIsSetAndStepped) {
    ffi::Cf slider = find([](ffi::CfRef e) {
        return text(e, "AXRole") == "AXSlider" && enabled(e) && number(e) == 50;
    });
    ASSERT_TRUE(slider);
    ASSERT_EQ(ffi::ax_set_attribute(slider.get(), "AXValue", ffi::make_cf_double(75).get()),
              ffi::kAxSuccess);
    EXPECT_EQ(number(slider.get()), 75);
    auto actions = computer::mac::action_names(slider.get());
    ASSERT_TRUE(actions.has_value());
    EXPECT_NE(std::find(actions->begin(), actions->end(), "AXIncrement"), actions->end());
    EXPECT_EQ(ffi::ax_perform_action(slider.get(), "AXDecrement"), ffi::kAxSuccess);
    EXPECT_LT(number(slider.get()), 75);
    EXPECT_EQ(ffi::ax_set_attribute(slider.get(), "AXValue", ffi::make_cf_double(50).get()),
              ffi::kAxSuccess);
}

TEST_F(WidgetFactory, WindowIsTheOneInTheWindowListAndHitTestingFindsControls) {
    auto id = ffi::ax_window_id(window_.get());
    ASSERT_TRUE(id.has_value());
    ffi::Cf list = ffi::copy_on_screen_windows();
    bool listed = false;
    for (ffi::CfRef w : ffi::cf_array_items(list.get())) {
        auto number = ffi::cf_number_double(ffi::cf_dictionary_value(w, ffi::kWindowNumber));
        auto owner = ffi::cf_number_double(ffi::cf_dictionary_value(w, ffi::kWindowOwnerPid));
        if (number == double(*id)) {
            listed = true;
            EXPECT_EQ(owner, double(pid_));
            EXPECT_EQ(ffi::cf_number_double(ffi::cf_dictionary_value(w, ffi::kWindowLayer)), 0);
        }
    }
    EXPECT_TRUE(listed);

    ffi::Cf box = find([](ffi::CfRef e) {
        return text(e, "AXRole") == "AXCheckBox" && text(e, "AXTitle") == "checkbutton";
    });
    ASSERT_TRUE(box);
    auto frame = ffi::element_frame(box.get());
    ASSERT_TRUE(frame.has_value());
    auto hit = ffi::ax_element_at_position(app_.get(), float(frame->x + frame->width / 2),
                                           float(frame->y + frame->height / 2));
    ASSERT_TRUE(hit.has_value()) << hit.error();
    EXPECT_EQ(text(hit->get(), "AXRole"), "AXCheckBox");
}

TEST_F(WidgetFactory, TheApplicationsCacheHoldsItsShowingObjects) {
    const auto* app = platform::linux_desktop::as_bus_element(app_.get());
    const auto* window = platform::linux_desktop::as_bus_element(window_.get());
    auto snapshot = platform::linux_desktop::cache_snapshot(app->bus, 5000);
    ASSERT_TRUE(snapshot);
    EXPECT_GT(snapshot->size(), 100u);
    const platform::linux_desktop::CachedObject* cached = snapshot->find(window->path);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->parent.path, platform::linux_desktop::kRootPath);
    EXPECT_EQ(cached->name, text(window_.get(), "AXTitle"));
    EXPECT_GT(cached->child_count, 0);
    // Taken again only after its life, or at once after the application was acted on.
    EXPECT_EQ(platform::linux_desktop::cache_snapshot(app->bus, 5000), snapshot);
    platform::linux_desktop::drop_cache_snapshot(app->bus);
    EXPECT_NE(platform::linux_desktop::cache_snapshot(app->bus, 5000), snapshot);
}

TEST_F(WidgetFactory, BusFailuresAreTheAccessibilityCodesTheCoreKnows) {
    auto bus = ffi::ax_copy_attribute(app_.get(), "AXRole");
    ASSERT_TRUE(bus.has_value());
    // An object the application does not have.
    const auto* app = platform::linux_desktop::as_bus_element(app_.get());
    ffi::Cf gone = platform::linux_desktop::make_element(
        pid_, {app->bus, "/org/a11y/atspi/accessible/987654321"});
    auto role = ffi::ax_copy_attribute(gone.get(), "AXRole");
    ASSERT_FALSE(role.has_value());
    EXPECT_EQ(role.error(), ffi::kAxErrorInvalidElement);
    // An application that has left the bus.
    ffi::Cf left = platform::linux_desktop::make_element(
        pid_, {":1.987654", "/org/a11y/atspi/accessible/root"});
    EXPECT_EQ(ffi::ax_copy_attribute(left.get(), "AXRole").error(), ffi::kAxErrorInvalidElement);
    // An application that does not answer in time.
    ASSERT_EQ(ffi::ax_set_messaging_timeout(app_.get(), 0.25f), ffi::kAxSuccess);
    ::kill(pid_, SIGSTOP);
    auto late = ffi::ax_copy_attribute(window_.get(), "AXTitle");
    ::kill(pid_, SIGCONT);
    ASSERT_EQ(ffi::ax_set_messaging_timeout(app_.get(), ffi::kAxTimeoutSeconds), ffi::kAxSuccess);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), ffi::kAxErrorCannotComplete);
    // An attribute this desktop does not have.
    EXPECT_EQ(ffi::ax_copy_attribute(window_.get(), "AXNoSuchThing").error(),
              ffi::kAxErrorAttributeUnsupported);
}

}  // namespace
