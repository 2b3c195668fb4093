#include "platform/freedesktop/atspi_cache_wire.h"

#include <cstdint>
#include <cstring>

namespace platform::linux_desktop {

namespace {

// Reads fields of a little-endian message from its bytes; offsets count from the message's
// start, which is what D-Bus aligns fields to. Any read past the end fails the reader for good.
class WireReader {
  public:
    WireReader(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {
        if (at_ > bytes_.size()) ok_ = false;
    }

    bool ok() const { return ok_; }
    std::size_t at() const { return at_; }
    std::size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }

    void align(std::size_t n) {
        const std::size_t padded = (at_ + n - 1) / n * n;
        if (!ok_ || padded > bytes_.size()) return fail();
        at_ = padded;
    }

    std::uint32_t u32() {
        align(4);
        if (left() < 4) {
            fail();
            return 0;
        }
        const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
        at_ += 4;
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
    }

    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // A string or object path: its length, its bytes and a nul.
    std::string_view text() {
        const std::uint32_t length = u32();
        if (left() <= length || bytes_[at_ + length] != '\0') {
            fail();
            return {};
        }
        std::string_view out = bytes_.substr(at_, length);
        at_ += std::size_t(length) + 1;
        return out;
    }

    // An array's length, and the offset its elements end at (elements aligned to at most 4
    // start right after the length; wider ones after padding to `alignment`).
    std::size_t array_end(std::size_t alignment) {
        const std::uint32_t length = u32();
        align(alignment);
        if (left() < length) {
            fail();
            return at_;
        }
        return at_ + length;
    }

    // Whether the elements of an array ended exactly where its length said.
    bool more_before(std::size_t end) const { return ok_ && at_ < end; }
    void expect_at(std::size_t end) {
        if (at_ != end) fail();
    }

    void fail() { ok_ = false; }

  private:
    std::string_view bytes_;
    std::size_t at_;
    bool ok_ = true;
};

struct Object {
    std::string_view bus;
    std::string_view path;
};

Object take_object(WireReader& in) {
    in.align(8);
    Object out;
    out.bus = in.text();
    out.path = in.text();
    return out;
}

WireItem take_item(WireReader& in) {
    WireItem item;
    const Object object = take_object(in);
    item.bus = object.bus;
    item.path = object.path;
    (void)take_object(in);  // the application
    const Object parent = take_object(in);
    CachedObject& out = item.object;
    out.parent = {std::string(parent.bus), std::string(parent.path)};
    out.index = in.i32();
    out.child_count = in.i32();
    const std::size_t interfaces_end = in.array_end(4);
    while (in.more_before(interfaces_end)) out.interfaces.emplace_back(in.text());
    in.expect_at(interfaces_end);
    out.name = in.text();
    out.role = in.u32();
    out.description = in.text();
    const std::size_t states_end = in.array_end(4);
    while (in.more_before(states_end)) out.states.push_back(in.u32());
    in.expect_at(states_end);
    return item;
}

// Where the body starts: after the fixed header, its fields and the padding to 8. Zero when
// the header is not that of a little-endian message whose body runs to the end of `message`.
std::size_t body_start(std::string_view message) {
    constexpr std::size_t kFixedHeader = 16;
    WireReader header(message, 4);
    const std::uint32_t body_length = header.u32();
    (void)header.u32();  // the serial
    const std::uint32_t fields_length = header.u32();
    if (!header.ok() || message[0] != 'l' || message[3] != 1) return 0;
    const std::size_t start = (kFixedHeader + std::size_t(fields_length) + 7) / 8 * 8;
    if (start > message.size() || message.size() - start != body_length) return 0;
    return start;
}

}  // namespace

std::optional<std::vector<WireItem>> read_wire_items(std::string_view message) {
    const std::size_t start = body_start(message);
    if (start == 0) return std::nullopt;
    WireReader in(message, start);
    std::vector<WireItem> items;
    const std::size_t end = in.array_end(8);
    while (in.more_before(end)) items.push_back(take_item(in));
    in.expect_at(end);
    if (!in.ok() || in.left() != 0) return std::nullopt;
    return items;
}

}  // namespace platform::linux_desktop
