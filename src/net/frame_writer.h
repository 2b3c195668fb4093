// Writes the frames of a connection's outbox through libwebsockets, one piece per writable
// callback, as it asks: at most `kPieceSize` bytes of a body or a message at a time, so one
// large answer never holds the service thread or a whole copy in libwebsockets' buffers.
#pragma once

#include <cstddef>

#include "net/outbox.h"

struct lws;

namespace net {

inline constexpr std::size_t kPieceSize = 64 * 1024;

// The status line and headers of `head`. False when the connection failed.
bool write_head(lws* wsi, const OutFrame& head);

// The next piece of an HTTP `data` or `end` frame from byte `sent`; the last piece of `end`
// finishes the answer. Returns the bytes written, or -1 when the connection failed.
long write_body_piece(lws* wsi, const OutFrame& frame, std::size_t sent);

// The next piece of a WebSocket message from byte `sent`, as a fragment when it does not fit
// in one. Returns the bytes written, or -1 when the connection failed.
long write_message_piece(lws* wsi, const OutFrame& frame, std::size_t sent);

}  // namespace net
