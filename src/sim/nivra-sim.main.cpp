// nivra-sim [--socket PATH] VERB [ARGS...]: act as the person at the simulated desktop, or
// look at it. The socket is --socket, else KOV_SIM_SOCKET. See docs/control-verbs.md.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "sim/base64.h"
#include "sim/client/call.h"

namespace {

using common::Json;

int usage() {
    std::fputs(
        "usage: nivra-sim [--socket PATH] VERB [ARGS...]\n"
        "verbs: apps | windows | panels | installed | log [SINCE] | screenshot FILE | click X Y "
        "[right]\n"
        "       | type TEXT | move X Y | front BUNDLE_ID | cover X Y W H | hang PID SECONDS\n"
        "       | quit PID | relaunch PID | hide PID | minimise WINDOW | close WINDOW\n"
        "       | idle SECONDS | typing SECONDS [EVERY_MS]\n"
        "       | front_after BUNDLE_ID N events|seconds\n"
        "       | permission accessibility|screen_recording on|off\n"
        "       | language TAG... | thumbnails on|off | pointer | pasteboard [TEXT]\n"
        "       | calls [reset] | call JSON\n",
        stderr);
    return 2;
}

std::optional<double> number(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

std::optional<std::int64_t> integer(const std::string& text) {
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

// The request for a verb line; nothing when the arguments do not fit.
std::optional<Json> request_for(const std::string& verb, const std::vector<std::string>& a) {
    auto numbers = [&](std::initializer_list<const char*> names) -> std::optional<Json> {
        if (a.size() < names.size()) return std::nullopt;
        Json r = {{"op", verb}};
        std::size_t i = 0;
        for (const char* name : names) {
            auto v = number(a[i++]);
            if (!v) return std::nullopt;
            r[name] = *v;
        }
        return r;
    };
    if (verb == "apps" || verb == "windows" || verb == "panels" || verb == "installed" ||
        verb == "pointer")
        return a.empty() ? std::optional<Json>(Json{{"op", verb}}) : std::nullopt;
    if (verb == "log") {
        Json r = {{"op", "log"}};
        if (a.size() > 1) return std::nullopt;
        if (a.size() == 1) {
            auto since = integer(a[0]);
            if (!since) return std::nullopt;
            r["since"] = *since;
        }
        return r;
    }
    if (verb == "screenshot")
        return a.size() == 1 ? std::optional<Json>(Json{{"op", "screenshot"}}) : std::nullopt;
    if (verb == "click") {
        if (a.size() != 2 && a.size() != 3) return std::nullopt;
        auto r = numbers({"x", "y"});
        if (r && a.size() == 3) (*r)["button"] = a[2];
        return r;
    }
    if (verb == "move") return a.size() == 2 ? numbers({"x", "y"}) : std::nullopt;
    if (verb == "cover") return a.size() == 4 ? numbers({"x", "y", "w", "h"}) : std::nullopt;
    if (verb == "type") {
        if (a.empty()) return std::nullopt;
        std::string text;
        for (std::size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        return Json{{"op", "type"}, {"text", text}};
    }
    if (verb == "front")
        return a.size() == 1 ? std::optional<Json>(Json{{"op", "front"}, {"bundle_id", a[0]}})
                             : std::nullopt;
    if (verb == "hang") {
        if (a.size() != 2) return std::nullopt;
        auto pid = integer(a[0]);
        auto seconds = number(a[1]);
        if (!pid || !seconds) return std::nullopt;
        return Json{{"op", "hang"}, {"pid", *pid}, {"seconds", *seconds}};
    }
    if (verb == "quit" || verb == "relaunch" || verb == "hide") {
        if (a.size() != 1) return std::nullopt;
        auto pid = integer(a[0]);
        if (!pid) return std::nullopt;
        return Json{{"op", verb}, {"pid", *pid}};
    }
    if (verb == "minimise" || verb == "close") {
        if (a.size() != 1) return std::nullopt;
        auto window = integer(a[0]);
        if (!window) return std::nullopt;
        return Json{{"op", verb}, {"window", *window}};
    }
    if (verb == "idle") {
        if (a.size() != 1) return std::nullopt;
        auto seconds = number(a[0]);
        if (!seconds) return std::nullopt;
        return Json{{"op", "idle"}, {"seconds", *seconds}};
    }
    if (verb == "typing") {
        if (a.size() != 1 && a.size() != 2) return std::nullopt;
        auto r = numbers({"seconds"});
        if (r && a.size() == 2) {
            auto every = number(a[1]);
            if (!every) return std::nullopt;
            (*r)["every_ms"] = *every;
        }
        return r;
    }
    if (verb == "front_after") {
        if (a.size() != 3 || (a[2] != "events" && a[2] != "seconds")) return std::nullopt;
        auto n = a[2] == "events" ? integer(a[1]).transform([](auto v) { return Json(v); })
                                  : number(a[1]).transform([](auto v) { return Json(v); });
        if (!n) return std::nullopt;
        return Json{{"op", "front_after"}, {"bundle_id", a[0]}, {a[2], *n}};
    }
    if (verb == "permission") {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return std::nullopt;
        return Json{{"op", "permission"}, {"name", a[0]}, {"on", a[1] == "on"}};
    }
    if (verb == "thumbnails") {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return std::nullopt;
        return Json{{"op", "image_library"}, {"thumbnails", a[0] == "on"}};
    }
    if (verb == "language") {
        if (a.empty()) return std::nullopt;
        return Json{{"op", "language"}, {"tags", a}};
    }
    if (verb == "pasteboard") {
        Json r = {{"op", "pasteboard"}};
        if (!a.empty()) {
            std::string text;
            for (std::size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
            r["text"] = text;
        }
        return r;
    }
    if (verb == "calls") {
        if (a.size() > 1 || (a.size() == 1 && a[0] != "reset")) return std::nullopt;
        return Json{{"op", "calls"}, {"reset", a.size() == 1}};
    }
    if (verb == "call") {
        if (a.size() != 1) return std::nullopt;
        auto parsed = common::parse_json_bytes(a[0]);
        if (!parsed || !parsed->is_object()) return std::nullopt;
        return *parsed;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "--socket") {
        ::setenv("KOV_SIM_SOCKET", argv[i + 1], 1);
        i += 2;
    }
    const char* socket = std::getenv("KOV_SIM_SOCKET");
    if (!socket || !*socket) {
        std::fputs("nivra-sim: no desktop: pass --socket PATH or set KOV_SIM_SOCKET\n", stderr);
        return 2;
    }
    if (i >= argc) return usage();
    std::string verb = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);
    std::optional<Json> request = request_for(verb, args);
    if (!request) return usage();

    sim::client::Reply reply = sim::client::call(*request, sim::client::Seconds(60));
    switch (reply.kind) {
        case sim::client::Reply::Kind::value:
            break;
        case sim::client::Reply::Kind::ax_error:
            std::fprintf(stderr, "nivra-sim: accessibility error %d\n", reply.ax);
            return 1;
        case sim::client::Reply::Kind::error:
            std::fprintf(stderr, "nivra-sim: %s\n", reply.error.c_str());
            return 1;
        case sim::client::Reply::Kind::timeout:
            std::fputs("nivra-sim: the desktop did not answer\n", stderr);
            return 1;
        case sim::client::Reply::Kind::unreachable:
            std::fprintf(stderr, "nivra-sim: cannot reach the desktop at %s\n", socket);
            return 1;
    }
    if (verb == "screenshot") {
        std::optional<std::string> jpeg;
        if (reply.value.is_object() && reply.value.contains("jpeg") &&
            reply.value["jpeg"].is_string())
            jpeg = sim::base64_decode(reply.value["jpeg"].get<std::string>());
        if (!jpeg) {
            std::fputs("nivra-sim: the desktop sent no picture\n", stderr);
            return 1;
        }
        std::string temp = args[0] + ".partial";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << *jpeg;
        if (!out.flush() || std::rename(temp.c_str(), args[0].c_str()) != 0) {
            std::perror(("nivra-sim: " + args[0]).c_str());
            std::remove(temp.c_str());
            return 1;
        }
        return 0;
    }
    if (reply.value.is_array() && verb != "pointer") {
        for (const Json& item : reply.value) std::printf("%s\n", common::to_json(item).c_str());
    } else if (!(reply.value.is_number_integer() && reply.value.get<std::int64_t>() == 0)) {
        std::printf("%s\n", common::to_json(reply.value).c_str());
    }
    return 0;
}
