// The live view's one page: plain HTML and JavaScript, served as it is written here. It
// shows the screen pushed over /screen and the log pushed over /log (filtered by kind), and
// sends the person's input on the picture and the side panel's verbs to POST /person.
// "{{WIDTH}}" and "{{HEIGHT}}" stand for the primary screen's size in points.
#pragma once

#include <string_view>

namespace sim {

std::string_view view_page();

}  // namespace sim
