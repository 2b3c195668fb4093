#include "net/frame_writer.h"

#include <libwebsockets.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace net {

namespace {

// libwebsockets writes its framing into the LWS_PRE bytes before the payload.
long write_with_room(lws* wsi, std::string_view bytes, int protocol) {
    std::vector<unsigned char> buffer(LWS_PRE + bytes.size());
    std::memcpy(buffer.data() + LWS_PRE, bytes.data(), bytes.size());
    int written = lws_write(wsi, buffer.data() + LWS_PRE, bytes.size(),
                            static_cast<lws_write_protocol>(protocol));
    if (written < static_cast<int>(bytes.size())) return -1;
    return static_cast<long>(bytes.size());
}

}  // namespace

bool write_head(lws* wsi, const OutFrame& head) {
    std::size_t room = 1024 + head.content_type.size();
    for (const Header& header : head.headers) room += header.name.size() + header.value.size() + 8;
    std::vector<unsigned char> buffer(LWS_PRE + room);
    unsigned char* start = buffer.data() + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buffer.data() + buffer.size() - 1;
    lws_filepos_t length = head.content_length ? static_cast<lws_filepos_t>(*head.content_length)
                                               : LWS_ILLEGAL_HTTP_CONTENT_LEN;
    if (lws_add_http_common_headers(wsi, static_cast<unsigned>(head.status),
                                    head.content_type.c_str(), length, &p, end) != 0) {
        return false;
    }
    for (const Header& header : head.headers) {
        std::string name = header.name + ":";
        if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name.c_str()),
                                        reinterpret_cast<const unsigned char*>(header.value.data()),
                                        static_cast<int>(header.value.size()), &p, end) != 0) {
            return false;
        }
    }
    return lws_finalize_write_http_header(wsi, start, &p, end) == 0;
}

long write_body_piece(lws* wsi, const OutFrame& frame, std::size_t sent) {
    std::size_t size = std::min(kPieceSize, frame.data.size() - sent);
    bool last = sent + size == frame.data.size();
    int protocol =
        last && frame.kind == OutFrame::Kind::end ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP;
    return write_with_room(wsi, std::string_view(frame.data).substr(sent, size), protocol);
}

long write_message_piece(lws* wsi, const OutFrame& frame, std::size_t sent) {
    std::size_t size = std::min(kPieceSize, frame.data.size() - sent);
    bool last = sent + size == frame.data.size();
    int protocol = frame.kind == OutFrame::Kind::binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
    if (sent > 0) protocol = LWS_WRITE_CONTINUATION;
    if (!last) protocol |= LWS_WRITE_NO_FIN;
    return write_with_room(wsi, std::string_view(frame.data).substr(sent, size), protocol);
}

}  // namespace net
