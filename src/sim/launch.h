// Making and ending the model's running applications and windows from their scene
// descriptions, and the window server's stacking and activation rules.
//
// The make functions check the description as they go and fail with the faulty place
// ("windows[0].elements[2].role: expected a string"), leaving the model unchanged on
// failure. Callers hold the desktop's lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "sim/model.h"

namespace sim {

// A point to go back to when a change of the model fails part way, without copying the
// model: what launching an app or opening a window makes (elements from `next_element` on,
// windows not yet in the stacking order) is removed again by `undo`, and the id counters are
// put back. Changes to existing apps are the caller's to put back.
class ModelSavepoint {
  public:
    explicit ModelSavepoint(Model& model);
    // An app made since, which `undo` ends too.
    void added_app(pid_t pid) { added_app_ = pid; }
    void undo();
    ElementId first_element() const { return first_element_; }

  private:
    Model& model_;
    ElementId first_element_;
    WindowId next_window_;
    pid_t next_pid_;
    std::vector<WindowId> stacking_;
    std::optional<pid_t> added_app_;
};

// Starts the application of `definition` (a new pid unless `pid` is given): its windows,
// menu bar and focus as described. Does not activate it.
// `where` names the definition in messages ("apps[2]").
common::Result<pid_t> launch_app(Model& model, const AppDefinition& definition,
                                 std::optional<pid_t> pid = std::nullopt,
                                 const std::string& where = "");

// Starts an installed application later on, as `open` or a behaviour does: `launch_app`,
// with its windows off screen (and out of AXWindows) for the scene's "launch_delay".
common::Result<pid_t> start_app(Model& model, const AppDefinition& definition);

// Opens a window of the running application `pid` in front of its other windows and makes
// it the focused and main window unless the description says otherwise.
common::Result<WindowId> open_window(Model& model, pid_t pid, const Json& source,
                                     const std::string& where);

// Whether `source` makes a window of `pid`: it is opened and taken away again, leaving the
// model as it was.
common::Status check_window(Model& model, pid_t pid, const Json& source, const std::string& where);

// Closes a window: it and its elements are gone (their reads answer "invalid element").
void close_window(Model& model, WindowId id);

// Ends a running application: its windows and elements are gone.
void terminate_app(Model& model, pid_t pid);

// Makes `pid` the frontmost application and brings its windows to the front.
void activate_app(Model& model, pid_t pid);

// Brings one window to the front of its layer.
void raise_window(Model& model, WindowId id);

// Keeps higher layers in front of lower ones, otherwise keeping the order.
void restack(Model& model);

// The element of `pid` with the scene key `key`, or 0.
ElementId find_key(const Model& model, pid_t pid, std::string_view key);

}  // namespace sim
