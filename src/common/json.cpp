/*
 * Reads JSON text into values or into indexes of text spans, and writes values back as compact
 * JSON. A single Reader walks the text by recursive descent; its null-output mode checks the same
 * grammar without building anything, and the index modes record spans on top of that. The public
 * read functions create one Reader per document and turn its stored error into the unexpected
 * result. On the write side, the put functions send pieces through an Output cursor, whose
 * destructor trims the string to its real length. Both sides share the scan for string bytes that
 * need attention.
 */
#include "common/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/utf8.h"

namespace common {

std::string JsonSyntaxError::render() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

constexpr int kMaxDepth = 128;  // the 128th opening bracket is refused

// Bytes that end a run of plain string content.
constexpr std::array<bool, 256> kStringStop = [] {
    // Bytes from 0x80 up stay false, so multi-byte UTF-8 text passes through the scan as plain
    // content; so does 0x7F.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

// Sixteen bytes as one value, held in the target's vector registers where it has them (SSE2,
// NEON) and in plain words elsewhere.
using Bytes16 [[gnu::vector_size(16)]] = unsigned char;

// Offset of the first byte in `text` from `from` on that needs attention inside a string
// (a quote, a backslash or a control character), or `text.size()`. Scans 32 bytes at a
// time: string content, a picture's Base64 text above all, is the bulk of every request and
// response.
std::size_t find_string_stop(std::string_view text, std::size_t from) {
    // Most strings (keys, identifiers) are short: look at the first bytes one by one.
    const std::size_t head_end = std::min(text.size(), from + 16);
    // A `from` equal to the text size is fine: the loops are skipped and the size comes back,
    // which callers read as "nothing found".
    std::size_t i = from;
    for (; i < head_end; ++i) {
        if (kStringStop[static_cast<unsigned char>(text[i])]) return i;
    }
    // The bound keeps both 16-byte loads inside the text. With fewer than 32 bytes left, the byte
    // loop at the end takes over.
    while (i + 32 <= text.size()) {
        Bytes16 low, high;
        // memcpy makes the load legal at an unaligned address; it becomes a plain vector load.
        __builtin_memcpy(&low, text.data() + i, 16);
        __builtin_memcpy(&high, text.data() + i + 16, 16);
        // Each comparison yields a byte of all ones where it holds and zero elsewhere. Combining
        // both halves leaves a non-zero mask if one of the 32 bytes is a stop. The bytes are
        // unsigned, so those from 0x80 up don't count as below 0x20.
        const auto stops = (low < 0x20) | (low == '"') | (low == '\\') | (high < 0x20) |
                           (high == '"') | (high == '\\');
        std::uint64_t words[2];
        __builtin_memcpy(words, &stops, sizeof words);
        if (words[0] | words[1]) break;  // the loop below finds which byte
        i += 32;
    }
    while (i < text.size() && !kStringStop[static_cast<unsigned char>(text[i])]) ++i;
    return i;
}

// Entry n is 10^n, so `estimate` can index it directly with an exponent magnitude. It ends at 308
// because 1e309 no longer fits a double.
constexpr double kPow10[] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
    1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,
    1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,
    1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,
    1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,  1e64,
    1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,
    1e78,  1e79,  1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,
    1e91,  1e92,  1e93,  1e94,  1e95,  1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103,
    1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116,
    1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129,
    1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142,
    1e143, 1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168,
    1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179, 1e180, 1e181,
    1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191, 1e192, 1e193, 1e194,
    1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220,
    1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233,
    1e234, 1e235, 1e236, 1e237, 1e238, 1e239, 1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246,
    1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259,
    1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272,
    1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285,
    1e286, 1e287, 1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298,
    1e299, 1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Tells whether value * 10 + digit would pass the 64-bit maximum, without computing it. The
// maximum is 18446744073709551615, so 1844674407370955161 may still take the digit 5 but not 6.
bool u64_would_overflow(std::uint64_t value, unsigned digit) {
    return value > kU64Max / 10 || (value == kU64Max / 10 && digit > kU64Max % 10);
}

// Where the content of a string goes when only its validity counts: a large string read
// without building a value is never copied.
struct DiscardedText {
    void append(std::string_view) {}
    void push_back(char) {}
};
// This overload pair lets `read_escape` be one template: the same checks run on an escape whether
// its character is kept or dropped.
void append_scalar(DiscardedText&, std::uint32_t) {}
void append_scalar(std::string& out, std::uint32_t scalar) {
    append_utf8(out, scalar);
}

// Gives 0 to 15, or -1 for a byte that is no hex digit; `read_hex4` turns the -1 into an error.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A recursive-descent reader. Errors are raised at one of two positions, as the protocol's
// callers expect: `error` reports the column of the last byte consumed, `peek_error` the
// column of the byte about to be read (capped at the end of the text).
class Reader {
  public:
    // The text is held as a view and not copied, so the caller's bytes must stay alive while the
    // Reader works, and as long as spans cut from them are used.
    Reader(std::string_view text, bool check_utf8) : text_(text), check_utf8_(check_utf8) {}

    std::expected<Json, JsonSyntaxError> read_document() {
        Json value;
        if (!read_value(&value, 0)) return std::unexpected(std::move(error_));
        // The value reader stops right after the value, so what follows must be white space up to
        // the end: `1 2` is refused here.
        if (skip_whitespace()) {
            peek_error("trailing characters");
            return std::unexpected(std::move(error_));
        }
        return value;
    }

    std::expected<JsonObjectIndex, JsonSyntaxError> index_document() {
        JsonObjectIndex index;
        index.members.reserve(8);
        bool ok;
        // The outermost object is opened here and not through `read_value`, because only this call
        // hands the index on; nested objects are merely checked. Depth 1 is what `read_value`
        // would have passed, so the nesting limit falls in the same place. Other documents, empty
        // text included, go to `read_value`, which checks them or reports the error, and the index
        // stays without members.
        if (skip_whitespace() && peek_byte() == '{') {
            index.is_object = true;
            ++pos_;
            ok = read_object(nullptr, 1, &index);
        } else {
            ok = read_value(nullptr, 0);
        }
        if (!ok) return std::unexpected(std::move(error_));
        if (skip_whitespace()) {
            peek_error("trailing characters");
            return std::unexpected(std::move(error_));
        }
        return index;
    }

    std::expected<JsonTextTree, JsonSyntaxError> index_tree_document() {
        JsonTextTree tree;
        tree.nodes.reserve(16);
        // While this pointer is set, arrays and objects send their items through `read_node`,
        // which appends them to the vector. It points into the local `tree`, so it is cleared
        // before that is returned.
        tree_ = &tree.nodes;
        const bool ok = read_node(0, {});
        tree_ = nullptr;
        if (!ok) return std::unexpected(std::move(error_));
        if (skip_whitespace()) {
            peek_error("trailing characters");
            return std::unexpected(std::move(error_));
        }
        return tree;
    }

    std::expected<JsonArrayIndex, JsonSyntaxError> index_array_document() {
        JsonArrayIndex index;
        bool ok;
        // Same arrangement as in `index_document`: the outer bracket is consumed here so that
        // top-level items are recorded, while arrays nested in them are just checked.
        if (skip_whitespace() && peek_byte() == '[') {
            index.is_array = true;
            ++pos_;
            ok = read_array(nullptr, 1, &index.items);
        } else {
            ok = read_value(nullptr, 0);
        }
        if (!ok) return std::unexpected(std::move(error_));
        if (skip_whitespace()) {
            peek_error("trailing characters");
            return std::unexpected(std::move(error_));
        }
        return index;
    }

  private:
    // Every reading function returns false once `error_` is set. A null `out` validates the
    // text without building a value.
    bool at_end() const { return pos_ >= text_.size(); }
    // Must not be called at the end of the text; callers test `at_end` or `skip_whitespace` first.
    unsigned char peek_byte() const { return static_cast<unsigned char>(text_[pos_]); }
    // The next byte, or 0 at the end (0 never starts or continues a valid token).
    unsigned char peek_or_null() const { return at_end() ? 0 : peek_byte(); }

    bool error_at(std::size_t index, const char* message) {
        error_.message = message;
        error_.line = 1;
        error_.column = 0;
        for (std::size_t i = 0; i < index; ++i) {
            if (text_[i] == '\n') {
                ++error_.line;
                error_.column = 0;
            } else {
                ++error_.column;
            }
        }
        return false;
    }
    bool error(const char* message) { return error_at(pos_, message); }
    bool peek_error(const char* message) {
        return error_at(std::min(text_.size(), pos_ + 1), message);
    }

    // Skips JSON white space; true when a byte follows.
    bool skip_whitespace() {
        while (!at_end()) {
            unsigned char c = peek_byte();
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return true;
            ++pos_;
        }
        return false;
    }

    // `depth` is the number of brackets open around this value. On success `pos_` stands directly
    // after the value, with no white space taken, and the span-recording callers rely on that for
    // exact ends. On failure `out` may hold a partly built value, which `read_document` drops.
    bool read_value(Json* out, int depth) {
        if (!skip_whitespace()) return peek_error("EOF while parsing a value");
        switch (peek_byte()) {
            case 'n':
                ++pos_;
                if (!read_ident("ull")) return false;
                if (out) *out = nullptr;
                return true;
            case 't':
                ++pos_;
                if (!read_ident("rue")) return false;
                if (out) *out = true;
                return true;
            case 'f':
                ++pos_;
                if (!read_ident("alse")) return false;
                if (out) *out = false;
                return true;
            case '-':
                // The sign is consumed here, so `read_number` must step back one byte to include
                // it in the literal.
                ++pos_;
                return read_number(out, false);
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return read_number(out, true);
            case '"':
                ++pos_;
                // The content still has to be scanned and its escapes checked, so a sink that
                // drops the text stands in for the string.
                if (!out) {
                    DiscardedText discarded;
                    return read_string(discarded);
                }
                *out = Json::string_t();
                // Reads straight into the string held by the value, so the text isn't built
                // elsewhere and moved.
                return read_string(out->get_ref<Json::string_t&>());
            case '[':
                // The document starts at depth 0, so the 127th nested bracket arrives with depth
                // 126 and passes, and the next one arrives with 127 and fails. This bounds the
                // recursion and so the stack that a document can use.
                if (depth + 1 >= kMaxDepth) return peek_error("recursion limit exceeded");
                ++pos_;
                return read_array(out, depth + 1);
            case '{':
                if (depth + 1 >= kMaxDepth) return peek_error("recursion limit exceeded");
                ++pos_;
                return read_object(out, depth + 1);
            default:
                return peek_error("expected value");
        }
    }

    // Checks one value and records it, then what it holds, in `tree_`.
    bool read_node(int depth, std::string key) {
        // Nodes lie in document order, a container directly before its contents. The node is
        // remembered by index because reading the contents may grow the vector and move its
        // elements; a reference is taken only once that is done.
        const std::size_t node = tree_->size();
        tree_->push_back({{}, std::move(key), 1});
        // Makes the recorded text begin at the value's first byte. The result can be ignored,
        // since `read_value` reports the end of the text itself.
        skip_whitespace();
        const std::size_t start = pos_;
        if (!read_value(nullptr, depth)) return false;
        JsonTextTree::Node& read = (*tree_)[node];
        read.text = text_.substr(start, pos_ - start);
        // The size counts the node and all that was appended below it. `[1,[2]]` gives four nodes
        // with sizes 4, 1, 2 and 1, so adding a node's size to its position skips its whole
        // subtree.
        read.size = tree_->size() - node;
        return true;
    }

    // Matches what follows the first letter of null, true or false. The byte is consumed before it
    // is compared, so the error column is that of the mismatching byte.
    bool read_ident(std::string_view rest) {
        for (char expected : rest) {
            if (at_end()) return error("EOF while parsing a value");
            char next = text_[pos_++];
            if (next != expected) return error("expected ident");
        }
        return true;
    }

    // With `index` set (the top level of `index_json_array`), records the span of each
    // item's text instead of building values.
    bool read_array(Json* out, int depth, std::vector<std::string_view>* index = nullptr) {
        // Entered with the opening bracket consumed and `depth` already counting it. Items go to
        // one of four places: a built array, the span index, the node tree, or nowhere when the
        // text is only being checked.
        Json::array_t* items = nullptr;
        if (out) {
            *out = Json::array();
            items = &out->get_ref<Json::array_t&>();
        }
        bool first = true;
        for (;;) {
            if (!skip_whitespace()) return peek_error("EOF while parsing a list");
            unsigned char c = peek_byte();
            if (c == ']') {
                ++pos_;
                return true;
            }
            // From the second round on, a comma must come before the item. A bracket found
            // directly after that comma gets its own message, so `[1,]` fails with "trailing
            // comma", while `[]` has already returned above.
            if (!first) {
                if (c != ',') return peek_error("expected `,` or `]`");
                ++pos_;
                if (!skip_whitespace()) return peek_error("EOF while parsing a value");
                if (peek_byte() == ']') return peek_error("trailing comma");
            }
            first = false;
            if (index) {
                // White space has been skipped on both ways to this point, so the span is exact:
                // `[ 1 , "a" ]` records `1` and `"a"`.
                std::size_t item_start = pos_;
                if (!read_value(nullptr, depth)) return false;
                index->push_back(text_.substr(item_start, pos_ - item_start));
                continue;
            }
            if (tree_) {
                if (!read_node(depth, {})) return false;
                continue;
            }
            Json* item = nullptr;
            // Adds a null item first and fills it in place. The pointer stays good while the item
            // is read, because this array grows again only in the next round.
            if (items) item = &items->emplace_back();
            if (!read_value(item, depth)) return false;
        }
    }

    // With `index` set (the top level of `index_json_object`), records each member's key and
    // the span of its value text instead of building values.
    bool read_object(Json* out, int depth, JsonObjectIndex* index = nullptr) {
        // The object counterpart of `read_array`, with the same four destinations and the same
        // rule that the opening brace is already consumed.
        Json::object_t* members = nullptr;
        if (out) {
            *out = Json::object();
            members = &out->get_ref<Json::object_t&>();
        }
        bool first = true;
        std::string key;
        for (;;) {
            if (!skip_whitespace()) return peek_error("EOF while parsing an object");
            unsigned char c = peek_byte();
            if (c == '}') {
                ++pos_;
                return true;
            }
            if (!first) {
                if (c != ',') return peek_error("expected `,` or `}`");
                ++pos_;
                if (!skip_whitespace()) return peek_error("EOF while parsing a value");
                // Reads the byte after the comma into `c`, so the two checks below serve the first
                // member and later ones alike. A closing brace can reach them only after a comma.
                c = peek_byte();
            }
            first = false;
            if (c == '}') return peek_error("trailing comma");
            if (c != '"') return peek_error("key must be a string");
            ++pos_;
            // The string is reused from round to round and may have been moved from, so it must be
            // emptied before new text is appended.
            key.clear();
            // Keys are stored decoded: a key written with escapes matches a lookup for the plain
            // characters.
            if (!read_string(key)) return false;
            if (!skip_whitespace()) return peek_error("EOF while parsing an object");
            if (peek_byte() != ':') return peek_error("expected `:`");
            ++pos_;
            if (index) {
                skip_whitespace();
                std::size_t value_start = pos_;
                if (!read_value(nullptr, depth)) return false;
                // A repeated key is recorded again and not merged; `find` settles which one
                // counts.
                index->members.emplace_back(key, text_.substr(value_start, pos_ - value_start));
                continue;
            }
            if (tree_) {
                // The key moves into the node, while the node's text covers just the value.
                if (!read_node(depth, std::move(key))) return false;
                continue;
            }
            // The value is completed before it is inserted, so a repeated key replaces the earlier
            // value as a whole. When just checking, the reader gets null and this stays an unused
            // null value.
            Json value;
            if (!read_value(members ? &value : nullptr, depth)) return false;
            // Keys usually arrive in order; hinting at the end makes that case cheap.
            if (members)
                members->insert_or_assign(members->end(), std::move(key), std::move(value));
        }
    }

    // Reads string content after the opening quote, through the closing quote, into a
    // std::string or a DiscardedText.
    template <typename Text>
    bool read_string(Text& out) {
        // `start` marks the first plain byte not yet appended. For `ab\ncd` the run `ab` is
        // appended, then the newline that the escape stands for, then `start` moves behind the
        // escape and `cd` follows at the closing quote. Text without escapes is appended in one
        // piece.
        std::size_t start = pos_;
        for (;;) {
            pos_ = find_string_stop(text_, pos_);
            if (pos_ >= text_.size()) return error("EOF while parsing a string");
            unsigned char c = peek_byte();
            if (c == '"') {
                if (!append_checked(out, start, pos_)) return false;
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!append_checked(out, start, pos_)) return false;
                ++pos_;
                if (!read_escape(out)) return false;
                start = pos_;
                continue;
            }
            // Counting the control character as consumed puts its own column into the error. The
            // pending run isn't checked on this way out, so this error is reported even if the run
            // holds invalid UTF-8.
            ++pos_;
            return error("control character (\\u0000-\\u001F) found while parsing a string");
        }
    }

    template <typename Text>
    bool append_checked(Text& out, std::size_t from, std::size_t to) {
        // Runs can be checked one at a time, because the quote or backslash that ends one is ASCII
        // and can't lie inside a valid multi-byte sequence; a sequence cut off there is invalid
        // anyway. Checking string content is enough for the whole document, as the grammar accepts
        // no byte above 0x7F outside strings.
        std::string_view run = text_.substr(from, to - from);
        if (check_utf8_) {
            std::size_t bad = first_invalid_utf8(run);
            // `bad` is an offset within the run, so `from` makes it a position in the text, and
            // the added 1 gives the column of the bad byte itself.
            if (bad != run.size()) return error_at(from + bad + 1, "invalid unicode code point");
        }
        out.append(run);
        return true;
    }

    bool next_or_eof(unsigned char& c) {
        if (at_end()) return error("EOF while parsing a string");
        c = static_cast<unsigned char>(text_[pos_++]);
        return true;
    }

    bool read_hex4(std::uint32_t& value) {
        // With fewer than four bytes left the escape can't be complete, whatever those bytes are.
        // Moving to the end makes the error point at the last byte of the text.
        if (pos_ + 4 > text_.size()) {
            pos_ = text_.size();
            return error("EOF while parsing a string");
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hex_value(static_cast<unsigned char>(text_[pos_]));
            // Steps forward before the test so that the error column is that of the bad digit.
            ++pos_;
            if (digit < 0) return error("invalid escape");
            // Each digit shifts the earlier ones up by four bits: 0, 0, e, 9 gives 0xE9.
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    template <typename Text>
    bool read_escape(Text& out) {
        // Entered just after the backslash. The single-letter escapes return directly; the `u`
        // form continues below the switch, where one or two groups of four hex digits make a
        // character.
        unsigned char c = 0;
        if (!next_or_eof(c)) return false;
        switch (c) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return error("invalid escape");
        }
        std::uint32_t first = 0;
        if (!read_hex4(first)) return false;
        // Values from 0xDC00 to 0xDFFF are second halves of a surrogate pair and can't come first.
        if (first >= 0xDC00 && first <= 0xDFFF)
            return error("lone leading surrogate in hex escape");
        // Outside the surrogate range the four digits are the character itself. What remains after
        // this is a first half, which must be followed at once by another `u` escape holding the
        // second half.
        if (first < 0xD800 || first > 0xDBFF) {
            append_scalar(out, first);
            return true;
        }
        if (!next_or_eof(c)) return false;
        if (c != '\\') return error("unexpected end of hex escape");
        if (!next_or_eof(c)) return false;
        if (c != 'u') return error("unexpected end of hex escape");
        std::uint32_t second = 0;
        if (!read_hex4(second)) return false;
        if (second < 0xDC00 || second > 0xDFFF)
            return error("lone leading surrogate in hex escape");
        // Each half carries ten bits. For D83D and DE00 these are 0x3D and 0x200, which join to
        // 0xF600, and adding 0x10000 gives 0x1F600. The largest pair gives 0x10FFFF, the last code
        // point there is.
        append_scalar(out, (((first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000);
        return true;
    }

    // Numbers follow one state machine so that errors land where callers expect them; the
    // significand and exponent it tracks decide "number out of range", while the value of a
    // float comes from a correctly rounded conversion of the text.
    bool read_number(Json* out, bool positive) {
        // `start` must cover the minus sign, since `finish_float` converts the literal from there.
        // For a positive number the first digit hasn't been consumed yet; for a negative one
        // `pos_` is already past the sign.
        std::size_t start = positive ? pos_ : pos_ - 1;
        if (at_end()) return error("EOF while parsing a value");
        unsigned char first = text_[pos_++];
        std::uint64_t significand = 0;
        if (first == '0') {
            unsigned char next = peek_or_null();
            // A leading zero may not be followed by another digit, so `01` is refused, while `0`,
            // `0.5` and `0e1` go on.
            if (next >= '0' && next <= '9') return peek_error("invalid number");
        } else if (first >= '1' && first <= '9') {
            significand = first - '0';
            for (;;) {
                unsigned char c = peek_or_null();
                if (c < '0' || c > '9') break;
                unsigned digit = c - '0';
                if (u64_would_overflow(significand, digit)) {
                    // The digit that doesn't fit is left unread, and `read_long_integer` counts
                    // it. So 18446744073709551616 goes on with the significand 1844674407370955161
                    // and becomes a float.
                    return read_long_integer(out, start, positive, significand);
                }
                ++pos_;
                significand = significand * 10 + digit;
            }
        } else {
            return error("invalid number");
        }
        unsigned char c = peek_or_null();
        if (c == '.') return read_decimal(out, start, positive, significand, 0);
        if (c == 'e' || c == 'E') return read_exponent(out, start, positive, significand, 0);
        if (positive) {
            // Non-negative integers are stored as unsigned 64-bit values, so the full range up to
            // 18446744073709551615 stays exact.
            if (out) *out = significand;
            return true;
        }
        // Negates in unsigned arithmetic, where wrapping is defined, then reads the result as
        // signed. A significand of 5 gives -5, and 9223372036854775808 gives the smallest signed
        // value. One more than that wraps to a positive number, and 0 stays 0, so both take the
        // floating-point branch.
        auto negated = static_cast<std::int64_t>(0ULL - significand);
        if (negated >= 0) {
            // -0 and magnitudes beyond the signed range become floats.
            if (out) *out = -static_cast<double>(significand);
        } else {
            if (out) *out = negated;
        }
        return true;
    }

    bool read_long_integer(Json* out, std::size_t start, bool positive, std::uint64_t significand) {
        // Counts the integer digits that no longer fit as powers of ten. Their values are lost to
        // the significand, which serves the range check; the conversion in `finish_float` reads
        // the digits from the text.
        std::int64_t exponent = 0;
        for (;;) {
            unsigned char c = peek_or_null();
            if (c >= '0' && c <= '9') {
                ++pos_;
                ++exponent;
            } else if (c == '.') {
                return read_decimal(out, start, positive, significand, exponent);
            } else if (c == 'e' || c == 'E') {
                return read_exponent(out, start, positive, significand, exponent);
            } else {
                return finish_float(out, start, positive, significand, exponent);
            }
        }
    }

    bool read_decimal(Json* out, std::size_t start, bool positive, std::uint64_t significand,
                      std::int64_t exponent) {
        ++pos_;  // the '.'
        bool overflowed = false;
        for (;;) {
            unsigned char c = peek_or_null();
            if (c < '0' || c > '9') break;
            unsigned digit = c - '0';
            // Once a digit has been dropped, the flag keeps later ones out too, even a smaller one
            // that would fit, because it would land in the wrong decimal place. Such digits are
            // still consumed as part of the literal.
            if (!overflowed && u64_would_overflow(significand, digit)) overflowed = true;
            ++pos_;
            if (!overflowed) {
                significand = significand * 10 + digit;
                // A fraction digit taken into the significand lowers the exponent by one: 3.14
                // becomes 314 with exponent -2.
                --exponent;
            }
        }
        if (exponent == 0 && !overflowed) {
            // No digit after the point (a long integer's counted digits make this nonzero).
            if (!at_end()) return peek_error("invalid number");
            return peek_error("EOF while parsing a value");
        }
        unsigned char c = peek_or_null();
        if (c == 'e' || c == 'E') return read_exponent(out, start, positive, significand, exponent);
        return finish_float(out, start, positive, significand, exponent);
    }

    bool read_exponent(Json* out, std::size_t start, bool positive, std::uint64_t significand,
                       std::int64_t starting_exponent) {
        ++pos_;  // the 'e'
        bool positive_exp = true;
        unsigned char sign = peek_or_null();
        if (sign == '+') {
            ++pos_;
        } else if (sign == '-') {
            ++pos_;
            positive_exp = false;
        }
        // At least one digit must follow the letter and its optional sign, so `1e` and `1e+` fail
        // here.
        if (at_end()) return error("EOF while parsing a value");
        unsigned char next = text_[pos_++];
        if (next < '0' || next > '9') return error("invalid number");
        std::int64_t exp = next - '0';
        constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
        for (;;) {
            unsigned char c = peek_or_null();
            if (c < '0' || c > '9') break;
            ++pos_;
            int digit = c - '0';
            // Keeps `exp` within 2147483647, so the 64-bit sums below can't overflow.
            if (exp > kI32Max / 10 || (exp == kI32Max / 10 && digit > kI32Max % 10)) {
                // An exponent past the 32-bit range: zero, or out of range upwards.
                if (significand != 0 && positive_exp) return error("number out of range");
                while (peek_or_null() >= '0' && peek_or_null() <= '9') ++pos_;
                if (out) *out = positive ? 0.0 : -0.0;
                return true;
            }
            exp = exp * 10 + digit;
        }
        // Joins the written exponent with the shift from the digits: 1.5e3 arrives as 15 with -1
        // and ends as 15 with 2.
        std::int64_t final_exp = positive_exp ? starting_exponent + exp : starting_exponent - exp;
        return finish_float(out, start, positive, significand, final_exp);
    }

    bool finish_float(Json* out, std::size_t start, bool positive, std::uint64_t significand,
                      std::int64_t exponent) {
        // Runs before the null test, so a document that is just being checked is refused for the
        // same numbers as one that is built.
        if (overflows(significand, exponent)) return error("number out of range");
        if (!out) return true;
        double value = 0.0;
        std::string_view literal = text_.substr(start, pos_ - start);
        // Converts the literal with its sign and all its digits, including those the significand
        // had to drop. from_chars ignores the locale, so the decimal point is a dot everywhere.
        auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        (void)ptr;
        if (ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; an overflow that the check above let through keeps
            // the estimate's finite value.
            value = std::abs(estimate(significand, exponent)) == 0.0
                        ? 0.0
                        : estimate(significand, exponent);
            if (!positive) value = -value;
        }
        if (out) *out = value;
        return true;
    }

    // significand * 10^exponent the way the check for "out of range" computes it.
    static double estimate(std::uint64_t significand, std::int64_t exponent) {
        // A double's powers of ten end at 1e308, so a more negative exponent is applied in steps.
        // For 1e-320, 1 is divided by 1e308 and then by 1e12. The loop ends early once the value
        // has sunk to zero, however large the exponent.
        double f = static_cast<double>(significand);
        for (;;) {
            // Negating as unsigned is defined for the smallest signed value as well.
            std::uint64_t magnitude = exponent < 0 ? 0ULL - static_cast<std::uint64_t>(exponent)
                                                   : static_cast<std::uint64_t>(exponent);
            if (magnitude <= 308) {
                if (exponent >= 0) {
                    f *= kPow10[magnitude];
                } else {
                    f /= kPow10[magnitude];
                }
                return f;
            }
            // Must come before the infinity test: `0e400` is zero and not out of range.
            if (f == 0.0) return f;
            if (exponent >= 0) return std::numeric_limits<double>::infinity();
            f /= 1e308;
            exponent += 308;
        }
    }
    static bool overflows(std::uint64_t significand, std::int64_t exponent) {
        return std::isinf(estimate(significand, exponent));
    }

    std::string_view text_;
    bool check_utf8_;
    // Position of the next byte to read. It only moves forward: the grammar is decided by looking
    // at one byte, without going back.
    std::size_t pos_ = 0;
    // Set once at most, as the first failure sends false up through all the callers.
    JsonSyntaxError error_;
    std::vector<JsonTextTree::Node>* tree_ = nullptr;  // set while `index_tree_document` runs
};

}  // namespace

std::expected<Json, JsonSyntaxError> parse_json(std::string_view text) {
    return Reader(text, false).read_document();
}

// The variant for bytes not known to be UTF-8: string content is checked while it is read. The
// other entry points pass string bytes through unchecked.
std::expected<Json, JsonSyntaxError> parse_json_bytes(std::string_view bytes) {
    return Reader(bytes, true).read_document();
}

// The recorded values are views into `text`, so the caller must keep that text alive and unchanged
// while using the index.
std::expected<JsonObjectIndex, JsonSyntaxError> index_json_object(std::string_view text) {
    return Reader(text, false).index_document();
}

std::expected<JsonArrayIndex, JsonSyntaxError> index_json_array(std::string_view text) {
    return Reader(text, false).index_array_document();
}

std::expected<JsonTextTree, JsonSyntaxError> index_json_tree(std::string_view text) {
    return Reader(text, false).index_tree_document();
}

// Lists the direct children by stepping from sibling to sibling: the first child follows the node,
// and adding a child's size jumps over its subtree. With sizes 4, 1, 2, 1 the root's children are
// nodes 1 and 2. `node` must be the element inside the tree and not a copy, because its neighbours
// in memory are read. The pointers returned refer to the tree's own nodes.
std::vector<const JsonTextTree::Node*> JsonTextTree::children(const Node& node) const {
    std::vector<const Node*> out;
    if (!node.is_array() && !node.is_object()) return out;
    const Node* end = &node + node.size;
    for (const Node* child = &node + 1; child < end; child += child->size) out.push_back(child);
    return out;
}

const JsonTextTree::Node* JsonTextTree::member(const Node& object, std::string_view key) const {
    // Duplicate keys: the last one counts, as in a parsed value.
    const Node* found = nullptr;
    if (!object.is_object()) return found;
    // Walks siblings as `children` does, so keys of nested objects aren't considered. It can't
    // stop at the first match, since a later duplicate has to win.
    const Node* end = &object + object.size;
    for (const Node* child = &object + 1; child < end; child += child->size) {
        if (child->key == key) found = child;
    }
    return found;
}

// Searching from the back makes the first hit the last duplicate. Null means that the key is
// absent, or that the document was no object.
const std::string_view* JsonObjectIndex::find(std::string_view key) const {
    // Duplicate keys: the last one counts, as in a parsed value.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == key) return &it->second;
    }
    return nullptr;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Appends to a string through a cursor: the string grows in steps and is cut back to what
// was written when the writer ends. Each small piece of a document then costs a copy,
// without the string's own bookkeeping per byte.
class Output {
  public:
    // Writing begins behind what the string already holds, so that content is kept.
    explicit Output(std::string& out) : out_(out), start_(out.size()), used_(start_) {}
    // Until this runs, the string may be longer than its real content, so it must not be read or
    // changed by others while the writer lives.
    ~Output() { out_.resize(used_); }
    // A copy would have its own cursor on the same string, and the two would overwrite and trim
    // each other's output.
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for `bytes` more bytes at the cursor; `advance` counts what was written there.
    char* room(std::size_t bytes) {
        // Growing may move the buffer, so a pointer from an earlier call is no longer usable after
        // this one.
        if (out_.size() - used_ < bytes) grow(bytes);
        return out_.data() + used_;
    }
    // `end` must lie in the buffer returned by the latest `room` call; its distance from the start
    // becomes the new cursor.
    void advance_to(char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }

    void put(char c) { *room(1) = c, ++used_; }
    void put(std::string_view text) {
        // `text` must not be part of the string being written, since `room` may move that string
        // before the copy.
        std::memcpy(room(text.size()), text.data(), text.size());
        used_ += text.size();
    }

  private:
    // Slack in proportion to what this writer has written: a long document grows in few
    // steps, while one number appended to a long text fills only a few bytes ahead.
    void grow(std::size_t bytes) {
        // Growth is at least 256 bytes and otherwise doubles what was written: after 1000 bytes, a
        // request for 10 leaves another 1000 spare.
        const std::size_t slack = std::max<std::size_t>(256, used_ - start_);
        out_.resize(used_ + bytes + slack);
    }

    std::string& out_;
    const std::size_t start_;
    std::size_t used_;
};

// Writes the escape for the string byte `c` (a quote, a backslash or a control character);
// at most 6 bytes.
char* put_escape(char* p, unsigned char c) {
    *p++ = '\\';
    switch (c) {
        case '"':
            *p++ = '"';
            break;
        case '\\':
            *p++ = '\\';
            break;
        case '\b':
            *p++ = 'b';
            break;
        case '\f':
            *p++ = 'f';
            break;
        case '\n':
            *p++ = 'n';
            break;
        case '\r':
            *p++ = 'r';
            break;
        case '\t':
            *p++ = 't';
            break;
        default:
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 0xF];
    }
    return p;
}

void put_string(Output& out, std::string_view text) {
    // Room for the text and its quotes; each escape asks for the little more it needs.
    char* p = out.room(text.size() + 2);
    *p++ = '"';
    std::size_t run = 0;
    for (std::size_t i = find_string_stop(text, 0); i < text.size();
         i = find_string_stop(text, i + 1)) {
        std::memcpy(p, text.data() + run, i - run);
        // The cursor must be moved past the run before more room is requested, because `room`
        // returns the address at the cursor and the run would be overwritten.
        out.advance_to(p + (i - run));
        // Room for the longest escape, all the text after this byte and the closing quote. For
        // `a"b` the first request is 5 bytes and this one 8, so the last copy needs no further
        // request.
        p = out.room(6 + (text.size() - i - 1) + 1);
        p = put_escape(p, static_cast<unsigned char>(text[i]));
        run = i + 1;
    }
    // Copies what follows the last escape, or the whole text if there was none. Empty text leaves
    // just the two quotes.
    std::memcpy(p, text.data() + run, text.size() - run);
    p += text.size() - run;
    *p++ = '"';
    out.advance_to(p);
}

// The longest form a finite double takes below: a sign, "0.0000" and 17 digits.
constexpr std::size_t kMaxDoubleText = 32;

// Writes a finite double in the form the header describes, from the shortest digits that
// read back as the same value.
char* put_finite_double(char* p, double value) {
    // Starts from to_chars in scientific form, which supplies the shortest digits, and then places
    // the decimal point itself. 1500 arrives as `1.5e+03` and is split into the digits 15 and the
    // exponent 3.
    char scientific[kMaxDoubleText];
    auto [end, ec] = std::to_chars(scientific, scientific + sizeof scientific, value,
                                   std::chars_format::scientific);
    (void)ec;  // always fits
    // "-d.ddde-x": the digits without the point, and the exponent.
    const char* q = scientific;
    if (*q == '-') *p++ = *q++;
    char digits[20];
    int length = 0;
    for (; *q != 'e'; ++q) {
        if (*q != '.') digits[length++] = *q;
    }
    ++q;
    const bool negative_exponent = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    int exponent = 0;
    for (; q < end; ++q) exponent = exponent * 10 + (*q - '0');
    if (negative_exponent) exponent = -exponent;
    // The decimal point stands after the first `point` digits (zero is "0" with point 1).
    const int point = (length == 1 && digits[0] == '0') ? 1 : exponent + 1;
    auto copy = [&](int from, int to) {
        std::memcpy(p, digits + from, static_cast<std::size_t>(to - from));
        p += to - from;
    };
    if (length <= point && point <= 16) {
        // Whole numbers below 1e16: 1500 has the digits 15 and point 4, so two zeros are filled in
        // and the result is `1500.0`. The `.0` makes the text read back as a float and not an
        // integer.
        copy(0, length);
        std::memset(p, '0', static_cast<std::size_t>(point - length));
        p += point - length;
        *p++ = '.';
        *p++ = '0';
    } else if (0 < point && point <= 16) {
        // The point falls among the digits: 12.5 has the digits 125 and point 2.
        copy(0, point);
        *p++ = '.';
        copy(point, length);
    } else if (-5 < point && point <= 0) {
        *p++ = '0';
        *p++ = '.';
        // Small fractions: 0.00012 has point -3, so three zeros go between `0.` and the digits 12.
        // The smallest value written this way has point -4, such as 0.00001.
        std::memset(p, '0', static_cast<std::size_t>(-point));
        p += -point;
        copy(0, length);
    } else {
        *p++ = digits[0];
        // Everything else takes an exponent, without a plus sign or padding: `1e16`, `1.5e-7`. A
        // single digit gets no decimal point.
        if (length > 1) {
            *p++ = '.';
            copy(1, length);
        }
        *p++ = 'e';
        p = std::to_chars(p, p + 8, point - 1).ptr;
    }
    return p;
}

void put_double(Output& out, double value) {
    // JSON has no form for NaN or infinity, so both are written as null and don't read back as
    // numbers.
    if (!std::isfinite(value)) {
        out.put("null");
        return;
    }
    out.advance_to(put_finite_double(out.room(kMaxDoubleText), value));
}

template <typename Integer>
void put_integer(Output& out, Integer value) {
    // The longest 64-bit integers take 20 characters, sign included, so 24 bytes are enough.
    char* p = out.room(24);
    out.advance_to(std::to_chars(p, p + 24, value).ptr);
}

void put_value(Output& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
        // Binary and discarded values have no JSON form and are written as null, which keeps the
        // surrounding array or object well formed.
        case Json::value_t::binary:
            out.put("null");
            return;
        case Json::value_t::boolean:
            out.put(*value.get_ptr<const Json::boolean_t*>() ? "true" : "false");
            return;
        case Json::value_t::number_integer:
            put_integer(out, *value.get_ptr<const Json::number_integer_t*>());
            return;
        case Json::value_t::number_unsigned:
            put_integer(out, *value.get_ptr<const Json::number_unsigned_t*>());
            return;
        case Json::value_t::number_float:
            put_double(out, *value.get_ptr<const Json::number_float_t*>());
            return;
        case Json::value_t::string:
            put_string(out, *value.get_ptr<const Json::string_t*>());
            return;
        case Json::value_t::array: {
            out.put('[');
            bool first = true;
            for (const auto& item : *value.get_ptr<const Json::array_t*>()) {
                if (!first) out.put(',');
                first = false;
                put_value(out, item);
            }
            out.put(']');
            return;
        }
        case Json::value_t::object: {
            out.put('{');
            bool first = true;
            // Members come out in the order in which the object container holds them.
            for (const auto& [key, item] : *value.get_ptr<const Json::object_t*>()) {
                if (!first) out.put(',');
                first = false;
                put_string(out, key);
                out.put(':');
                put_value(out, item);
            }
            out.put('}');
            return;
        }
    }
}

}  // namespace

// Appends `text` quoted and escaped to `out`, leaving earlier content alone. The writer's
// destructor trims the spare bytes on return, so `out` is exact again when the caller sees it.
void write_json_string(std::string& out, std::string_view text) {
    Output output(out);
    put_string(output, text);
}

void write_json_double(std::string& out, double value) {
    Output output(out);
    put_double(output, value);
}

void write_json(std::string& out, const Json& value) {
    Output output(out);
    put_value(output, value);
}

std::string to_json(const Json& value) {
    std::string out;
    // The writer inside this call is gone when it returns, so `out` has its final length before it
    // is handed back.
    write_json(out, value);
    return out;
}

}  // namespace common
