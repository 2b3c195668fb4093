// The key-combination parser on any UTF-8 text (key strings arrive as JSON strings, so
// they always are UTF-8). Properties: a parse never fails without saying why and never
// succeeds with no combination; the same text parses the same way twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/utf8.h"
#include "computer/keys/parse.h"
#include "support/check.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view keys(reinterpret_cast<const char*>(data), size);
    if (!common::is_valid_utf8(keys)) return 0;
    auto combos = computer::keys::parse(keys);
    if (combos) {
        check(!combos->empty(), "a parse gives combinations", keys);
    } else {
        check(!combos.error().render().empty(), "a refusal says why", keys);
    }
    auto again = computer::keys::parse(keys);
    check(again.has_value() == combos.has_value(), "parsing is repeatable", keys);
    if (again) check(*again == *combos, "parsing is repeatable", keys);
    (void)computer::keys::key_char(keys);
    return 0;
}
