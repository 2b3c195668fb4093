// State identifiers as the MCP server hands them out.
//
// Every helper process numbers its states "s1", "s2", ... from its start, so after a restart
// an old identifier could name a state of the new process by accident. The server therefore
// tags each identifier it hands out with the tag of the child that issued it ("s3.5f0c9e21"),
// and removes the tag only when a call reaches that same child. An identifier with any other
// tag, or none, reaches the helper unchanged; since the helper's own identifiers never hold
// a ".", such an identifier can never match a current state, and the helper treats it as
// stale. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace mcp {

// A fresh tag for a new child: 8 lowercase hexadecimal digits from a random source, so that
// children of this server and of earlier servers get different tags.
std::string new_child_tag();

// "{id}.{tag}"
std::string tagged_state_id(std::string_view helper_id, std::string_view tag);

// The identifier to send to the child tagged `tag`.
std::string helper_state_id(std::string_view handed_out, std::string_view tag);

}  // namespace mcp
