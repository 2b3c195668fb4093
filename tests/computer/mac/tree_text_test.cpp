/*
 * Pins the text shown for interface elements, and the two sanitisers beneath it, to exact expected
 * strings. For whole lines, a table row of Attributes goes through element(), which fills an
 * ElementInfo and derives its label, and element_line() then renders it at a given depth and
 * number. Role names and the one-line and multi-line sanitisers are also called directly, with
 * tables that sit on and around their length limits. The tests share no state, and the table loops
 * trace their row so that a failure names its case.
 */
#include "computer/mac/tree_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/utf8.h"
#include "support/text_vectors.h"

namespace computer::mac {
namespace {

using std::nullopt;
using Text = std::optional<std::string>;

// The defaults let a table row name only the attributes it is about. An absent text and an empty
// one are different inputs: a text field with an empty value shows its placeholder, while one with
// no value does not.
struct Attributes {
    std::string role = {};
    Text subrole = {};
    Text title = {};
    Text description = {};
    Text value = {};
    Text placeholder = {};
    bool enabled = true;
    bool focused = false;
    bool selected = false;
};

ElementInfo element(const Attributes& a) {
    ElementInfo info;
    info.role = a.role;
    info.subrole = a.subrole;
    info.title = a.title;
    info.description = a.description;
    info.value = a.value;
    info.placeholder = a.placeholder;
    info.enabled = a.enabled;
    info.focused = a.focused;
    info.selected = a.selected;
    // The label is derived from the fields already in `info`, so this has to stay after the
    // assignments; a text set later would play no part in it.
    derive_label(info);
    return info;
}

// `times` counts pieces, not bytes: 199 times "é" is 199 scalars but 398 bytes, which is how the
// limit tests tell the two apart.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

// Checks each line alone and then the tree built from all of them, so both element_line() and
// append_element_line() are held to the same strings.
TEST(TreeText, ReportWindowLineForLine) {
    struct Row {
        std::size_t indent;
        Attributes attributes;
        std::string line;
    };
    // The number in each expected line is the row's position, so a row put in the middle renumbers
    // all those after it. Static text shows its value where others show a label, and its title is
    // dropped. A button with both title and description keeps the second as desc. The secure field
    // is given a value precisely to show that none of it is printed.
    const Row rows[] = {
        {0, {.role = "AXWindow", .title = "Report"}, "window \"Report\" [1]"},
        {1, {.role = "AXToolbar"}, "toolbar [2]"},
        {2, {.role = "AXButton", .description = "Share"}, "button \"Share\" [3]"},
        {2,
         {.role = "AXButton", .title = "Undo", .enabled = false},
         "button \"Undo\" disabled [4]"},
        {1,
         {.role = "AXTextField",
          .subrole = "AXSearchField",
          .value = "",
          .placeholder = "Search",
          .focused = true},
         "searchfield value=\"\" placeholder=\"Search\" focused [5]"},
        {1, {.role = "AXCheckBox", .title = "Bold", .value = "1"}, "checkbox \"Bold\" checked [6]"},
        {1,
         {.role = "AXStaticText", .title = "ignored", .value = "Total: 5"},
         "statictext \"Total: 5\" [7]"},
        {1,
         {.role = "AXPopUpButton", .title = "Font", .value = "Helvetica"},
         "popupbutton \"Font\" value=\"Helvetica\" [8]"},
        {1,
         {.role = "AXButton", .title = "OK", .description = "Confirm"},
         "button \"OK\" desc=\"Confirm\" [9]"},
        {1,
         {.role = "AXTextField", .subrole = "AXSecureTextField", .value = "hunter2"},
         "securetextfield [10]"},
        {1,
         {.role = "AXTextArea", .value = "Dear Ann,\r\n\r\n\r\nThanks  "},
         "textarea value=\"Dear Ann,\\n\\nThanks\" [11]"},
        {1, {.role = "AXRow", .selected = true}, "row selected [12]"},
    };
    std::string tree;
    std::string expected;
    std::uint64_t n = 0;
    for (const auto& row : rows) {
        ++n;
        SCOPED_TRACE(row.line);
        const ElementInfo info = element(row.attributes);
        // Each level of depth is two spaces, so the buttons at depth 2 start after four, and the
        // line feed belongs to the line itself.
        const std::string line = std::string(2 * row.indent, ' ') + row.line + "\n";
        EXPECT_EQ(element_line(info, row.indent, n), line);
        // `tree` is not cleared between rows: the call must add to what is there, which the
        // comparison after the loop proves.
        append_element_line(tree, info, row.indent, n);
        expected += line;
    }
    EXPECT_EQ(tree, expected);
}

TEST(TreeText, ValueRulesInTheirOrder) {
    struct Case {
        const char* what;
        Attributes attributes;
        std::string line;
    };
    // Secure fields are decided first: a checkbox with that subrole and value "1" shows neither a
    // value nor "checked". An empty value is printed for text fields, text areas and combo boxes
    // but not for a slider. A value is left out when it equals the label, compared before
    // trimming, so "Font " is still shown beside "Font". A missing role leaves an empty name,
    // hence the leading space.
    const Case cases[] = {
        {"checkbox off", {.role = "AXCheckBox", .title = "B", .value = "0"}, "checkbox \"B\" [1]"},
        {"checkbox value other than 1", {.role = "AXCheckBox", .value = "1.0"}, "checkbox [1]"},
        {"radio on", {.role = "AXRadioButton", .value = "1"}, "radiobutton checked [1]"},
        {"tab radio",
         {.role = "AXRadioButton", .subrole = "AXTabButton", .title = "General", .value = "1"},
         "tabbutton \"General\" checked [1]"},
        {"secure checkbox never checked",
         {.role = "AXCheckBox", .subrole = "AXSecureTextField", .value = "1"},
         "securetextfield [1]"},
        {"secure empty shows placeholder",
         {.role = "AXTextField",
          .subrole = "AXSecureTextField",
          .value = "",
          .placeholder = "Password"},
         "securetextfield placeholder=\"Password\" [1]"},
        {"secure filled hides placeholder",
         {.role = "AXTextField",
          .subrole = "AXSecureTextField",
          .value = "x",
          .placeholder = "Password"},
         "securetextfield [1]"},
        {"no value, no placeholder",
         {.role = "AXTextField", .placeholder = "Search"},
         "textfield [1]"},
        {"static text, empty value", {.role = "AXStaticText", .value = ""}, "statictext \"\" [1]"},
        {"static text with title and description: no desc",
         {.role = "AXStaticText", .title = "T", .description = "D", .value = "v"},
         "statictext \"v\" [1]"},
        {"value equal to label",
         {.role = "AXPopUpButton", .title = "Font", .value = "Font"},
         "popupbutton \"Font\" [1]"},
        {"value differs only by spaces",
         {.role = "AXPopUpButton", .title = "Font", .value = "Font "},
         "popupbutton \"Font\" value=\"Font\" [1]"},
        {"empty combo box", {.role = "AXComboBox", .value = ""}, "combobox value=\"\" [1]"},
        {"empty text area", {.role = "AXTextArea", .value = ""}, "textarea value=\"\" [1]"},
        {"empty slider value", {.role = "AXSlider", .value = ""}, "slider [1]"},
        {"number value", {.role = "AXSlider", .value = "0.25"}, "slider value=\"0.25\" [1]"},
        {"placeholder needs an empty value",
         {.role = "AXTextField", .value = "typed", .placeholder = "Search"},
         "textfield value=\"typed\" [1]"},
        {"description equal to title",
         {.role = "AXButton", .title = "OK", .description = "OK"},
         "button \"OK\" [1]"},
        {"all flags",
         {.role = "AXRow", .enabled = false, .focused = true, .selected = true},
         "row disabled focused selected [1]"},
        {"missing role", {.title = "Foo"}, " \"Foo\" [1]"},
        {"text field value with newline",
         {.role = "AXTextField", .value = "a\nb"},
         "textfield value=\"a\\nb\" [1]"},
        {"text area value keeps its lines",
         {.role = "AXTextArea", .value = "\n\n  a \n \n\t\nb\n\n"},
         "textarea value=\"  a\\n\\nb\" [1]"},
        {"only blank text area lines",
         {.role = "AXTextArea", .value = " \n \r\n "},
         "textarea value=\"\" [1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Depth 0 and number 1 for each case, so the expected lines differ only in what the rule
        // changes.
        EXPECT_EQ(element_line(element(c.attributes), 0, 1), c.line + "\n");
    }
}

TEST(TreeText, RoleNames) {
    struct Case {
        std::string role;
        Text subrole;
        std::string name;
    };
    // Some subroles take the place of the role, such as AXCloseButton, while AXStandardWindow
    // leaves "window" in place. Otherwise the prefix goes and ASCII letters are lowered, so a bare
    // "AX" leaves nothing and "MyRole", which has no prefix, is only lowered.
    const Case cases[] = {
        {"AXButton", nullopt, "button"},
        {"AXStaticText", nullopt, "statictext"},
        {"AXPopUpButton", nullopt, "popupbutton"},
        {"AXTextField", "AXSearchField", "searchfield"},
        {"AXButton", "AXCloseButton", "closebutton"},
        {"AXButton", "AXZoomButton", "zoombutton"},
        {"AXButton", "AXMinimizeButton", "minimizebutton"},
        {"AXButton", "AXFullScreenButton", "fullscreenbutton"},
        {"AXRadioButton", "AXTabButton", "tabbutton"},
        {"AXTextField", "AXSecureTextField", "securetextfield"},
        {"AXWindow", "AXStandardWindow", "window"},
        {"AXButton", "axclosebutton", "button"},  // subroles compare exactly
        {"", nullopt, ""},
        {"axButton", nullopt, "axbutton"},  // only a capital "AX" is dropped
        {"AX", nullopt, ""},
        {"AXÄrger", nullopt, "Ärger"},  // non-ASCII letters keep their case
        {"MyRole", nullopt, "myrole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(role_name(c.role, c.subrole), c.name);
    }
}

TEST(OneLineText, Forms) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The steps show in their results. In "  a\r\nb  " the carriage return goes, the line feed
    // becomes a backslash and an n, and the outer spaces are trimmed. "Title\n" keeps its break
    // because that is written out before trimming. Backslashes, inner tabs and control characters
    // pass as they are, so the text cannot be turned back into its source exactly.
    const Case cases[] = {
        {"Say \"hi\"", "Say \\\"hi\\\""},
        {"Title\n", "Title\\n"},
        {"  a\r\nb  ", "a\\nb"},
        {"back\\slash\ttab", "back\\slash\ttab"},
        {"\xE2\x80\x83 spaced \xC2\xA0", "spaced"},
        {"\r\r", ""},
        {"\xCC\x81", "\xCC\x81"},      // a lone combining mark passes
        {"x\xFFy", "x\xEF\xBF\xBDy"},  // broken bytes are replaced
        {"\x01\x1b[31m", "\x01\x1b[31m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(one_line_text(c.text), c.shown);
    }
}

// Texts without line breaks or quotes come out exactly trimmed.
TEST(OneLineText, TrimsLikeTheReferenceVectors) {
    for (const auto& row : test_support::load_text_vectors("trim.tsv")) {
        // These characters are rewritten or dropped, so a plain trim would not predict the result.
        // Rows added to the vectors must also stay within 200 characters once trimmed, or the cut
        // would show.
        if (row.input.find_first_of("\r\n\"") != std::string::npos) continue;
        SCOPED_TRACE("line " + std::to_string(row.line));
        EXPECT_EQ(one_line_text(row.input), row.expected);
    }
}

TEST(OneLineText, LimitOf200Characters) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    // One short of the limit, so adding one or two more characters lands exactly on 200 and 201.
    const std::string e199 = repeat("é", 199);
    // The limit counts scalars: 200 emoji take 800 bytes and stay whole. The ellipsis comes on
    // top, so a cut text shows 201 characters before quotes are escaped. With a line feed after
    // 199 letters, its backslash is the 200th character and the n is lost, which leaves a lone
    // backslash before the ellipsis.
    const Case cases[] = {
        {"199 two-byte", e199, e199},
        {"200 two-byte", e199 + "é", e199 + "é"},
        {"201 two-byte", e199 + "éé", fmt::format("{}é…", e199)},
        {"250 ascii", repeat("a", 250), fmt::format("{}…", repeat("a", 200))},
        {"200 emoji", repeat("😀", 200), repeat("😀", 200)},
        {"201 emoji", repeat("😀", 201), fmt::format("{}…", repeat("😀", 200))},
        // Quotes are escaped after counting: 200 quotes print as 400 bytes, uncut.
        {"200 quotes", repeat("\"", 200), repeat("\\\"", 200)},
        {"quote at the cut", repeat("a", 199) + "\"b", fmt::format("{}\\\"…", repeat("a", 199))},
        {"quote after the cut", repeat("a", 200) + "\"", fmt::format("{}…", repeat("a", 200))},
        // A line feed becomes two characters before counting.
        {"line feed at the cut", repeat("a", 199) + "\nb", fmt::format("{}\\…", repeat("a", 199))},
        // Trimming comes first, so surrounding spaces never count.
        {"padded 200", "   " + repeat("x", 200) + "\t ", repeat("x", 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(one_line_text(c.text), c.shown);
    }
}

TEST(MultiLineText, LimitOf400CharactersCountedAfterEscaping) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const std::string c399 = repeat("ü", 399);
    // Needs at least 260 bytes of input, already escaped, since the tail is counted back from the
    // end.
    const auto cut = [](std::string_view escaped) {
        std::string s(escaped);
        // First 120 and last 260 scalars, computed here by position for ASCII inputs.
        return s.substr(0, 120) + " … " + s.substr(s.size() - 260);
    };
    // At 401 characters this is the shortest text that gets cut. The digits reveal a cut that is
    // off by one, which a repeated letter would hide: the head ends in 9 at index 119 and the tail
    // starts with 1 at index 141.
    const std::string ascii401 = repeat("0123456789", 40) + "Z";
    // Cuts may split an escape, and these cases pin where. With "a" and 200 quotes, the head is
    // the "a", 59 whole pairs and one backslash, 120 in all, and the tail is exactly 130 pairs. In
    // the tail case the text is 561 long once escaped, so the last 260 begin at the quote and its
    // backslash is dropped.
    const Case cases[] = {
        {"399 two-byte", c399, c399},
        {"400 two-byte", c399 + "ü", c399 + "ü"},
        {"401 two-byte", c399 + "üx", fmt::format("{} … {}x", repeat("ü", 120), repeat("ü", 259))},
        {"401 ascii", ascii401, cut(ascii401)},
        // 200 quotes escape to 400 characters: kept whole.
        {"200 quotes", repeat("\"", 200), repeat("\\\"", 200)},
        // "a" and 200 quotes escape to 401: the head ends between a backslash and its quote.
        {"quote split at the head", "a" + repeat("\"", 200),
         fmt::format("a{}\\ … {}", repeat("\\\"", 59), repeat("\\\"", 130))},
        {"escape split at the head", repeat("a", 119) + "\n" + repeat("b", 300),
         fmt::format("{}\\ … {}", repeat("a", 119), repeat("b", 260))},
        {"escape split at the tail", repeat("a", 300) + "\"" + repeat("b", 259),
         fmt::format("{} … \"{}", repeat("a", 120), repeat("b", 259))},
        {"500 characters", repeat("x", 500), cut(repeat("x", 500))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = multi_line_text(c.text);
        EXPECT_EQ(shown, c.shown);
        // Holds for both outcomes: an uncut text has at most 400 scalars, and a cut one always has
        // 383.
        EXPECT_LE(common::scalar_count(shown), 400u);
    }
    // 120 from the head, 260 from the tail, and three for the ellipsis with a space on either
    // side.
    EXPECT_EQ(common::scalar_count(multi_line_text(repeat("x", 500))), 383u);
}

TEST(MultiLineText, LineRules) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Blank lines at the start and end vanish, and a run of them between two lines shrinks to one,
    // even when they hold spaces or tabs. White space is stripped only from the end of a line, so
    // "  indented" keeps its indent and U+2028 goes before a line feed but stays between letters.
    const Case cases[] = {
        {"a\r\nb", "a\\nb"},
        {"a\rb", "ab"},  // a lone carriage return is dropped, not a break
        {"a\n\n\n\nb", "a\\n\\nb"},
        {"a\n \t \nb", "a\\n\\nb"},
        {"\n\n  indented\t \n", "  indented"},
        {"say \"x\"\nnow", "say \\\"x\\\"\\nnow"},
        {"a\xE2\x80\xA8\nb", "a\\nb"},  // U+2028 is white space, not a break
        {"a\xE2\x80\xA8"
         "b",
         "a\xE2\x80\xA8"
         "b"},  // inside a line it stays
        {"", ""},
        {"x\xC3", "x\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(multi_line_text(c.text), c.shown);
    }
}

// The input is 65,536 pieces of 14 bytes, about 900 KB, yet both results are as short as for any
// other text over the limits.
TEST(TreeText, HugeTextsStayBounded) {
    const std::string big = repeat("line \"one\"\r\n\r\n", 1 << 16);
    EXPECT_EQ(common::scalar_count(multi_line_text(big)), 383u);

    // The first 200 characters of the flattened text, quotes escaped afterwards.
    std::string head = repeat("line \"one\"\\n\\n", 15).substr(0, 200);
    std::string expected;
    // One flattened piece is 14 characters, so 15 of them give 210, enough to take 200 from; 14
    // would give only 196. Those 200 hold 14 whole pieces and the word "line", so 28 quotes gain a
    // backslash and the expected text is 228 characters before the ellipsis.
    for (char c : head) {
        if (c == '"') expected += '\\';
        expected += c;
    }
    EXPECT_EQ(one_line_text(big), expected + "…");
}

}  // namespace
}  // namespace computer::mac
