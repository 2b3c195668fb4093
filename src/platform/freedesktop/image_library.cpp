// The Linux desktop's image library is the project's own and always makes thumbnails.
#include "platform/portable/image_library.h"

namespace platform::portable {

bool thumbnails_available() {
    return true;
}

}  // namespace platform::portable
