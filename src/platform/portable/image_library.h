// What the shared image library asks of the platform it runs on. Each platform folder
// implements it. Private to src/platform.
#pragma once

namespace platform::portable {

// Whether the image library makes thumbnails now; when it does not, thumbnail creation finds
// nothing and the helper falls back to the system's image tool. Safe on any thread.
bool thumbnails_available();

}  // namespace platform::portable
