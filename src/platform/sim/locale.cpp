// FIXME(desktop client): answer from the simulated desktop's language setting once the
// client lands; until then the system reports English only.
#include "computer/ffi/locale.h"

namespace computer::ffi {

std::vector<std::string> preferred_languages() {
    return {"en-US"};
}

}  // namespace computer::ffi
