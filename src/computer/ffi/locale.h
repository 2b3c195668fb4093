// The person's preferred languages, most preferred first, as the system reports them now
// (BCP 47 tags such as "zh-Hans-CN" or "en-US"). Read afresh on every call; may be empty.
#pragma once

#include <string>
#include <vector>

namespace computer::ffi {

std::vector<std::string> preferred_languages();

}  // namespace computer::ffi
