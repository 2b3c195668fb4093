// UTF-8 checking of a text from either end, only as far as a reader goes.
//
// The sanitisers read the start of an attribute text and its end, and of a huge text never
// the middle. `Utf8Ends` checks the text in chunks that always end at a byte that can start
// a scalar, so each checked stretch holds whole sequences, and a text is valid exactly when
// all its stretches are: a reader that has checked a byte may decode the scalar there with
// the unchecked helpers of common/utf8.h. When a check fails the whole text is not UTF-8
// and the reader starts again on a repaired copy. A plain value; one reader at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace computer::mac {

class Utf8Ends {
  public:
    // `known_valid`: the caller has already checked (or repaired) the whole text.
    explicit Utf8Ends(std::string_view text, bool known_valid = false)
        : text_(text),
          front_(known_valid ? text.size() : 0),
          back_(known_valid ? 0 : text.size()) {}

    std::string_view text() const { return text_; }

    // Makes sure the scalar that starts at `offset` has been checked; false when the text
    // is not UTF-8. REQUIRES: `offset < text().size()`.
    bool check_from_front(std::size_t offset) {
        return offset < front_ || offset >= back_ || extend_front(offset);
    }
    // Makes sure the scalar that ends at `end` (exclusive) has been checked; false when the
    // text is not UTF-8. REQUIRES: `0 < end <= text().size()`.
    bool check_from_back(std::size_t end) {
        return end > back_ || end <= front_ || extend_back(end - 1);
    }

  private:
    bool extend_front(std::size_t offset);
    bool extend_back(std::size_t offset);

    std::string_view text_;
    std::size_t front_;  // [0, front_) is checked and ends where a scalar may start
    std::size_t back_;   // [back_, size) is checked and starts where a scalar may start
};

// True for the bytes that continue a multi-byte sequence (10xxxxxx).
inline bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace computer::mac
