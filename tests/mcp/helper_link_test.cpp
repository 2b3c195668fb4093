// The helper link's child life, on a stand-in helper (tests/mcp/fake-helper): restarts after
// the child ended by itself or in the middle of a call.
#include "mcp/helper_link.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "common/json.h"
#include "support/temp_dir.h"

namespace {

using common::Json;

class HelperLinkTest : public ::testing::Test {
  protected:
    HelperLinkTest() {
        ::signal(SIGPIPE, SIG_IGN);  // as nivra-mcp does
        ::setenv("FAKE_HELPER_LOG", log_path().c_str(), 1);
    }
    ~HelperLinkTest() override { ::unsetenv("FAKE_HELPER_LOG"); }

    std::string log_path() const { return (scratch_.path() / "helper.log").string(); }

    // The process-id lines of the log: one per child started.
    int children_started() const {
        std::ifstream log(log_path());
        int started = 0;
        for (std::string line; std::getline(log, line);) started += line.starts_with("pid ");
        return started;
    }

    static mcp::HelperLink::RequestBuilder tool(const char* name) {
        return [name](const std::string&) { return Json{{"op", "tool"}, {"tool", name}}; };
    }

    test_support::TempDir scratch_{"nivra-mcp-link"};
    mcp::HelperLink link_{mcp::HelperCommand{NIVRA_SOURCE_DIR "/tests/mcp/fake-helper", {}}};
};

TEST_F(HelperLinkTest, AnswersComeWithTheTagOfTheChildThatWroteThem) {
    std::string tag_seen;
    auto answer = link_.call([&](const std::string& tag) {
        tag_seen = tag;
        return Json{{"op", "list_apps"}};
    });
    ASSERT_TRUE(answer.has_value()) << answer.error().render();
    EXPECT_EQ(answer->tag, tag_seen);
    EXPECT_EQ(common::parse_json(answer->line).value()["result"]["done"], "fake");
    EXPECT_EQ(link_.generation(), 1u);
}

TEST_F(HelperLinkTest, AChildThatEndedAfterACallIsReplacedForTheNext) {
    auto first = link_.call(tool("computer_key"));  // the stand-in ends after answering
    ASSERT_TRUE(first.has_value());
    // Whether its end reached us before the next call or only after that call was written
    // to it, the call is served, by a new child.
    auto second = link_.call(tool("computer_click"));
    ASSERT_TRUE(second.has_value()) << second.error().render();
    EXPECT_NE(second->tag, first->tag);
    EXPECT_EQ(link_.generation(), 2u);
    EXPECT_EQ(children_started(), 2);
}

TEST_F(HelperLinkTest, AChildThatDiesInTheMiddleOfACallFailsThatCallOnly) {
    auto died = link_.call(tool("computer_drag"));
    ASSERT_FALSE(died.has_value());
    EXPECT_EQ(died.error().render(),
              "the helper ended during this call, so its outcome is unknown; it is started "
              "again on the next call: call computer_get_state to see the current state");
    auto next = link_.call(tool("computer_click"));
    ASSERT_TRUE(next.has_value()) << next.error().render();
    EXPECT_EQ(link_.generation(), 2u);
}

TEST_F(HelperLinkTest, ACallThatReachedAChildAtItsIdleEndIsSentToANewChild) {
    std::vector<std::string> tags;
    auto answer = link_.call([&](const std::string& tag) {
        tags.push_back(tag);
        // The first child ends cleanly without reading it, as at its idle timeout.
        return Json{{"op", "tool"},
                    {"tool", tags.size() == 1 ? "computer_open_app" : "computer_click"}};
    });
    ASSERT_TRUE(answer.has_value()) << answer.error().render();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(answer->tag, tags[1]);
    EXPECT_NE(tags[0], tags[1]);
}

TEST_F(HelperLinkTest, OnlyOneNewChildIsTriedForOneCall) {
    auto answer = link_.call(tool("computer_open_app"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(children_started(), 2);
}

TEST(HelperLink, AHelperThatCannotStartIsAnErrorEachTime) {
    mcp::HelperLink link(mcp::HelperCommand{"/nonexistent/nivra-screen-helper"});
    auto started = link.start();
    ASSERT_FALSE(started.has_value());
    EXPECT_TRUE(started.error().render().starts_with(
        "cannot start the helper: cannot start /nonexistent/nivra-screen-helper: "))
        << started.error().render();
    EXPECT_FALSE(link.call([](const std::string&) { return Json::object(); }).has_value());
}

}  // namespace
