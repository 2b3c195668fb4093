/*
 * Carries JSON requests to the simulated desktop and turns its answers into `Reply` values, either
 * by calling a desktop object in this process or over the Unix socket that KOV_SIM_SOCKET names,
 * with one JSON object per line. Each thread keeps its own connection, so round trips need no lock
 * here; a shared generation counter tells threads when theirs is out of date. A call without a
 * connection returns a default `Reply`. Events travel over a separate socket or sink and so do not
 * mix with answers to calls.
 */
#include "platform/sim/desktop_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/file_descriptor.h"
#include "common/utf8.h"
#include "platform/sim/embedded_desktop.h"
#include "sim/desktop.h"

namespace platform::sim {

namespace {

using common::Json;
using Clock = std::chrono::steady_clock;

// Not owned. When set, new connections call this desktop directly; null means the socket is used.
std::atomic<::sim::Desktop*> in_process{nullptr};
// Starts at 1 while a new connection is stamped 0, so an unstamped connection cannot pass for a
// current one.
std::atomic<std::uint64_t> generation{1};
// Shared by the in-process connections and the event listener, so callers within this process get
// different ids. The users set the top bit as well: 1 becomes 0x8000000000000001.
std::atomic<std::uint64_t> next_connection_id{1};

// The order of the checks decides: "v" wins over "ax", and "ax" over "error". Only the presence of
// "v" counts, so {"v":null} is a successful reply with a null value. An "ax" that is no integer
// falls through to the error branch.
Reply reply_from(Json answer) {
    Reply r;
    if (auto it = answer.find("v"); it != answer.end()) {
        r.kind = Reply::Kind::value;
        r.value = std::move(*it);
    } else if (auto ax = answer.find("ax"); ax != answer.end() && ax->is_number_integer()) {
        r.kind = Reply::Kind::ax_error;
        r.ax = ax->get<std::int32_t>();
    } else {
        r.kind = Reply::Kind::error;
        auto e = answer.find("error");
        r.error = e != answer.end() && e->is_string() ? e->get<std::string>() : "malformed answer";
    }
    return r;
}

// The member `key` of an indexed answer as a value; null when missing.
Json member(const common::JsonObjectIndex& answer, std::string_view key) {
    const std::string_view* text = answer.find(key);
    if (!text) return Json(nullptr);
    auto value = common::parse_json(*text);
    return value ? std::move(*value) : Json(nullptr);
}

// As `reply_from`, with the value left as its text.
Reply text_reply_from(const common::JsonObjectIndex& answer) {
    if (const std::string_view* value = answer.find("v")) {
        Reply r;
        r.kind = Reply::Kind::value;
        // Copied because the index holds only views of the text, while the reply outlives the
        // line.
        r.value_text = std::string(*value);
        return r;
    }
    // Only the failure members are parsed, into a small object, so that `reply_from` applies the
    // same precedence as for full answers.
    Json rest = Json::object();
    for (const char* key : {"ax", "error"})
        if (answer.find(key)) rest[key] = member(answer, key);
    return reply_from(std::move(rest));
}

class Connection {
  public:
    virtual ~Connection() = default;
    virtual Reply round_trip(Json& request, Seconds timeout) = 0;
    // `members`: the request's JSON members without braces and "id"; `value_as_text` as for
    // `call_for_text`.
    virtual Reply round_trip_members(const std::string& members, Seconds timeout,
                                     bool value_as_text) {
        // The fallback for connections that need a real JSON object. Members that do not parse
        // give an error reply, and no request is made.
        auto parsed = common::parse_json("{" + members + "}");
        if (!parsed) {
            Reply r;
            r.kind = Reply::Kind::error;
            r.error = parsed.error().render();
            return r;
        }
        Reply r = round_trip(*parsed, timeout);
        // The value is written back to text so that callers find it in `value_text` whichever
        // connection served them.
        if (value_as_text && r.ok()) {
            r.value_text = common::to_json(r.value);
            r.value = nullptr;
        }
        return r;
    }
    // The value of the global counter this connection was made under; `connection()` sets it and
    // compares it on later calls.
    std::uint64_t generation = 0;
};

class InProcessConnection final : public Connection {
  public:
    explicit InProcessConnection(::sim::Desktop* desktop)
        : desktop_(desktop), caller_{::getpid(), next_connection_id.fetch_add(1) | (1ull << 63)} {}

    Reply round_trip(Json& request, Seconds timeout) override {
        request["id"] = next_id_++;
        std::optional<Json> answer = desktop_->handle(request, caller_);
        if (!answer) {
            // The application does not answer: the caller waits out its timeout.
            std::this_thread::sleep_for(timeout);
            Reply r;
            r.kind = Reply::Kind::timeout;
            return r;
        }
        return reply_from(std::move(*answer));
    }

  private:
    ::sim::Desktop* desktop_;
    ::sim::Caller caller_;
    std::uint64_t next_id_ = 1;
};

// Gives an invalid descriptor on failure; a socket already opened is closed by its owner on the
// way out.
common::FileDescriptor connect_to(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, which the copy below includes, so a path
    // exactly as long as `sun_path` is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return {};
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    return fd;
}

// Has one request under way at a time. A timeout leaves the connection usable, since the late
// answer is recognised by its old id and skipped; a failed send or receive marks it broken, and
// `connection()` then replaces it.
class SocketConnection final : public Connection {
  public:
    explicit SocketConnection(common::FileDescriptor fd) : fd_(std::move(fd)) {}

    Reply round_trip(Json& request, Seconds timeout) override {
        std::uint64_t id = next_id_++;
        request["id"] = id;
        std::string line = common::to_json(request);
        line.push_back('\n');
        return exchange(line, id, timeout, false);
    }

    // Joins text without parsing it, so `members` must be valid, non-empty and free of line
    // breaks. With id 3, "op":"proc.path","pid":7 is sent as {"id":3,"op":"proc.path","pid":7}.
    Reply round_trip_members(const std::string& members, Seconds timeout,
                             bool value_as_text) override {
        std::uint64_t id = next_id_++;
        std::string line = "{\"id\":";
        line += std::to_string(id);
        line += ',';
        line += members;
        line += "}\n";
        return exchange(line, id, timeout, value_as_text);
    }

    bool broken() const { return broken_; }

  private:
    Reply exchange(const std::string& line, std::uint64_t id, Seconds timeout, bool value_as_text) {
        Reply failed;
        if (!send_all(line)) {
            // Part of the line may already have gone out, so a further request on this stream
            // could be glued to the fragment.
            broken_ = true;
            return failed;
        }
        // Counted from after the send, so time spent blocked in sending is not part of the
        // timeout.
        Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
        for (;;) {
            // Answers of earlier calls that timed out are passed over.
            while (std::optional<std::string_view> line = next_line()) {
                if (std::optional<Reply> r = reply_in(*line, id, value_as_text)) return *r;
            }
            // Rounded down to whole milliseconds: with 0.9 ms left the count is 0 and the call
            // times out. Buffered lines are read before this check, so an answer already received
            // is still returned after the deadline.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                Reply r;
                r.kind = Reply::Kind::timeout;
                return r;
            }
            // Most answers come within microseconds: look for them briefly before sleeping,
            // which saves the wake-up latency of both sides on every call.
            char chunk[65536];
            ssize_t n = spin_receive(chunk, sizeof chunk);
            if (n < 0 && errno == EAGAIN) {
                pollfd p{fd_.get(), POLLIN, 0};
                // The extra millisecond makes up for the rounding, so 2.7 ms left waits 3 rather
                // than 2. The cap keeps a very long timeout within the range of `int`.
                int ready =
                    ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
                if (ready < 0 && errno == EINTR) continue;
                // An expired wait goes round again, and the deadline check above produces the
                // timeout reply.
                if (ready <= 0) continue;
                n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            }
            if (n < 0 && errno == EINTR) continue;
            // Zero means that the desktop closed its end.
            if (n <= 0) {
                broken_ = true;
                return failed;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // A non-blocking receive repeated for up to 200 µs; EAGAIN when nothing came.
    ssize_t spin_receive(char* into, std::size_t size) {
        Clock::time_point until = Clock::now() + std::chrono::microseconds(200);
        for (;;) {
            ssize_t n = ::recv(fd_.get(), into, size, MSG_DONTWAIT);
            // A zero result is returned at once, so a closed connection is not mistaken for one
            // that has no data yet.
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
            if (Clock::now() >= until) {
                errno = EAGAIN;
                return -1;
            }
        }
    }

  private:
    bool send_all(std::string_view bytes) {
        while (!bytes.empty()) {
            // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // vanished peer into an error return instead of a SIGPIPE that would end the process.
            ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next complete line received; valid until the buffer next changes.
    std::optional<std::string_view> next_line() {
        std::size_t nl = buffer_.find('\n', scanned_);
        if (nl == std::string::npos) {
            // Consumed lines are erased only once no complete line is left, which keeps the last
            // returned view intact while it is read and moves the remainder once per batch. From
            // "a\nb\nc" come "a" and "b", then 4 bytes go and "c" waits for its end.
            if (scanned_ > 0) {
                buffer_.erase(0, scanned_);
                scanned_ = 0;
            }
            return std::nullopt;
        }
        std::string_view line(buffer_.data() + scanned_, nl - scanned_);
        scanned_ = nl + 1;
        return line;
    }

    // The reply in `line` when it is the answer to call `id`. Lines that are no JSON object
    // (the reader's checks, UTF-8 in strings included) are passed over like other answers.
    static std::optional<Reply> reply_in(std::string_view line, std::uint64_t id,
                                         bool value_as_text) {
        // An id that is a string, negative or fractional does not match.
        auto matches = [id](const Json& answer_id) {
            return answer_id.is_number_unsigned() && answer_id.get<std::uint64_t>() == id;
        };
        if (!value_as_text) {
            auto answer = common::parse_json_bytes(line);
            if (!answer || !answer->is_object()) return std::nullopt;
            auto it = answer->find("id");
            if (it == answer->end() || !matches(*it)) return std::nullopt;
            return reply_from(std::move(*answer));
        }
        // Checking and indexing the line builds nothing of its value, which its caller
        // converts from the text.
        if (!common::is_valid_utf8(line)) return std::nullopt;
        auto answer = common::index_json_object(line);
        if (!answer || !answer->is_object || !matches(member(*answer, "id"))) return std::nullopt;
        return text_reply_from(*answer);
    }

    common::FileDescriptor fd_;
    std::string buffer_;
    // How many bytes at the front of `buffer_` have already been handed out as lines.
    std::size_t scanned_ = 0;
    std::uint64_t next_id_ = 1;
    bool broken_ = false;
};

// Used by its own thread only, so requests and answers of different threads cannot interleave. It
// is closed when the thread ends.
thread_local std::unique_ptr<Connection> current;

Connection* connection() {
    // Read before `in_process`, the reverse of the order in which `use_in_process_desktop` writes.
    // If a switch falls in between, the new connection carries the old number and is rebuilt on
    // the next call, instead of keeping a stale desktop under the new number.
    std::uint64_t gen = generation.load();
    if (current && current->generation == gen) {
        // Only socket connections can break; an in-process one is reused as long as its generation
        // is current.
        if (auto* s = dynamic_cast<SocketConnection*>(current.get()); !s || !s->broken())
            return current.get();
    }
    // Dropped before the attempt, so after a failed connect `current` is null and the next call
    // tries again.
    current.reset();
    if (::sim::Desktop* d = in_process.load()) {
        current = std::make_unique<InProcessConnection>(d);
    } else {
        // Comes before the variable is read, so a value set while the desktop starts is seen.
        ensure_desktop();
        const char* path = std::getenv("KOV_SIM_SOCKET");
        common::FileDescriptor fd = connect_to(path ? path : "");
        if (!fd.valid()) return nullptr;
        current = std::make_unique<SocketConnection>(std::move(fd));
    }
    current->generation = gen;
    return current.get();
}

}  // namespace

Reply call_members(const std::string& members, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip_members(members, timeout, false);
}

Reply call_for_text(const std::string& members, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip_members(members, timeout, true);
}

// Takes the request by value because the round trip writes its "id" into it.
Reply call(Json request, Seconds timeout) {
    Connection* c = connection();
    if (!c) return Reply{};
    return c->round_trip(request, timeout);
}

// Connections are not touched here; each thread notices the new generation at its next call. The
// pointer is kept raw, so the desktop must outlive the calls that use it.
void use_in_process_desktop(::sim::Desktop* desktop) {
    in_process.store(desktop);
    generation.fetch_add(1);
}

void ensure_desktop() {
    static std::once_flag once;
    // Threads arriving during the start wait here until it has finished. A non-empty
    // KOV_SIM_SOCKET means a desktop was already chosen, and none is started.
    std::call_once(once, [] {
        const char* path = std::getenv("KOV_SIM_SOCKET");
        if (path && *path) return;
        start_embedded_desktop();
    });
}

void listen_for_events(void (*on_event)(const Json& event)) {
    static std::once_flag once;
    // The flag is spent even when connecting or registering fails, so a later call does not try
    // again.
    std::call_once(once, [on_event] {
        if (::sim::Desktop* d = in_process.load()) {
            ::sim::Caller caller{::getpid(), next_connection_id.fetch_add(1) | (1ull << 63)};
            d->add_event_sink(caller, [on_event](const std::string& line) {
                if (auto parsed = common::parse_json(line)) on_event(*parsed);
            });
            return;
        }
        ensure_desktop();
        const char* path = std::getenv("KOV_SIM_SOCKET");
        common::FileDescriptor fd = connect_to(path ? path : "");
        if (!fd.valid()) return;
        std::string hello = "{\"id\":0,\"op\":\"listen\"}\n";
        if (::send(fd.get(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(hello.size()))
            return;
        // The desktop has registered this process's listener once it answers; waiting for
        // that keeps a click that follows at once from being missed.
        std::string buffer;
        char chunk[4096];
        while (buffer.find('\n') == std::string::npos) {
            pollfd p{fd.get(), POLLIN, 0};
            // The limit of 10 seconds applies to each wait for more bytes, not to the whole
            // answer.
            if (::poll(&p, 1, 10000) <= 0) return;
            ssize_t n = ::recv(fd.get(), chunk, sizeof chunk, 0);
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Only the answer is removed: an event may have arrived in the same chunk, and the thread
        // takes over what is left.
        buffer.erase(0, buffer.find('\n') + 1);
        // The thread owns the socket and the buffer, so it can run detached; it ends, closing the
        // socket, when receiving fails or the desktop hangs up.
        std::thread([fd = std::move(fd), on_event, buffer = std::move(buffer)]() mutable {
            char chunk[4096];
            for (;;) {
                // Buffered lines are handled before the next receive, which could otherwise block
                // while an event that came with the answer waits.
                for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
                    std::string line = buffer.substr(0, nl);
                    buffer.erase(0, nl + 1);
                    auto parsed = common::parse_json_bytes(line);
                    if (parsed && parsed->is_object() && parsed->contains("event"))
                        on_event(*parsed);
                }
                ssize_t n = ::recv(fd.get(), chunk, sizeof chunk, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
        }).detach();
    });
}

}  // namespace platform::sim
