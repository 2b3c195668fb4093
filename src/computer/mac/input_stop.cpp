#include "computer/mac/input_stop.h"

namespace computer::mac {

namespace {

constexpr std::string_view kBeforeCount = "; ";

// "{sent} of {total} {noun}{s} {was|were} {done}".
std::string count_sentence(std::size_t sent, std::size_t total, std::string_view noun,
                           std::string_view done) {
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

common::Error input_stopped(std::string_view sent) {
    return common::Error(std::string(kStoppedForTheTurn) + std::string(kBeforeCount) +
                         std::string(sent));
}

std::optional<std::string> sent_before_stop(const common::Error& error) {
    const std::string& message = error.message();
    const std::size_t prefix = kStoppedForTheTurn.size() + kBeforeCount.size();
    if (!error.causes().empty() || message.size() <= prefix ||
        !message.starts_with(kStoppedForTheTurn) ||
        std::string_view(message).substr(kStoppedForTheTurn.size(), kBeforeCount.size()) !=
            kBeforeCount) {
        return std::nullopt;
    }
    return message.substr(prefix);
}

}  // namespace computer::mac
