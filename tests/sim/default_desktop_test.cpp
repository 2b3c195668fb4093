// The default scene's desktop as a new user meets it: the Edit menus of its applications
// edit, the Browser's picture shows the rows its tree lists after scrolling, a cover can sit
// on a higher layer or belong to another process, the person's keys can be held and
// Command-Tab switches applications, and an application without a window makes one again
// when it is opened or clicked in the Dock.
#include <gtest/gtest.h>

#include <memory>

#include "sim/render/palette.h"
#include "sim/render/screen_painter.h"
#include "sim/shortcut.h"
#include "support/desktop_of_scene.h"

namespace {

using common::Json;

constexpr pid_t kTextEdit = 512, kSettings = 530, kBrowser = 540, kDock = 310;
constexpr sim::WindowId kDocument = 4101;

// Links are drawn in the accent colour: blue well above red.
bool is_link_ink(imaging::Rgb p) {
    return p.b > p.r + 80;
}

class DefaultDesktop : public ::testing::Test {
  protected:
    // A fresh default desktop, for each case of a table.
    void restart() { fresh_ = std::make_unique<test_support::DesktopOfScene>(); }
    Json ask(Json request) { return fresh_->ask(std::move(request)); }
    // The value of a request that must succeed.
    Json v(Json request) {
        Json answer = ask(request);
        EXPECT_TRUE(answer.contains("v")) << request.dump() << " → " << answer.dump();
        return answer.value("v", Json());
    }
    std::string value_of(pid_t pid, const std::string& key) {
        Json id = v({{"op", "fault"}, {"pid", pid}, {"key", key}, {"faults", Json::object()}});
        return v({{"op", "ax.get"}, {"el", {pid, id}}, {"attr", "AXValue"}}).get<std::string>();
    }
    void post_key(pid_t pid, std::uint16_t code, std::uint64_t flags, const std::string& text) {
        Json ev = {{"type", "key_down"}, {"code", code}, {"flags", flags}};
        if (!text.empty()) ev["text"] = text;
        v({{"op", "cg.post"}, {"mode", "pid"}, {"pid", pid}, {"ev", ev}});
    }
    pid_t front() {
        for (const Json& app : v({{"op", "apps"}}))
            if (app.value("front", false)) return app.value("pid", 0);
        return 0;
    }
    // The front-most on-screen window whose bounds hold the point.
    Json window_at(double x, double y) {
        for (const Json& w : v({{"op", "windows"}})) {
            const Json& b = w["bounds"];
            if (b[0] <= x && x < b[0].get<double>() + b[2].get<double>() && b[1] <= y &&
                y < b[1].get<double>() + b[3].get<double>())
                return w;
        }
        return Json();
    }
    std::vector<Json> windows_of(pid_t pid) {
        std::vector<Json> out;
        for (const Json& w : v({{"op", "windows"}}))
            if (w.value("pid", 0) == pid) out.push_back(w);
        return out;
    }

    std::unique_ptr<test_support::DesktopOfScene> fresh_ =
        std::make_unique<test_support::DesktopOfScene>();
};

TEST_F(DefaultDesktop, EveryApplicationsEditMenuUndoesCopiesAndSelects) {
    struct Field {
        pid_t pid;
        const char* key;
    };
    for (const Field& f :
         {Field{kTextEdit, "document"}, Field{kSettings, "name"}, Field{kBrowser, "address"}}) {
        SCOPED_TRACE(f.key);
        const std::string before = value_of(f.pid, f.key);
        post_key(f.pid, 18, sim::kFlagShift, "!");
        ASSERT_EQ(value_of(f.pid, f.key), before + "!");
        post_key(f.pid, 6, sim::kFlagCommand, "");  // cmd+z
        EXPECT_EQ(value_of(f.pid, f.key), before);
        post_key(f.pid, 0, sim::kFlagCommand, "");  // cmd+a
        post_key(f.pid, 8, sim::kFlagCommand, "");  // cmd+c
        EXPECT_EQ(v({{"op", "pasteboard"}}), before);
        post_key(f.pid, 7, sim::kFlagCommand, "");  // cmd+x
        EXPECT_EQ(value_of(f.pid, f.key), "");
        post_key(f.pid, 9, sim::kFlagCommand, "");  // cmd+v
        EXPECT_EQ(value_of(f.pid, f.key), before);
    }
}

TEST_F(DefaultDesktop, TheScrolledBrowserShowsEveryRowItsContentHoldsInView) {
    v({{"op", "front"}, {"bundle_id", "com.nivra.sim.browser"}});
    v({{"op", "cg.post"},
       {"mode", "hid"},
       {"ev", {{"type", "scroll_wheel"}, {"x", 680}, {"y", 500}, {"v", -30}}}});
    const Json scrolled = v({{"op", "log"}}).back();
    ASSERT_EQ(scrolled.value("kind", ""), "scrolled");
    ASSERT_LT(scrolled["by"][1].get<double>(), -100);

    const sim::Rect view{180, 178, 1000, 632};  // the scroll area: what the window shows
    std::vector<sim::Rect> links;
    auto image = fresh_->desktop()->read([&](const sim::Model& m) {
        for (const auto& [id, e] : m.elements)
            if (e.pid == kBrowser && e.role() == "AXLink" && e.frame && e.frame->y >= view.y &&
                e.frame->y + e.frame->height <= view.y + view.height)
                links.push_back(*e.frame);
        return sim::render::render_screen(m);
    });
    ASSERT_TRUE(image) << image.error().render();
    ASSERT_GT(links.size(), 20u);
    for (const sim::Rect& link : links) {
        int ink = 0;
        for (int y = static_cast<int>(link.y * 2); y < static_cast<int>((link.y + link.height) * 2);
             ++y)
            for (int x = static_cast<int>(link.x * 2); x < static_cast<int>((link.x + 60) * 2); ++x)
                ink += is_link_ink(image->at(x, y));
        EXPECT_GT(ink, 20) << "the link at y " << link.y << " is not drawn";
    }
    // Below the last row the page's own background, not the window's.
    EXPECT_EQ(image->at(2 * 1100, 2 * 805), sim::render::palette::kField);
}

TEST_F(DefaultDesktop, ThePersonsDragMovesASliderAndTheWheelScrollsThePage) {
    v({{"op", "front"}, {"bundle_id", "com.nivra.sim.settings"}});
    // The volume slider spans 990 … 1250 for 0 … 100 in steps of 5; its knob starts at 75.
    v({{"op", "drag"}, {"x", 1185}, {"y", 430}, {"to_x", 1094}, {"to_y", 430}});
    EXPECT_EQ(v({{"op", "ax.get"},
                 {"el",
                  {kSettings, v({{"op", "fault"},
                                 {"pid", kSettings},
                                 {"key", "volume"},
                                 {"faults", Json::object()}})}},
                 {"attr", "AXValue"}}),
              40);
    v({{"op", "front"}, {"bundle_id", "com.nivra.sim.browser"}});
    v({{"op", "scroll"}, {"x", 680}, {"y", 500}, {"lines", -3}});
    const Json scrolled = v({{"op", "log"}}).back();
    EXPECT_EQ(scrolled.value("kind", ""), "scrolled");
    EXPECT_EQ(scrolled["by"], Json::array({0.0, -30.0}));
    EXPECT_TRUE(ask({{"op", "scroll"}, {"x", 680}}).contains("error"));
    EXPECT_TRUE(ask({{"op", "drag"}, {"x", 1}, {"y", 2}, {"to_x", 3}}).contains("error"));
}

TEST_F(DefaultDesktop, ACoverOnAHigherLayerStaysInFrontOfTheWindowsItCovers) {
    struct Case {
        Json options;
        pid_t owner;       // 0: the desktop's Cover application
        bool stays_front;  // after the person clicks the covered window forward
    };
    const Case cases[] = {
        {Json::object(), 0, false},
        {{{"layer", 3}}, 0, true},
        {{{"layer", 3}, {"owner", kDock}, {"title", "Notice"}}, kDock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.dump());
        restart();
        Json request = {{"op", "cover"}, {"x", 1280}, {"y", 670}, {"w", 120}, {"h", 50}};
        request.update(c.options);
        const Json made = v(request);
        if (c.owner) {
            EXPECT_EQ(made.value("pid", 0), c.owner);
        }
        ASSERT_EQ(window_at(1330, 694).value("id", 0), made.value("window", 0));
        v({{"op", "click"}, {"x", 1000}, {"y", 95}});  // the Settings window's title bar
        ASSERT_EQ(front(), kSettings);
        EXPECT_EQ(window_at(1330, 694).value("id", 0) == made.value("window", 0), c.stays_front);
    }
    for (const Json& bad : {Json{{"layer", "high"}}, Json{{"owner", 4242}}, Json{{"owner", -1}}}) {
        Json request = {{"op", "cover"}, {"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}};
        request.update(bad);
        EXPECT_TRUE(ask(request).contains("error")) << bad.dump();
    }
}

TEST_F(DefaultDesktop, CommandTabSwitchesToTheLastApplicationAndHeldTabsWalkOn) {
    ASSERT_EQ(front(), kTextEdit);
    v({{"op", "key"}, {"keys", "cmd+tab"}});
    const pid_t second = front();
    EXPECT_NE(second, kTextEdit);
    v({{"op", "key"}, {"keys", "cmd+tab"}});
    EXPECT_EQ(front(), kTextEdit) << "a second Command-Tab goes back";

    // Command held: each Tab walks the switcher on; the switch comes as Command comes up.
    EXPECT_EQ(v({{"op", "key"}, {"keys", "cmd"}, {"phase", "down"}})["held"], Json{"cmd"});
    v({{"op", "key"}, {"keys", "tab"}});
    v({{"op", "key"}, {"keys", "tab"}});
    EXPECT_EQ(front(), kTextEdit);
    EXPECT_EQ(v({{"op", "key"}, {"keys", "cmd"}, {"phase", "up"}})["held"], Json::array());
    const pid_t third = front();
    EXPECT_NE(third, kTextEdit);
    EXPECT_NE(third, second);
    for (const char* bad : {"cmd+nokey", "", "a+b"})
        EXPECT_TRUE(ask({{"op", "key"}, {"keys", bad}}).contains("error")) << bad;
    EXPECT_TRUE(ask({{"op", "key"}, {"keys", "a"}, {"phase", "sideways"}}).contains("error"));
}

TEST_F(DefaultDesktop, HeldModifiersApplyToTheKeysPressedMeanwhile) {
    const std::string before = value_of(kTextEdit, "document");
    v({{"op", "key"}, {"keys", "shift"}, {"phase", "down"}});
    v({{"op", "key"}, {"keys", "a"}});
    v({{"op", "key"}, {"keys", "b"}, {"phase", "down"}});
    EXPECT_EQ(v({{"op", "key"}, {"keys", "shift"}, {"phase", "up"}})["held"], Json{"b"});
    v({{"op", "key"}, {"keys", "b"}, {"phase", "up"}});
    v({{"op", "key"}, {"keys", "c"}});
    EXPECT_EQ(value_of(kTextEdit, "document"), before + "ABc");
    // A held key is the person at the keyboard: the log shows each of its phases.
    std::vector<std::string> phases;
    for (const Json& e : v({{"op", "log"}}))
        if (e.value("action", "") == "key") phases.push_back(e.value("phase", ""));
    EXPECT_EQ(phases, (std::vector<std::string>{"down", "press", "down", "up", "up", "press"}));
}

TEST_F(DefaultDesktop, AnApplicationWithoutAWindowMakesOneWhenOpenedOrClickedInTheDock) {
    struct Case {
        const char* name;
        Json put_away;  // how the document window goes
        Json bring;     // how the application is brought forward again
    };
    const Case cases[] = {
        {"closed, Dock",
         {{"op", "close"}, {"window", kDocument}},
         {{"op", "front"}, {"bundle_id", "com.apple.TextEdit"}}},
        {"closed, open -b",
         {{"op", "close"}, {"window", kDocument}},
         {{"op", "launch"}, {"bundle_id", "com.apple.TextEdit"}}},
        {"minimised, Dock",
         {{"op", "minimise"}, {"window", kDocument}, {"on", true}},
         {{"op", "front"}, {"bundle_id", "com.apple.TextEdit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        v({{"op", "front"}, {"bundle_id", "com.nivra.sim.settings"}});
        v(c.put_away);
        ASSERT_TRUE(windows_of(kTextEdit).empty());
        v(c.bring);
        EXPECT_EQ(front(), kTextEdit);
        const std::vector<Json> shown = windows_of(kTextEdit);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].value("title", ""), "Untitled");
        // The new window's document takes what the person types.
        v({{"op", "type"}, {"text", "again"}});
        EXPECT_NE(value_of(kTextEdit, "document").find("again"), std::string::npos);
    }
}

}  // namespace
