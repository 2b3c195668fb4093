// The desktop's socket: bad lines, clients that vanish mid-call, many clients at once, and a
// client process's panels leaving with its last connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "common/file_descriptor.h"
#include "common/json.h"
#include "sim/desktop.h"
#include "support/served_desktop.h"

namespace {

using common::Json;
using test_support::ServedDesktop;

common::FileDescriptor dial(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// Sends `text` and reads `lines` answer lines (or fewer if the desktop stops answering).
std::vector<std::string> exchange(int fd, const std::string& text, std::size_t lines) {
    EXPECT_TRUE(common::write_all(fd, text));
    std::vector<std::string> out;
    std::string buffer;
    while (out.size() < lines) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) break;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            out.push_back(buffer.substr(0, nl));
            buffer.erase(0, nl + 1);
        }
    }
    return out;
}

TEST(DesktopServer, MalformedLinesGetErrorAnswersAndTheConnectionGoesOn) {
    ServedDesktop desktop("small.json");
    common::FileDescriptor fd = dial(desktop.socket());
    struct Case {
        std::string line;
        std::string error_starts;
    };
    const Case cases[] = {
        {"not json", "bad request: "},
        {"[1,2]", "bad request: expected a JSON object"},
        {"{\"id\":1}", "bad request: \"op\" must be a string"},
        {"{\"id\":2,\"op\":\"no.such\"}", "unknown request \"no.such\""},
        {"{\"id\":3,\"op\":\"ax.get\",\"el\":\"x\",\"attr\":\"AXRole\"}", "bad request: \"el\""},
        {"{\"id\":4,\"op\":\"ax.set\",\"el\":[501,0],\"attr\":\"AXFrontmost\",\"value\":{\"point\":"
         "[\"a\",1]}}",
         "bad request: value: "},
        {"{\"id\":5,\"op\":\"cg.post\",\"mode\":\"hid\",\"ev\":{\"type\":\"teleport\"}}",
         "bad request: unknown event type"},
        {"{\"id\":6,\"op\":\"click\",\"x\":\"1\",\"y\":2}", "bad request: \"x\" and \"y\""},
        {"{\"id\":7,\"op\":\"hang\",\"pid\":9999,\"seconds\":1}",
         "no running application with pid 9999"},
        {"\xff\xfe", "bad request: the line is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> answer = exchange(fd.get(), c.line + "\n", 1);
        ASSERT_EQ(answer.size(), 1u);
        auto parsed = common::parse_json(answer[0]);
        ASSERT_TRUE(parsed);
        ASSERT_TRUE(parsed->contains("error")) << answer[0];
        EXPECT_TRUE((*parsed)["error"].get<std::string>().starts_with(c.error_starts)) << answer[0];
    }
    // Still serving on the same connection.
    std::vector<std::string> ok =
        exchange(fd.get(), "{\"id\":9,\"op\":\"ax.get\",\"el\":[501,0],\"attr\":\"AXTitle\"}\n", 1);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0], "{\"id\":9,\"v\":\"Notes\"}");
}

TEST(DesktopServer, ClientsThatVanishMidCallAndManyClientsAtOnceHarmNothing) {
    ServedDesktop desktop("small.json");
    // A call to a hung app is left waiting, then the client goes away mid-call; another
    // sends half a line and goes.
    desktop.verb({{"op", "hang"}, {"pid", 501}, {"seconds", 1}});
    {
        common::FileDescriptor a = dial(desktop.socket());
        ASSERT_TRUE(common::write_all(
            a.get(), "{\"id\":1,\"op\":\"ax.get\",\"el\":[501,0],\"attr\":\"AXTitle\"}\n"));
        common::FileDescriptor b = dial(desktop.socket());
        ASSERT_TRUE(common::write_all(b.get(), "{\"id\":1,\"op\":\"win"));
    }
    constexpr int kClients = 8;
    constexpr int kCalls = 300;
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            common::FileDescriptor fd = dial(desktop.socket());
            std::string batch;
            for (int i = 0; i < kCalls; ++i)
                batch += "{\"id\":" + std::to_string(i) + ",\"op\":\"" +
                         (t % 2 ? "windows" : "ax.get\",\"el\":[502,0],\"attr\":\"AXTitle") +
                         "\"}\n";
            std::vector<std::string> answers = exchange(fd.get(), batch, kCalls);
            for (std::size_t i = 0; i < answers.size(); ++i) {
                auto parsed = common::parse_json(answers[i]);
                if (parsed && (*parsed)["id"] == i && parsed->contains("v")) ++answered;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(answered, kClients * kCalls);
    EXPECT_EQ(desktop.verb({{"op", "windows"}}).size(), 4u);
}

TEST(DesktopServer, AProcesssPanelsLeaveWithItsLastConnection) {
    ServedDesktop desktop("small.json");
    sim::Caller first{4242, 1};
    sim::Caller second{4242, 2};
    desktop.desktop().client_connected(first);
    desktop.desktop().client_connected(second);
    std::optional<Json> made = desktop.desktop().handle(
        {{"op", "panel.create"}, {"settings", {{"content", {10, 10, 100, 40}}}}}, first);
    ASSERT_TRUE(made && made->contains("v"));
    desktop.desktop().handle({{"op", "panel.show"}, {"panel", (*made)["v"]}}, first);
    auto own = [&] {
        int n = 0;
        for (const Json& w : desktop.verb({{"op", "windows"}})) n += w["pid"] == 4242;
        return n;
    };
    EXPECT_EQ(own(), 1);
    // Another process may not touch it.
    std::optional<Json> foreign = desktop.desktop().handle(
        {{"op", "panel.hide"}, {"panel", (*made)["v"]}}, sim::Caller{77, 9});
    ASSERT_TRUE(foreign && foreign->contains("error"));
    desktop.desktop().client_gone(first);
    EXPECT_EQ(own(), 1);
    desktop.desktop().client_gone(second);
    EXPECT_EQ(own(), 0);
    EXPECT_EQ(desktop.log_of("client_gone").size(), 1u);
}

}  // namespace
