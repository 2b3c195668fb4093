// The desktop behaving as a Mac does where the helper's overlay and app opening depend on
// it: panels that can be watched and whose settings take effect, captures by other
// processes, secure fields, activation models, launches that take time, and copies of one
// application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/base64.h"
#include "imaging/jpeg.h"
#include "sim/desktop.h"
#include "sim/render/label_text.h"
#include "support/served_desktop.h"

namespace {

using common::Json;
using namespace std::chrono_literals;

// The helper's status panel as it asks for it: 400 × 40, level 25, non-activating, not shared.
Json status_settings(std::int64_t style_mask = 128) {
    return {{"content", Json::array({0, 0, 400, 40})},
            {"style_mask", style_mask},
            {"level", 25},
            {"sharing_type", 0},
            {"collection_behavior", 337},
            {"background", Json::array({0.12, 0.12, 0.12, 0.92})},
            {"ignores_mouse", false}};
}

class MacLikeDesktop : public ::testing::Test {
  protected:
    // A call of this process, as the helper makes it: the whole answer object.
    Json as_client(Json request) {
        std::optional<Json> answer = desktop_.desktop().handle(request, sim::Caller{::getpid(), 7});
        return answer ? *answer : Json(nullptr);
    }
    Json client_value(Json request) {
        Json answer = as_client(request);
        EXPECT_TRUE(answer.contains("v"))
            << common::to_json(request) << " → " << common::to_json(answer);
        return answer.value("v", Json());
    }
    // A panel made, placed at the top-left frame `at` and shown; its window number.
    std::uint64_t shown_panel(Json settings, const Json& appkit_frame) {
        auto panel = client_value({{"op", "panel.create"}, {"settings", std::move(settings)}})
                         .get<std::uint64_t>();
        client_value({{"op", "panel.frame"}, {"panel", panel}, {"frame", appkit_frame}});
        client_value({{"op", "panel.show"}, {"panel", panel}});
        return panel;
    }
    Json panel_entry(std::uint64_t window) {
        for (const Json& p : desktop_.verb({{"op", "panels"}}))
            if (p.value("window", std::uint64_t{0}) == window) return p;
        return nullptr;
    }
    std::string front_bundle() {
        for (const Json& app : desktop_.verb({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("bundle_id", "");
        return "";
    }
    pid_t front_pid() {
        for (const Json& app : desktop_.verb({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("pid", 0);
        return 0;
    }
    Json ax(pid_t pid, std::uint64_t id, const char* attr) {
        return desktop_.control({{"op", "ax.get"}, {"el", Json::array({pid, id})}, {"attr", attr}});
    }
    std::size_t ax_window_count(pid_t pid) {
        Json windows = ax(pid, 0, "AXWindows");
        return windows["v"]["array"].size();
    }
    bool has_window_titled(const std::string& title) {
        for (const Json& w : desktop_.verb({{"op", "windows"}}))
            if (w.value("title", "") == title) return true;
        return false;
    }
    Json open_b(const std::string& bundle) {
        return desktop_.control({{"op", "launch"}, {"bundle_id", bundle}});
    }
    imaging::Image picture(const char* op) {
        Json shot = desktop_.verb({{"op", op}});
        std::optional<std::string> jpeg = common::base64_decode(shot.value("jpeg", ""));
        EXPECT_TRUE(jpeg);
        if (!jpeg) return {};
        auto image = imaging::decode_jpeg(
            std::span(reinterpret_cast<const std::uint8_t*>(jpeg->data()), jpeg->size()));
        EXPECT_TRUE(image);
        return image ? *image : imaging::Image();
    }

    test_support::ServedDesktop desktop_{"mac_like.json"};
};

TEST_F(MacLikeDesktop, PanelsCanBeWatchedInTheVerbAndTheLog) {
    const std::uint64_t mark = desktop_.log_mark();
    auto panel = client_value({{"op", "panel.create"}, {"settings", status_settings()}})
                     .get<std::uint64_t>();
    const std::string long_text(100, 'x');
    auto label = client_value({{"op", "panel.label"},
                               {"panel", panel},
                               {"text", "kov is using Vault"},
                               {"frame", Json::array({12, 11, 310, 18})},
                               {"line_break_mode", 4}});
    client_value({{"op", "panel.button"},
                  {"panel", panel},
                  {"text", "Stop"},
                  {"frame", Json::array({328, 6, 62, 28})}});
    EXPECT_FALSE(panel_entry(panel).value("shown", true));

    client_value(
        {{"op", "panel.frame"}, {"panel", panel}, {"frame", Json::array({1024, 91, 400, 40})}});
    client_value({{"op", "panel.show"}, {"panel", panel}});
    client_value(
        {{"op", "panel.set_text"}, {"panel", panel}, {"control", label}, {"text", long_text}});

    const Json entry = panel_entry(panel);
    EXPECT_TRUE(entry.value("shown", false));
    EXPECT_EQ(entry["frame"], Json::array({1024.0, 769.0, 400.0, 40.0}));
    EXPECT_EQ(entry.value("level", 0), 25);
    EXPECT_FALSE(entry.value("click_through", true));
    EXPECT_TRUE(entry.value("non_activating", false));
    EXPECT_EQ(entry.value("sharing_type", -1), 0);
    ASSERT_EQ(entry["buttons"].size(), 1u);
    EXPECT_EQ(entry["buttons"][0].value("title", ""), "Stop");
    ASSERT_EQ(entry["labels"].size(), 1u);
    const Json& shown = entry["labels"][0];
    EXPECT_EQ(shown.value("text", ""), long_text);
    // 310 points of 6-point glyphs: 48 of the text and the ellipsis's three.
    EXPECT_TRUE(shown.value("truncated", false));
    EXPECT_EQ(shown.value("shown_text", ""), std::string(48, 'x') + "\u2026");
    EXPECT_LE(sim::render::label_text_width(shown.value("shown_text", "")), 310.0);

    client_value({{"op", "panel.hide"}, {"panel", panel}});
    EXPECT_FALSE(panel_entry(panel).value("shown", true));

    std::vector<std::string> kinds;
    double last_time = 0;
    for (const Json& e : desktop_.log(mark)) {
        kinds.push_back(e.value("kind", ""));
        EXPECT_GE(e.value("t", 0.0), last_time);
        last_time = e.value("t", 0.0);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"panel_created", "panel_moved", "panel_shown",
                                               "panel_relabelled", "panel_hidden"}));
    EXPECT_EQ(desktop_.log_of("panel_relabelled", mark)[0].value("text", ""), long_text);
    EXPECT_EQ(desktop_.log_of("panel_moved", mark)[0]["frame"],
              Json::array({1024.0, 769.0, 400.0, 40.0}));
}

TEST_F(MacLikeDesktop, ANonActivatingPanelNeverTakesTheFrontOrTheFocus) {
    const Json focused_before = ax(601, 0, "AXFocusedUIElement");
    std::uint64_t panel = shown_panel(status_settings(), Json::array({1024, 91, 400, 40}));
    // The person clicks the panel (outside its button) and then a key goes to the front app.
    desktop_.verb({{"op", "click"}, {"x", 1100}, {"y", 789}});
    EXPECT_EQ(front_bundle(), "com.example.vault");
    EXPECT_EQ(ax(601, 0, "AXFocusedUIElement"), focused_before);
    EXPECT_TRUE(panel_entry(panel).value("shown", false));

    // A panel made without the non-activating style takes the front when clicked.
    shown_panel(status_settings(0), Json::array({1024, 291, 400, 40}));
    desktop_.verb({{"op", "click"}, {"x", 1100}, {"y", 589}});
    EXPECT_EQ(front_pid(), ::getpid());
}

TEST_F(MacLikeDesktop, AClickThroughPanelLetsTheClickReachTheWindowBelow) {
    // The "Start Late" button at (120, 220, 100, 24), outlined grown by 3 points.
    Json outline = status_settings();
    outline["ignores_mouse"] = true;
    outline["content"] = Json::array({117, 900 - 220 - 24 - 3, 106, 30});
    shown_panel(outline, Json::array({117, 653, 106, 30}));
    std::uint64_t mark = desktop_.log_mark();
    desktop_.verb({{"op", "click"}, {"x", 170}, {"y", 232}});
    EXPECT_EQ(desktop_.log_of("clicked", mark).size(), 1u);
    EXPECT_EQ(desktop_.log_of("launch", mark).size(), 1u);

    // A panel that takes the mouse keeps the click from the button.
    shown_panel(status_settings(), Json::array({117, 653, 106, 30}));
    mark = desktop_.log_mark();
    desktop_.verb({{"op", "click"}, {"x", 170}, {"y", 232}});
    EXPECT_TRUE(desktop_.log_of("clicked", mark).empty());
}

TEST_F(MacLikeDesktop, UnsharedPanelsAreLeftOutOfOtherProcessesCaptures) {
    // Over the white of Vault's window, below its controls.
    std::uint64_t panel = shown_panel(status_settings(), Json::array({150, 560, 400, 40}));
    // The panel's dark background, away from its label and button.
    const imaging::Rgb seen = picture("screenshot").at(150 + 5, 300 + 20);
    const imaging::Rgb captured = picture("capture.screen").at(150 + 5, 300 + 20);
    EXPECT_LT(seen.r, 60) << "the person sees the dark panel";
    EXPECT_GT(captured.r, 200) << "other processes see the window below it";
    Json window = desktop_.control({{"op", "capture.window"}, {"window", panel}});
    EXPECT_TRUE(window.contains("error")) << common::to_json(window);
}

TEST_F(MacLikeDesktop, ASecureFieldReadsAsOneBulletPerCharacter) {
    Json focused = ax(601, 0, "AXFocusedUIElement");
    auto id = focused["v"]["element"][1].get<std::uint64_t>();
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    EXPECT_EQ(ax(601, id, "AXValue")["v"], bullets);
    EXPECT_EQ(ax(601, id, "AXNumberOfCharacters")["v"], 8);
    Json many = desktop_.control(
        {{"op", "ax.getm"}, {"el", Json::array({601, id})}, {"attrs", {"AXValue", "AXTitle"}}});
    EXPECT_EQ(many["v"]["array"][0], bullets);
    desktop_.control({{"op", "ax.set"},
                      {"el", Json::array({601, id})},
                      {"attr", "AXSelectedTextRange"},
                      {"value", {{"range", {0, 3}}}}});
    EXPECT_EQ(ax(601, id, "AXSelectedText")["v"], "\u2022\u2022\u2022");
    // The plain field next to it reads in clear.
    Json user =
        desktop_.control({{"op", "ax.at"}, {"el", Json::array({601, 0})}, {"x", 130}, {"y", 150}});
    EXPECT_EQ(ax(601, user["v"]["element"][1].get<std::uint64_t>(), "AXValue")["v"], "ada");
}

TEST_F(MacLikeDesktop, EachApplicationComesForwardAsItsActivationModelSays) {
    auto activate = [&](pid_t pid) {
        return desktop_.control({{"op", "ns.activate"}, {"pid", pid}, {"options", 2}})["v"];
    };
    auto set_frontmost = [&](pid_t pid) {
        desktop_.control({{"op", "ax.set"},
                          {"el", Json::array({pid, 0})},
                          {"attr", "AXFrontmost"},
                          {"value", true}});
    };
    EXPECT_EQ(activate(602), true);
    EXPECT_EQ(front_pid(), 602);

    // Slow: granted, in front only after its 150 ms.
    EXPECT_EQ(activate(603), true);
    EXPECT_EQ(front_pid(), 602);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(front_pid(), 603);
    ASSERT_EQ(desktop_.log_of("activated").size(), 1u);
    EXPECT_EQ(desktop_.log_of("activated")[0].value("by", ""), "appkit");

    // Through `open` only.
    EXPECT_EQ(activate(604), false);
    set_frontmost(604);
    EXPECT_EQ(front_pid(), 603);
    EXPECT_EQ(open_b("com.example.stubborn")["v"].value("pid", 0), 604);
    EXPECT_EQ(front_pid(), 604);

    // Never, by any other process; the person still brings it forward.
    EXPECT_EQ(activate(605), false);
    set_frontmost(605);
    open_b("com.example.stuck");
    EXPECT_EQ(front_pid(), 604);
    EXPECT_EQ(desktop_.log_of("activate").back().value("refused", false), true);
    desktop_.verb({{"op", "front"}, {"bundle_id", "com.example.stuck"}});
    EXPECT_EQ(front_pid(), 605);
}

TEST_F(MacLikeDesktop, ALaunchedAppShowsItsWindowsOnlyAfterItsLaunchDelay) {
    // By `open`, in another ASCII case than the app's own identifier.
    Json opened = open_b("Com.Example.LATE");
    ASSERT_TRUE(opened["v"].value("launched", false)) << common::to_json(opened);
    const pid_t late = opened["v"].value("pid", 0);
    EXPECT_EQ(ax_window_count(late), 0u);
    EXPECT_TRUE(ax(late, 0, "AXFocusedWindow").contains("ax"));
    EXPECT_FALSE(has_window_titled("Late"));
    std::this_thread::sleep_for(550ms);
    EXPECT_EQ(ax_window_count(late), 1u);
    EXPECT_TRUE(has_window_titled("Late"));

    // By a behaviour: pressing "Start Late" in Vault (Late quit first).
    desktop_.verb({{"op", "quit"}, {"pid", late}});
    const std::uint64_t mark = desktop_.log_mark();
    Json start =
        desktop_.control({{"op", "ax.at"}, {"el", Json::array({601, 0})}, {"x", 130}, {"y", 230}});
    desktop_.control({{"op", "ax.act"}, {"el", start["v"]["element"]}, {"action", "AXPress"}});
    const auto launches = desktop_.log_of("launch", mark);
    ASSERT_EQ(launches.size(), 1u);
    const pid_t again = launches[0].value("pid", 0);
    EXPECT_EQ(ax_window_count(again), 0u);
    std::this_thread::sleep_for(550ms);
    EXPECT_EQ(ax_window_count(again), 1u);
}

TEST_F(MacLikeDesktop, OpenFindsRunningAppsInAnyCaseAndTheFrontMostOfSeveralCopies) {
    Json quick = open_b("COM.EXAMPLE.QUICK");
    EXPECT_EQ(quick["v"], (Json{{"pid", 602}, {"launched", false}}));

    // Two processes of one identifier: the one whose window is nearer the front, not the
    // lower pid.
    int copies = 0;
    for (const Json& app : desktop_.verb({{"op", "apps"}}))
        copies += app.value("bundle_id", "") == "com.example.twin";
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(open_b("com.example.twin")["v"].value("pid", 0), 607);
    EXPECT_EQ(front_pid(), 607);

    for (const char* bundle : {"com.example.windowless", "com.example.tiny"}) {
        Json started = open_b(bundle);
        ASSERT_TRUE(started["v"].value("launched", false)) << bundle;
        EXPECT_EQ(ax_window_count(started["v"].value("pid", 0)),
                  std::string(bundle) == "com.example.tiny" ? 1u : 0u);
    }
    EXPECT_EQ(open_b("com.example.nothing").value("error", ""),
              "no application with bundle identifier com.example.nothing");
}

}  // namespace
