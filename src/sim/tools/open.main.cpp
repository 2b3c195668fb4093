// open -b BUNDLE_ID | open URL: the stand-in for the system's `open` on the simulated desktop.
//
// With -b it launches the application of that bundle identifier in the desktop, or brings it
// to the front when it already runs; an identifier the desktop does not know fails with a
// message on standard error and status 1. A URL (such as a System Settings link) is handed
// to the desktop, which records in its event log which page was opened.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/tools/open_arguments.h"
#include "sim/tools/tool_desktop.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    common::Result<sim::tools::OpenRequest> request = sim::tools::parse_open_arguments(arguments);
    if (!request) {
        std::fprintf(stderr, "open: %s\nusage: open -b BUNDLE_ID | open URL\n",
                     request.error().render().c_str());
        return 1;
    }
    if (auto ready = sim::tools::require_desktop(); !ready) {
        return fail("open: " + ready.error().render());
    }
    sim::tools::note_tool_ran("open", arguments);

    if (request->kind == sim::tools::OpenRequest::Kind::url) {
        auto opened =
            sim::tools::desktop_call(common::Json{{"op", "open.url"}, {"url", request->target}});
        if (!opened) return fail("open: " + opened.error().text);
        return 0;
    }
    auto launched =
        sim::tools::desktop_call(common::Json{{"op", "launch"}, {"bundle_id", request->target}});
    if (!launched && launched.error().refused) {
        return fail("Unable to find application with bundle identifier " + request->target + ".");
    }
    if (!launched) return fail("open: " + launched.error().text);
    return 0;
}
