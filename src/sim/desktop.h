// The simulated desktop: one model behind one lock, answering platform calls and the
// person's control verbs as JSON requests (docs/desktop-protocol.md).
//
// A request is {"id": n, "op": "...", ...}; the answer is {"id": n, "v": value}, or
// {"id": n, "ax": code} for an accessibility failure, or {"id": n, "error": "text"}. An
// accessibility request to a hung application gets no answer at all (the caller's timeout
// decides). `handle` is safe to call from many threads at once; each call takes the lock for
// its whole duration, so requests are applied one at a time in arrival order.
//
// Client processes (the helper) may register an event sink: clicks of the person on their
// panels are sent to it as {"event": "click", "panel": p, "control": c}. When a process's
// last connection ends (`client_gone`), its panels leave the desktop.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/json.h"
#include "sim/model.h"
#include "sim/scene.h"

namespace sim {

struct Answer;

// Who sent a request: the process and which of its connections.
struct Caller {
    pid_t pid = 0;
    std::uint64_t connection = 0;
};

using EventSink = std::function<void(const std::string& line)>;

class Desktop {
  public:
    explicit Desktop(Model model);
    ~Desktop();

    // Loads `scene` with bundles under `root` (which must exist). Copies of generated
    // elements are made when first looked up.
    static common::Result<std::unique_ptr<Desktop>> from_scene(
        const std::string& scene, const std::string& root, RootFolder folder = RootFolder::given);
    // The built-in default scene.
    static common::Result<std::unique_ptr<Desktop>> from_default_scene(
        const std::string& root, RootFolder folder = RootFolder::given);

    // One request line; the answer line, or nothing when the callee does not answer.
    std::optional<std::string> handle_line(std::string_view line, const Caller& caller);
    std::optional<Json> handle(const Json& request, const Caller& caller);

    void add_event_sink(const Caller& caller, EventSink sink);
    void client_gone(const Caller& caller);

    // Runs `reader` with the model under the lock, every element made.
    template <typename F>
    auto read(F&& reader) const {
        std::lock_guard lock(mutex_);
        model_.make_unmade();
        return reader(static_cast<const Model&>(model_));
    }

    // Marks a connection as open for `pid`, so that `client_gone` knows when the last one
    // of a process ends.
    void client_connected(const Caller& caller);

  private:
    // The engine's answer to a request, under the lock.
    Answer answer(const Json& request, const Caller& caller);

    struct Impl;
    mutable std::mutex mutex_;
    Model model_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
