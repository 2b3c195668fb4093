#include "mcp/http_token.h"

#include <fmt/format.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "config/private_file.h"

namespace mcp {

namespace {

bool is_token(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string read_token(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

common::Result<std::string> random_hex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    std::size_t filled = 0;
    while (filled < bytes) {
        ssize_t got = ::getrandom(buffer.data() + filled, bytes - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            return common::fail(common::Error::with_errno("cannot get random bytes", errno));
        filled += static_cast<std::size_t>(got);
    }
    std::string text;
    for (unsigned char byte : buffer) text += fmt::format("{:02x}", byte);
    return text;
}

common::Result<BearerToken> load_or_create_token(const std::filesystem::path& home, bool renew) {
    const std::filesystem::path file = home / kTokenFileName;
    if (!renew) {
        std::string kept = read_token(file);
        if (is_token(kept)) return BearerToken{kept, false};
    }
    std::error_code ignored;  // a missing parent shows in mkdir's error below
    if (home.has_parent_path()) std::filesystem::create_directories(home.parent_path(), ignored);
    if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) {
        return common::fail(common::Error::with_errno(
            fmt::format("cannot make the configuration home {}", home.string()), errno));
    }
    BearerToken token{TRY(random_hex(32)), true};
    auto written = config::write_private(file, token.value + "\n");
    if (!written) {
        return common::fail(written.error().context(fmt::format("cannot write {}", file.string())));
    }
    return token;
}

}  // namespace mcp
