// The live view's server without a browser: the token and the page, the person's verbs and
// nothing else through POST /person, a picture of the whole screen as the first message on
// /screen, the log on /log; and KOV_SIM_VIEW's forms.
#include "sim/view/live_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/jpeg.h"
#include "net/loopback_client.h"
#include "support/desktop_of_scene.h"

namespace {

using common::Json;

class LiveViewServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desktop_.desktop());
        auto view = sim::LiveView::start(*desktop_.desktop(), 0);
        ASSERT_TRUE(view) << view.error().render();
        view_ = std::move(*view);
        const std::string url = view_->url();
        port_ = std::stoi(url.substr(url.rfind(':') + 1));
        token_ = url.substr(url.find("token=") + 6);
    }
    void TearDown() override { view_.reset(); }

    // The status line and body of one request.
    std::pair<std::string, std::string> http(const std::string& method, const std::string& target,
                                             const std::string& body = "") {
        net_test::LoopbackClient client(port_);
        client.send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        client.read_to_close();
        const std::string& got = client.received;
        const std::size_t head_end = got.find("\r\n\r\n");
        return {got.substr(0, got.find("\r\n")),
                head_end == std::string::npos ? "" : got.substr(head_end + 4)};
    }

    test_support::DesktopOfScene desktop_{
        {{"screens", {{{"frame", {0, 0, 640, 400}}, {"backing_scale", 2}}}},
         {"apps",
          {{{"name", "A"},
            {"pid", 800},
            {"windows", {{{"title", "Doc"}, {"frame", {20, 40, 300, 200}}}}}}}}}};
    std::unique_ptr<sim::LiveView> view_;
    int port_ = 0;
    std::string token_;
};

TEST_F(LiveViewServer, ThePageNeedsTheTokenAndIsDrawnForTheScreensSize) {
    const auto [status, page] = http("GET", "/?token=" + token_);
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    EXPECT_NE(page.find("width: 640px; height: 400px"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos);
    for (const std::string& target :
         std::vector<std::string>{"/", "/?token=" + token_ + "x", "/person", "/nothing"})
        EXPECT_EQ(http("GET", target).first.substr(9, 3), "403") << target;
}

TEST_F(LiveViewServer, ThePersonsVerbsPassAndNothingElse) {
    const std::string person = "/person?token=" + token_;
    auto [status, body] = http("POST", person, R"({"op":"click","x":100,"y":100})");
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    EXPECT_EQ(common::parse_json_bytes(body).value().value("v", -1), 0);
    const Json log = desktop_.ask({{"op", "log"}})["v"];
    EXPECT_EQ(log.back().value("action", ""), "click");
    for (const char* refused :
         {R"({"op":"ax.get","el":[800,0],"attr":"AXTitle"})", R"({"op":"panel.create"})",
          R"({"op":"fault","pid":800,"key":"x","faults":{}})", R"([1])", "not json"})
        EXPECT_EQ(http("POST", person, refused).first.substr(9, 3), "400") << refused;
}

TEST_F(LiveViewServer, TheScreenAndTheLogArePushedToTheirSockets) {
    net_test::WebSocketClient screen(port_, "/screen?token=" + token_);
    ASSERT_TRUE(screen.opened());
    std::optional<net_test::Frame> picture = screen.receive();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->opcode, 2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture->payload.data());
    auto image = imaging::decode_jpeg({bytes, picture->payload.size()});
    ASSERT_TRUE(image) << image.error().render();
    EXPECT_EQ(image->width, 1280);
    EXPECT_EQ(image->height, 800);

    desktop_.ask({{"op", "move"}, {"x", 5}, {"y", 6}});
    net_test::WebSocketClient log(port_, "/log?token=" + token_);
    ASSERT_TRUE(log.opened());
    std::optional<net_test::Frame> entries = log.receive();
    ASSERT_TRUE(entries);
    const Json parsed = common::parse_json_bytes(entries->payload).value();
    ASSERT_TRUE(parsed.is_array() && !parsed.empty());
    EXPECT_EQ(parsed.back().value("action", ""), "move");
    EXPECT_FALSE(net_test::WebSocketClient(port_, "/log").opened());
}

TEST(LiveViewSetting, OneForAFreePortElseAPortNumber) {
    EXPECT_EQ(sim::view_port_setting(nullptr).value(), std::nullopt);
    EXPECT_EQ(sim::view_port_setting("").value(), std::nullopt);
    EXPECT_EQ(sim::view_port_setting("1").value(), 0);
    EXPECT_EQ(sim::view_port_setting("8765").value(), 8765);
    for (const char* bad : {"0", "80", "65536", "yes", "8765x", "-1"})
        EXPECT_FALSE(sim::view_port_setting(bad)) << bad;
}

}  // namespace
