/*
 * Passes what the request thread reports on to the main thread's panels and ties each update to a
 * generation, so that only the newest one's countdown may hide the panel. The end of a countdown
 * queues its hide to the main thread, whereas a Stop press hides the panel directly.
 */
#include "computer/ui/overlay.h"

#include "computer/ffi/appkit.h"
#include "computer/ui/activity_label.h"
#include "computer/ui/overlay_text.h"
#include "computer/ui/panel_screen.h"

namespace computer::ui {

namespace {

OverlaySetup completed(OverlaySetup setup) {
    if (!setup.clock) setup.clock = &common::real_clock();
    if (!setup.main_async) setup.main_async = ffi::main_queue_async;
    if (!setup.main_sync) setup.main_sync = ffi::main_queue_sync;
    if (!setup.chinese) setup.chinese = [] { return is_chinese(); };
    return setup;
}

}  // namespace

Overlay::Overlay(OverlayScreen& screen, StopRegistry& stops, OverlaySetup setup)
    : screen_(screen), stops_(stops), setup_(completed(std::move(setup))) {
    // Made in the body, after `setup_` has been completed, because it takes its clock and delay
    // from there.
    countdown_ = std::make_unique<HideCountdown>(*setup_.clock, setup_.hide_delay, [this] {
        setup_.main_async([this] { screen_.hide_panel(); });
    });
    stops_.set_hide_hook([this] { stop_pressed(); });
}

Overlay::~Overlay() {
    // The hook captures this object, so it is removed first. Resetting the countdown then joins
    // its timer, after which no further hide can be queued from there.
    stops_.set_hide_hook({});
    countdown_.reset();
}

void Overlay::busy(std::string_view operator_name, std::string_view app_name, std::string session,
                   std::optional<std::string> turn, const std::optional<std::string>& label) {
    stops_.set_current_activity(std::move(session), std::move(turn));
    // Taken before the text is queued, so an older countdown that expires from here on finds
    // itself outdated.
    const std::uint64_t generation = countdown_->advance();
    std::string text = overlay_text(operator_name, app_name, label, setup_.chinese());
    // The block owns its text, as it may run after this call has returned.
    setup_.main_async([this, text = std::move(text)] { screen_.show_panel(text); });
    countdown_->start(generation);
}

void Overlay::show_highlight(const ffi::Rect& target) {
    // Capturing by reference works because the call waits for the block.
    setup_.main_sync([&] { screen_.show_highlight(target); });
}

void Overlay::hide_highlight() {
    setup_.main_async([this] { screen_.hide_highlight(); });
}

void Overlay::stop_pressed() {
    countdown_->advance();
    screen_.hide_panel();
}

Overlay& overlay() {
    // Never destroyed: its countdown's timer and queued blocks may still refer to it at exit.
    static PanelScreen* screen = new PanelScreen;
    static Overlay* instance = new Overlay(*screen, stop_registry());
    return *instance;
}

}  // namespace computer::ui
