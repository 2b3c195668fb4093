// The loopback server against real clients: curl for plain HTTP, and a bare TCP client where
// the test must see bytes as they arrive (a stream) or speak WebSocket.
#include "net/server.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.h"
#include "net/sse_event.h"
#include "support/curl.h"

namespace {

using net_test::LoopbackClient;
using net_test::WebSocketClient;
using test_support::curl;
using test_support::CurlAnswer;

net::Response reply(std::string body, std::string content_type = "text/plain") {
    net::Response response;
    response.content_type = std::move(content_type);
    response.body = std::move(body);
    return response;
}

template <typename Change>
net::ServerOptions options_where(Change change) {
    net::ServerOptions options;
    change(options);
    return options;
}

// Holds exchanges until the test lets them go, each answered from the test's thread.
class HeldExchanges {
  public:
    void hold(std::shared_ptr<net::Exchange> exchange) {
        exchange->on_close([this] { ++left_early; });
        std::lock_guard lock(mutex_);
        held_.push_back(std::move(exchange));
        changed_.notify_all();
    }
    void wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return held_.size() >= count; });
    }
    void answer_all(std::string body) {
        std::lock_guard lock(mutex_);
        for (auto& exchange : held_) exchange->respond(reply(body));
        held_.clear();
    }

    std::atomic<int> left_early = 0;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<net::Exchange>> held_;
};

class LoopbackServer : public ::testing::Test {
  protected:
    void start(net::ServerOptions options = {}) {
        options.kept_headers.push_back("x-probe");
        auto started = net::Server::start(std::move(options), http_routes(), socket_routes());
        ASSERT_TRUE(started) << started.error().render();
        server_ = std::move(*started);
    }

    std::string url(std::string_view path) const { return server_->url() + std::string(path); }

    std::vector<net::HttpRoute> http_routes() {
        auto hello = [](net::Request request, std::shared_ptr<net::Exchange> exchange) {
            std::string probe(request.header("x-probe").value_or("-"));
            exchange->respond(reply("hello " + request.query + " " + probe));
        };
        auto echo = [](net::Request request, std::shared_ptr<net::Exchange> exchange) {
            std::string type(request.header("content-type").value_or(""));
            exchange->respond(reply(std::move(request.body), type));
        };
        auto hold = [this](net::Request, std::shared_ptr<net::Exchange> exchange) {
            held_.hold(std::move(exchange));
        };
        auto events = [this](net::Request, std::shared_ptr<net::Exchange> exchange) {
            exchange->start_stream(200, "text/event-stream", {{"cache-control", "no-cache"}});
            producer_ = std::thread([this, exchange] {
                exchange->send(net::sse_event("one"));
                second_event_.get_future().wait();
                exchange->send(net::sse_event("two\nlines", "note", "2"));
                exchange->end();
            });
        };
        auto unanswered = [](net::Request, std::shared_ptr<net::Exchange>) {};
        return {{"GET", "/hello", hello},   {"POST", "/echo", echo},
                {"PUT", "/echo", echo},     {"POST", "/hold", hold},
                {"GET", "/events", events}, {"GET", "/unanswered", unanswered}};
    }

    std::vector<net::WebSocketRoute> socket_routes() {
        net::WebSocketRoute echo;
        echo.path = "/socket";
        echo.accept = [](const net::Request& request) { return request.query != "refuse"; };
        echo.on_open = [this](const std::shared_ptr<net::WebSocket>& socket) {
            std::lock_guard lock(sockets_mutex_);
            sockets_.push_back(socket);
        };
        echo.on_message = [](const std::shared_ptr<net::WebSocket>& socket,
                             net::WebSocketMessage message) {
            if (message.data == "close") {
                socket->close();
            } else if (message.binary) {
                socket->send_binary(std::move(message.data));
            } else {
                socket->send_text("echo: " + message.data);
            }
        };
        echo.on_close = [this](const std::shared_ptr<net::WebSocket>&) { ++sockets_closed_; };
        return {echo};
    }

    std::shared_ptr<net::WebSocket> opened_socket() {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(sockets_mutex_);
                if (!sockets_.empty()) return sockets_.back();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    void TearDown() override {
        second_event_.set_value();
        if (producer_.joinable()) producer_.join();
        server_.reset();
    }

    std::unique_ptr<net::Server> server_;
    HeldExchanges held_;
    std::promise<void> second_event_;
    std::thread producer_;
    std::mutex sockets_mutex_;
    std::vector<std::shared_ptr<net::WebSocket>> sockets_;
    std::atomic<int> sockets_closed_ = 0;
};

TEST_F(LoopbackServer, RoutesByMethodAndPath) {
    start();
    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        int status;
        std::string body;    // expected body, when not empty
        std::string header;  // a header line the answer carries, when not empty
    };
    const Case cases[] = {
        {{"-H", "X-Probe: 42"}, "/hello?name=a%20b", 200, "hello name=a b 42", ""},
        {{}, "/hello", 200, "hello  -", ""},
        {{"-H", "Content-Type: application/json", "--data-binary", "{\"a\":1}"},
         "/echo",
         200,
         "{\"a\":1}",
         "content-type: application/json"},
        {{"-X", "PUT", "--data-binary", "put body"}, "/echo", 200, "put body", ""},
        {{"-X", "POST"}, "/hello", 405, "", "allow: get"},
        {{"-X", "DELETE"}, "/echo", 405, "", "allow: post, put"},
        {{}, "/nowhere", 404, "", ""},
        {{}, "/hello/more", 404, "", ""},
        {{}, "/unanswered", 500, "", ""},
    };
    for (const Case& c : cases) {
        CurlAnswer answer = curl(url(c.path), c.arguments);
        EXPECT_EQ(answer.status, c.status) << c.path << "\n" << answer.head;
        if (!c.body.empty()) {
            EXPECT_EQ(answer.body, c.body) << c.path;
        }
        if (!c.header.empty()) {
            EXPECT_NE(answer.head.find(c.header), std::string::npos) << answer.head;
        }
    }
}

TEST_F(LoopbackServer, KeepsTheConnectionForTheNextRequest) {
    start();
    LoopbackClient client(server_->port());
    client.send("GET /hello?first HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(client.read_until("hello first -"));
    client.send("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 6\r\n\r\nsecond");
    ASSERT_TRUE(client.read_until("\r\n\r\nsecond")) << client.received;
}

TEST_F(LoopbackServer, RefusesForeignOriginsAndWrongTokens) {
    start(options_where([](auto& o) { o.bearer_token = "s3cret"; }));
    const std::string own = "Origin: " + server_->url();
    struct Case {
        std::vector<std::string> headers;
        int status;
    };
    const Case cases[] = {
        {{"Authorization: Bearer s3cret"}, 200},
        {{"Authorization: Bearer s3cret", own}, 200},
        {{}, 401},
        {{"Authorization: Bearer wrong"}, 401},
        {{"Authorization: Bearer s3cret", "Origin: http://evil.example"}, 403},
        {{"Authorization: Bearer s3cret", "Origin: null"}, 403},
        {{"Origin: http://evil.example"}, 403},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--data-binary", "body"};
        for (const std::string& header : c.headers) {
            arguments.push_back("-H");
            arguments.push_back(header);
        }
        CurlAnswer answer = curl(url("/echo"), arguments);
        EXPECT_EQ(answer.status, c.status) << testing::PrintToString(c.headers);
        if (c.status == 200) {
            EXPECT_EQ(answer.body, "body");
        }
        if (c.status == 401) {
            EXPECT_NE(answer.head.find("www-authenticate: bearer"), std::string::npos);
        }
    }
    // The checks come before routing: an unknown path tells a stranger nothing.
    EXPECT_EQ(curl(url("/nowhere")).status, 401);
}

TEST_F(LoopbackServer, CapsTheRequestBody) {
    start(options_where([](auto& o) { o.max_body = 1000; }));
    const std::string fits(1000, 'a');
    const std::string too_large(1001, 'b');
    EXPECT_EQ(curl(url("/echo"), {"--data-binary", fits}).body, fits);
    // Declared too large: refused before the body is read.
    CurlAnswer declared = curl(url("/echo"), {"--data-binary", too_large});
    EXPECT_EQ(declared.status, 413);
    EXPECT_NE(declared.body.find("larger than 1000 bytes"), std::string::npos);
    // A body without a declared length is refused whole rather than read in part.
    CurlAnswer chunked =
        curl(url("/echo"), {"-H", "Transfer-Encoding: chunked", "--data-binary", fits});
    EXPECT_EQ(chunked.status, 411);
    // The refused requests' connections are not reused: the next request is served.
    EXPECT_EQ(curl(url("/echo"), {"--data-binary", "next"}).body, "next");
}

TEST_F(LoopbackServer, CapsConcurrentRequestsAndFreesThePlacesOfAnsweredOnes) {
    start(options_where([](auto& o) { o.max_concurrent = 2; }));
    auto held = [&] {
        return std::async(std::launch::async, [&] { return curl(url("/hold"), {"-d", "x"}); });
    };
    auto first = held();
    auto second = held();
    held_.wait_for(2);
    CurlAnswer third = curl(url("/hello"));
    EXPECT_EQ(third.status, 503);
    EXPECT_NE(third.head.find("retry-after: 1"), std::string::npos);
    held_.answer_all("released");
    EXPECT_EQ(first.get().body, "released");
    EXPECT_EQ(second.get().body, "released");
    EXPECT_EQ(curl(url("/hello")).status, 200);
}

TEST_F(LoopbackServer, AnswersFromAnotherThreadAfterTheHandlerReturned) {
    start();
    auto answer = std::async(std::launch::async, [&] { return curl(url("/hold"), {"-d", "x"}); });
    held_.wait_for(1);
    std::thread([&] { held_.answer_all(std::string(300 * 1024, 'z')); }).join();
    // Larger than one write: the body arrives whole, in order.
    EXPECT_EQ(answer.get().body, std::string(300 * 1024, 'z'));
}

TEST_F(LoopbackServer, TellsTheHandlerWhenTheClientLeavesBeforeItsAnswer) {
    start();
    {
        LoopbackClient leaving(server_->port());
        leaving.send("POST /hold HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\n\r\nx");
        held_.wait_for(1);
    }
    for (int i = 0; i < 500 && held_.left_early == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(held_.left_early, 1);
    held_.answer_all("nobody reads this");
    // An answered exchange is not one the client left.
    auto answered = std::async(std::launch::async, [&] { return curl(url("/hold"), {"-d", "x"}); });
    held_.wait_for(1);
    held_.answer_all("read");
    EXPECT_EQ(answered.get().body, "read");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(held_.left_early, 1);
}

TEST_F(LoopbackServer, StreamsServerSentEventsAsTheyAreSent) {
    start();
    LoopbackClient client(server_->port());
    client.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
    ASSERT_TRUE(client.read_until("data: one\n\n")) << client.received;
    EXPECT_TRUE(client.received.starts_with("HTTP/1.1 200")) << client.received;
    EXPECT_NE(client.received.find("content-type: text/event-stream"), std::string::npos);
    EXPECT_EQ(client.received.find("two"), std::string::npos);
    second_event_.set_value();
    EXPECT_TRUE(client.read_until("id: 2\nevent: note\ndata: two\ndata: lines\n\n"))
        << client.received;
    // The stream has no length: its end is the connection's.
    EXPECT_TRUE(client.read_to_close());
    second_event_ = {};
}

TEST_F(LoopbackServer, EchoesWebSocketMessagesBothWays) {
    start();
    WebSocketClient socket(server_->port(), "/socket");
    ASSERT_TRUE(socket.opened()) << socket.connection().received;

    socket.send_frame(1, "hi");
    auto text = socket.receive();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->opcode, 1);
    EXPECT_EQ(text->payload, "echo: hi");

    // A message in fragments reaches the handler whole.
    socket.send_frame(1, "frag", false);
    socket.send_frame(0, "men", false);
    socket.send_frame(0, "ted");
    auto joined = socket.receive();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->payload, "echo: fragmented");

    // Binary, larger than one write each way.
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    socket.send_frame(2, bytes);
    auto binary = socket.receive();
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->opcode, 2);
    EXPECT_EQ(binary->payload, bytes);

    // Sent from another thread, unasked.
    auto server_side = opened_socket();
    ASSERT_TRUE(server_side);
    std::thread([&] { EXPECT_TRUE(server_side->send_text("pushed")); }).join();
    auto pushed = socket.receive();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->payload, "pushed");

    socket.send_frame(1, "close");
    auto closing = socket.receive();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->opcode, 8);
    socket.send_frame(8, closing->payload);  // the client's half of the closing handshake
    for (int i = 0; i < 500 && sockets_closed_ == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sockets_closed_, 1);
    EXPECT_TRUE(server_side->closed());
    EXPECT_FALSE(server_side->send_text("too late"));
}

TEST_F(LoopbackServer, RefusesWebSocketsThatFailTheChecks) {
    start(options_where([](auto& o) { o.bearer_token = "s3cret"; }));
    const std::string token = "Authorization: Bearer s3cret\r\n";
    EXPECT_TRUE(WebSocketClient(server_->port(), "/socket", token).opened());
    EXPECT_FALSE(WebSocketClient(server_->port(), "/socket").opened());
    EXPECT_FALSE(
        WebSocketClient(server_->port(), "/socket", token + "Origin: http://evil.example\r\n")
            .opened());
    EXPECT_FALSE(WebSocketClient(server_->port(), "/elsewhere", token).opened());
    EXPECT_FALSE(WebSocketClient(server_->port(), "/socket?refuse", token).opened());
}

TEST(LoopbackServerStart, RefusesOtherAddressesAndATakenPort) {
    for (const char* host : {"0.0.0.0", "::", "192.168.1.2"}) {
        auto refused = net::Server::start(options_where([&](auto& o) { o.host = host; }), {}, {});
        ASSERT_FALSE(refused) << host;
        EXPECT_NE(refused.error().render().find("not a loopback address"), std::string::npos);
    }
    auto first = net::Server::start({}, {}, {});
    ASSERT_TRUE(first) << first.error().render();
    auto second =
        net::Server::start(options_where([&](auto& o) { o.port = (*first)->port(); }), {}, {});
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().render().find("cannot listen on http://127.0.0.1:"),
              std::string::npos);
}

TEST(LoopbackServerStart, ServesIpv6Loopback) {
    auto server = net::Server::start(
        options_where([](auto& o) { o.host = "::1"; }),
        {{"GET", "/", [](net::Request, auto exchange) { exchange->respond(reply("six")); }}}, {});
    ASSERT_TRUE(server) << server.error().render();
    EXPECT_TRUE((*server)->url().starts_with("http://[::1]:"));
    CurlAnswer answer = curl((*server)->url() + "/", {"-g"});
    EXPECT_EQ(answer.body, "six");
}

}  // namespace
