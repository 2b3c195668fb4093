/*
 * Builds the sentences that say how much input went out before a Stop, and reads them back from an
 * error. input_stopped and sent_before_stop both go through with_what_was_sent, so the prefix one
 * writes is exactly the prefix the other strips.
 */
#include "computer/mac/input_stop.h"

namespace computer::mac {

namespace {

constexpr std::string_view kBeforeCount = "; ";

// "{sent} of {total} {noun}{s} {was|were} {done}".
std::string count_sentence(std::size_t sent, std::size_t total, std::string_view noun,
                           std::string_view done) {
    // For 1 of 3 keys this gives "1 of 3 keys was pressed".
    std::string out = std::to_string(sent) + " of " + std::to_string(total) + " ";
    out += noun;
    if (total != 1) out += "s";
    out += sent == 1 ? " was " : " were ";
    out += done;
    return out;
}

}  // namespace

std::string characters_typed(std::size_t sent, std::size_t total) {
    return count_sentence(sent, total, "character", "typed");
}

std::string keys_pressed(std::size_t sent, std::size_t total) {
    return count_sentence(sent, total, "key", "pressed");
}

std::string with_what_was_sent(std::string_view reason, std::string_view sent) {
    std::string out(reason);
    out += kBeforeCount;
    out += sent;
    return out;
}

common::Error input_stopped(std::string_view sent) {
    return common::Error(with_what_was_sent(kStoppedForTheTurn, sent));
}

std::optional<std::string> sent_before_stop(const common::Error& error) {
    const std::string prefix = with_what_was_sent(kStoppedForTheTurn, "");
    const std::string& message = error.message();
    // An error with causes, another prefix or nothing after the prefix gives none, so a bare
    // refusal is not mistaken for a count.
    if (!error.causes().empty() || message.size() <= prefix.size() || !message.starts_with(prefix))
        return std::nullopt;
    return message.substr(prefix.size());
}

}  // namespace computer::mac
