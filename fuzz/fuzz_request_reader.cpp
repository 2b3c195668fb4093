// The request reader: standard input split into lines, each line read as a request and
// answered, for every line that needs no desktop (bad requests, blank lines, unknown
// operations). The first byte sets how the rest arrives: in reads of 1 to 255 bytes, or
// (0) all at once, so lines and UTF-8 sequences fall across reads.
//
// Properties: the lines are exactly the stream split at "\n" (a "\r" before it dropped, up
// to the first line that is not UTF-8); the reader and the member index agree on every line
// and its error; values written and read again come back the same; every answer is one
// compact JSON object with "ok" false that echoes the request's "id".
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/utf8.h"
#include "computer/helper.h"
#include "computer/request.h"
#include "support/check.h"

namespace {

using common::Json;
using fuzz_support::check;

// The lines a plain reading of the stream gives.
std::vector<std::string> plain_lines(std::string_view stream) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t newline = stream.find('\n');
        if (newline == std::string_view::npos) break;
        std::string_view line = stream.substr(0, newline);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!common::is_valid_utf8(line)) return lines;
        lines.emplace_back(line);
        stream.remove_prefix(newline + 1);
    }
    if (!stream.empty() && common::is_valid_utf8(stream)) lines.emplace_back(stream);
    return lines;
}

// The reader's lines, the stream sent over a packet socket so that each read takes one
// piece of `step` bytes (or all of it). The pieces go from a thread of their own, since a
// socket holds only so many; the reads see the same pieces whenever they arrive. The reader
// may stop early (at bytes that are not UTF-8): closing its end then ends the sending.
std::vector<std::string> reader_lines(std::string_view stream, std::size_t step) {
    int pair[2];
    check(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) == 0, "socketpair");
    const int sink = pair[0], source = pair[1];
    std::thread sender([&] {
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t length =
                step == 0 ? stream.size() : std::min(step, stream.size() - at);
            if (::send(source, stream.data() + at, length, MSG_NOSIGNAL) !=
                static_cast<ssize_t>(length)) {
                break;
            }
            at += length;
        }
        ::shutdown(source, SHUT_WR);
    });
    computer::helper::LineQueue queue;
    computer::helper::read_lines(sink, queue);
    ::close(sink);
    sender.join();
    ::close(source);
    std::vector<std::string> lines;
    std::string_view line;
    while (queue.pop(line, std::nullopt, common::real_clock()) ==
           computer::helper::LineQueue::Wait::line) {
        lines.emplace_back(line);
    }
    return lines;
}

bool needs_the_desktop(const computer::Request& request) {
    const std::string op = request.string_member("op").value_or("");
    return op == "tool" || op == "list_apps" || op == "resolve" || op == "permissions";
}

void check_reading(std::string_view line) {
    auto value = common::parse_json(line);
    auto index = common::index_json_object(line);
    check(value.has_value() == index.has_value(), "the reader and the index agree", line);
    if (!value) {
        check(value.error().render() == index.error().render(), "the same error", line);
        return;
    }
    const std::string written = common::to_json(*value);
    auto again = common::parse_json(written);
    check(again && common::to_json(*again) == written, "written values read back", written);
    check(index->is_object == value->is_object(), "the index sees the object", line);
    for (const auto& [key, text] : index->members) {
        auto member = common::parse_json(text);
        check(member.has_value(), "member texts parse", text);
        if (index->find(key) == &text) {
            check(common::to_json(*member) == common::to_json(value->at(key)),
                  "the last member is the value's", key);
        }
    }
}

void check_answer(computer::DispatcherContext& context, std::string_view line) {
    auto request = computer::Request::parse(line);
    if (request && needs_the_desktop(*request)) return;
    auto answer = computer::helper::answer_line(context, line);
    check(answer.has_value() == !common::trim(line).empty(), "blank lines only go unanswered",
          line);
    if (!answer) return;
    check(answer->bad_request == !request.has_value(), "bad requests are the unparsable lines",
          line);
    check(answer->line.find('\n') == std::string::npos, "an answer is one line", answer->line);
    auto parsed = common::parse_json(answer->line);
    check(parsed && parsed->is_object(), "an answer is a JSON object", answer->line);
    check(common::to_json(*parsed) == answer->line, "answers are compact with sorted keys",
          answer->line);
    check(parsed->value("ok", true) == false, "these answers fail", answer->line);
    const Json id = request ? request->id() : Json(nullptr);
    check(common::to_json(parsed->value("id", Json())) == common::to_json(id), "the id comes back",
          answer->line);
    const std::string error = parsed->value("error", "");
    check(error.starts_with("bad request: ") == answer->bad_request, "bad requests say so", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> lines = reader_lines(stream, step);
    check(lines == plain_lines(stream), "the reader's lines are the stream's lines");
    computer::DispatcherContext context;
    for (const std::string& line : lines) {
        check_reading(line);
        check_answer(context, line);
    }
    return 0;
}
