// Capturing one window of one running application as the agent's current state.
//
// `get_state` chooses the window (by id, else the focused, main or first listed window),
// walks its accessibility tree into numbered elements and tree text, adds a screenshot when
// asked, stores the result under the session and application and returns it as the state
// object the agent reads. Only a missing Accessibility permission and a window that cannot
// be found are errors; everything else that cannot be read leaves a member empty or a
// screenshot warning. Each accessibility call waits at most 3 seconds for the application.
// Runs on the request thread, one capture at a time.
#pragma once

#include <cstdint>
#include <optional>

#include "common/error.h"
#include "common/json_fwd.h"
#include "computer/mac/screenshot.h"
#include "computer/mac/state_store.h"
#include "computer/mac/walk.h"

namespace computer::mac {

inline constexpr std::uint64_t kDefaultMaxElements = 1500;

struct GetStateRequest {
    // The window to capture instead of the focused one.
    std::optional<std::uint32_t> window;
    bool screenshot = true;
    // Clamped to 50 ... 5000 here.
    std::uint64_t max_elements = kDefaultMaxElements;
};

// Where a capture's platform work goes; the defaults are the system's.
struct CaptureSetup {
    AttributeSource* attributes = nullptr;  // null: the accessibility interface
    ScreenshotSetup screenshot = ScreenshotSetup::system();
};

common::Result<common::Json> get_state(StateStore& store, const TargetContext& context,
                                       const GetStateRequest& request,
                                       const CaptureSetup& setup = {});

}  // namespace computer::mac
