#include "computer/mac/tree_text_utf8_ends.h"

#include <algorithm>

#include "common/utf8.h"

namespace computer::mac {

namespace {

// Large enough that the few hundred characters a sanitiser keeps take one or two checks,
// small enough that a huge text is barely touched.
constexpr std::size_t kChunk = 2048;

}  // namespace

bool Utf8Ends::extend_front(std::size_t offset) {
    std::size_t end = std::min(text_.size(), std::max(offset + 1, front_ + kChunk));
    while (end < text_.size() && is_continuation_byte(text_[end])) ++end;
    if (!common::is_valid_utf8(text_.substr(front_, end - front_))) return false;
    front_ = end;
    return true;
}

bool Utf8Ends::extend_back(std::size_t offset) {
    std::size_t begin = std::min(offset, back_ > kChunk ? back_ - kChunk : 0);
    while (begin > 0 && is_continuation_byte(text_[begin])) --begin;
    if (!common::is_valid_utf8(text_.substr(begin, back_ - begin))) return false;
    back_ = begin;
    return true;
}

}  // namespace computer::mac
