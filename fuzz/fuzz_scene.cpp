// The scene reader on any bytes: a scene is refused with a message that names the place,
// or read whole; in neither case may it write outside the desktop's root (the bundle writer
// is replaced by a check of every path, support/bundle_writer_stand_in.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/scene.h"
#include "support/bundle_writer_stand_in.h"
#include "support/check.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto model = sim::load_scene_text(text, "fuzzed scene", std::string(fuzz_support::kSceneRoot));
    if (!model) {
        const std::string message = model.error().render();
        check(message.starts_with("fuzzed scene"), "a refusal names the scene", message);
    }
    return 0;
}
