#include "platform/sim/in_process_desktop.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "sim/client/call.h"

namespace platform::sim {

namespace {

using ::sim::client::Connection;
using ::sim::client::Reply;
using ::sim::client::Seconds;

std::atomic<::sim::Desktop*> in_process{nullptr};
std::atomic<std::uint64_t> next_connection_id{1};

class InProcessConnection final : public Connection {
  public:
    explicit InProcessConnection(::sim::Desktop* desktop)
        : desktop_(desktop), caller_(new_in_process_caller()) {}

    Reply round_trip(common::Json& request, Seconds timeout) override {
        request["id"] = next_id_++;
        std::optional<common::Json> answer = desktop_->handle(request, caller_);
        if (!answer) {
            // The application does not answer: the caller waits out its timeout.
            std::this_thread::sleep_for(timeout);
            Reply r;
            r.kind = Reply::Kind::timeout;
            return r;
        }
        return ::sim::client::reply_from(std::move(*answer));
    }

  private:
    ::sim::Desktop* desktop_;
    ::sim::Caller caller_;
    std::uint64_t next_id_ = 1;
};

std::unique_ptr<Connection> connect_in_process() {
    if (::sim::Desktop* d = in_process.load()) return std::make_unique<InProcessConnection>(d);
    return ::sim::client::connect_to_named_socket();
}

}  // namespace

void use_in_process_desktop(::sim::Desktop* desktop) {
    in_process.store(desktop);
    ::sim::client::set_connector(desktop ? connect_in_process : nullptr);
}

::sim::Desktop* in_process_desktop() {
    return in_process.load();
}

::sim::Caller new_in_process_caller() {
    // The high bit keeps these apart from the socket server's connection numbers.
    return ::sim::Caller{::getpid(), next_connection_id.fetch_add(1) | (1ull << 63)};
}

}  // namespace platform::sim
