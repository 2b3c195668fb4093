// The tree text's sanitisers on any bytes, against the plain rendering of their rules, from
// a buffer exactly the text's size; the appending forms add exactly that to what a line
// already holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "computer/mac/tree_text.h"
#include "computer/mac/tree_text_multi_line.h"
#include "computer/mac/tree_text_one_line.h"
#include "computer/mac/tree_text_plain.h"
#include "support/check.h"

using fuzz_support::check;
namespace mac = computer::mac;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string one_line = mac::one_line_text(text);
    check(one_line == mac::plain_rules::plain_one_line_text(text),
          "one-line text follows its rules", one_line);
    const std::string multi_line = mac::multi_line_text(text);
    check(multi_line == mac::plain_rules::plain_multi_line_text(text),
          "text-area value follows its rules", multi_line);

    const std::string head = "  [3] text \"";
    std::string line = head;
    mac::append_one_line_text(line, text);
    check(line == head + one_line, "appending one-line text adds only it");
    line = head;
    mac::append_multi_line_text(line, text);
    check(line == head + multi_line, "appending a text-area value adds only it");
    return 0;
}
