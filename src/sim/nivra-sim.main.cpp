// nivra-sim [--socket PATH] VERB [ARGS...]: act as the person at the simulated desktop, or
// look at it. The socket is --socket, else KOV_SIM_SOCKET. See docs/control-verbs.md.
// `--version` and `--help` answer without a desktop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json.h"
#include "common/version.h"
#include "sim/client/call.h"
#include "sim/task.h"

namespace {

using common::Json;

constexpr std::string_view kUsage =
    "usage: nivra-sim [--socket PATH] VERB [ARGS...]\n"
    "verbs: apps | windows | panels | installed | log [SINCE] | screenshot FILE | click X Y "
    "[right]\n"
    "       | type TEXT | key COMBO [down|up] | move X Y | drag X Y TO_X TO_Y\n"
    "       | scroll X Y LINES [SIDEWAYS] | front BUNDLE_ID\n"
    "       | cover X Y W H [layer N] [owner PID] [title TEXT] | hang PID SECONDS\n"
    "       | quit PID | relaunch PID | hide PID | minimise WINDOW | close WINDOW\n"
    "       | idle SECONDS | typing SECONDS [EVERY_MS]\n"
    "       | front_after BUNDLE_ID N events|seconds\n"
    "       | permission accessibility|screen_recording on|off\n"
    "       | language TAG... | thumbnails on|off | pointer | pasteboard [TEXT]\n"
    "       | calls [reset] | check TASK | call JSON\n"
    "       nivra-sim --version | --help\n";

int usage() {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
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

using Words = std::vector<std::string>;

// {"op": verb} with the named members read as numbers from the first words, in order.
std::optional<Json> numbers(const std::string& verb, const Words& a,
                            std::initializer_list<const char*> names) {
    if (a.size() < names.size()) return std::nullopt;
    Json r = {{"op", verb}};
    std::size_t i = 0;
    for (const char* name : names) {
        auto v = number(a[i++]);
        if (!v) return std::nullopt;
        r[name] = *v;
    }
    return r;
}

// The words joined by single spaces.
std::string joined(const Words& a) {
    std::string text;
    for (std::size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
    return text;
}

// {"op": verb, member: the one word as an integer}.
std::optional<Json> one_integer(const std::string& verb, const Words& a, const char* member) {
    if (a.size() != 1) return std::nullopt;
    auto value = integer(a[0]);
    if (!value) return std::nullopt;
    return Json{{"op", verb}, {member, *value}};
}

// Each verb's request from its words; nothing when they do not fit.
std::optional<Json> op_alone(const std::string& verb, const Words& a) {
    return a.empty() ? std::optional<Json>(Json{{"op", verb}}) : std::nullopt;
}

std::optional<Json> log_request(const std::string&, const Words& a) {
    Json r = {{"op", "log"}};
    if (a.size() > 1) return std::nullopt;
    if (a.size() == 1) {
        auto since = integer(a[0]);
        if (!since) return std::nullopt;
        r["since"] = *since;
    }
    return r;
}

std::optional<Json> screenshot_request(const std::string&, const Words& a) {
    return a.size() == 1 ? std::optional<Json>(Json{{"op", "screenshot"}}) : std::nullopt;
}

std::optional<Json> click_request(const std::string& verb, const Words& a) {
    if (a.size() != 2 && a.size() != 3) return std::nullopt;
    auto r = numbers(verb, a, {"x", "y"});
    if (r && a.size() == 3) (*r)["button"] = a[2];
    return r;
}

std::optional<Json> point_request(const std::string& verb, const Words& a) {
    return a.size() == 2 ? numbers(verb, a, {"x", "y"}) : std::nullopt;
}

// The rectangle, then options in pairs: layer N, owner PID, title TEXT.
std::optional<Json> cover_request(const std::string& verb, const Words& a) {
    if (a.size() < 4 || a.size() % 2 != 0) return std::nullopt;
    auto r = numbers(verb, a, {"x", "y", "w", "h"});
    for (std::size_t i = 4; r && i < a.size(); i += 2) {
        if (a[i] == "title") {
            (*r)["title"] = a[i + 1];
            continue;
        }
        auto value = integer(a[i + 1]);
        if (!value || (a[i] != "layer" && a[i] != "owner")) return std::nullopt;
        (*r)[a[i]] = *value;
    }
    return r;
}

std::optional<Json> drag_request(const std::string& verb, const Words& a) {
    return a.size() == 4 ? numbers(verb, a, {"x", "y", "to_x", "to_y"}) : std::nullopt;
}

std::optional<Json> scroll_request(const std::string& verb, const Words& a) {
    if (a.size() != 3 && a.size() != 4) return std::nullopt;
    auto r = numbers(verb, a, {"x", "y"});
    for (std::size_t i = 2; r && i < a.size(); ++i) {
        auto lines = integer(a[i]);
        if (!lines) return std::nullopt;
        (*r)[i == 2 ? "lines" : "sideways"] = *lines;
    }
    return r;
}

std::optional<Json> key_request(const std::string&, const Words& a) {
    if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "down" && a[1] != "up"))
        return std::nullopt;
    return Json{{"op", "key"}, {"keys", a[0]}, {"phase", a.size() == 2 ? a[1] : "press"}};
}

std::optional<Json> type_request(const std::string&, const Words& a) {
    if (a.empty()) return std::nullopt;
    return Json{{"op", "type"}, {"text", joined(a)}};
}

std::optional<Json> front_request(const std::string&, const Words& a) {
    return a.size() == 1 ? std::optional<Json>(Json{{"op", "front"}, {"bundle_id", a[0]}})
                         : std::nullopt;
}

std::optional<Json> hang_request(const std::string&, const Words& a) {
    if (a.size() != 2) return std::nullopt;
    auto pid = integer(a[0]);
    auto seconds = number(a[1]);
    if (!pid || !seconds) return std::nullopt;
    return Json{{"op", "hang"}, {"pid", *pid}, {"seconds", *seconds}};
}

std::optional<Json> pid_request(const std::string& verb, const Words& a) {
    return one_integer(verb, a, "pid");
}

std::optional<Json> window_request(const std::string& verb, const Words& a) {
    return one_integer(verb, a, "window");
}

std::optional<Json> idle_request(const std::string& verb, const Words& a) {
    return a.size() == 1 ? numbers(verb, a, {"seconds"}) : std::nullopt;
}

std::optional<Json> typing_request(const std::string& verb, const Words& a) {
    if (a.size() != 1 && a.size() != 2) return std::nullopt;
    auto r = numbers(verb, a, {"seconds"});
    if (r && a.size() == 2) {
        auto every = number(a[1]);
        if (!every) return std::nullopt;
        (*r)["every_ms"] = *every;
    }
    return r;
}

std::optional<Json> front_after_request(const std::string&, const Words& a) {
    if (a.size() != 3 || (a[2] != "events" && a[2] != "seconds")) return std::nullopt;
    auto n = a[2] == "events" ? integer(a[1]).transform([](auto v) { return Json(v); })
                              : number(a[1]).transform([](auto v) { return Json(v); });
    if (!n) return std::nullopt;
    return Json{{"op", "front_after"}, {"bundle_id", a[0]}, {a[2], *n}};
}

std::optional<Json> permission_request(const std::string&, const Words& a) {
    if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return std::nullopt;
    return Json{{"op", "permission"}, {"name", a[0]}, {"on", a[1] == "on"}};
}

std::optional<Json> thumbnails_request(const std::string&, const Words& a) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return std::nullopt;
    return Json{{"op", "image_library"}, {"thumbnails", a[0] == "on"}};
}

std::optional<Json> language_request(const std::string&, const Words& a) {
    if (a.empty()) return std::nullopt;
    return Json{{"op", "language"}, {"tags", a}};
}

std::optional<Json> pasteboard_request(const std::string&, const Words& a) {
    Json r = {{"op", "pasteboard"}};
    if (!a.empty()) r["text"] = joined(a);
    return r;
}

std::optional<Json> calls_request(const std::string&, const Words& a) {
    if (a.size() > 1 || (a.size() == 1 && a[0] != "reset")) return std::nullopt;
    return Json{{"op", "calls"}, {"reset", a.size() == 1}};
}

std::optional<Json> call_request(const std::string&, const Words& a) {
    if (a.size() != 1) return std::nullopt;
    auto parsed = common::parse_json_bytes(a[0]);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return *parsed;
}

struct Verb {
    std::string_view name;
    std::optional<Json> (*request)(const std::string& verb, const Words& a);
};

constexpr Verb kVerbs[] = {
    {"apps", op_alone},
    {"windows", op_alone},
    {"panels", op_alone},
    {"installed", op_alone},
    {"pointer", op_alone},
    {"log", log_request},
    {"screenshot", screenshot_request},
    {"click", click_request},
    {"move", point_request},
    {"cover", cover_request},
    {"key", key_request},
    {"drag", drag_request},
    {"scroll", scroll_request},
    {"type", type_request},
    {"front", front_request},
    {"hang", hang_request},
    {"quit", pid_request},
    {"relaunch", pid_request},
    {"hide", pid_request},
    {"minimise", window_request},
    {"close", window_request},
    {"idle", idle_request},
    {"typing", typing_request},
    {"front_after", front_after_request},
    {"permission", permission_request},
    {"thumbnails", thumbnails_request},
    {"language", language_request},
    {"pasteboard", pasteboard_request},
    {"calls", calls_request},
    {"call", call_request},
};

// The request for a verb line; nothing when the verb is unknown or its arguments do not fit.
std::optional<Json> request_for(const std::string& verb, const Words& a) {
    for (const Verb& known : kVerbs)
        if (known.name == verb) return known.request(verb, a);
    return std::nullopt;
}

// `check TASK`: the task file's goals, read here, checked by the desktop.
std::optional<int> check_request(const Words& a, Json& request) {
    if (a.size() != 1) return usage();
    common::Result<sim::Task> task = sim::read_task(a[0]);
    if (!task) {
        std::fprintf(stderr, "nivra-sim: %s\n", task.error().render().c_str());
        return 1;
    }
    request = {{"op", "check"}, {"goals", task->goals}};
    return std::nullopt;
}

// One verdict a line; the exit status says whether every goal holds.
int report_check(const Json& answer) {
    int holding = 0, all = 0;
    for (const Json& goal : answer.value("goals", Json::array())) {
        std::printf("%s\n", common::to_json(goal).c_str());
        holding += goal.value("holds", false);
        ++all;
    }
    if (answer.value("holds", false)) return 0;
    std::fprintf(stderr, "nivra-sim: %d of %d goals hold\n", holding, all);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = common::answer_version_or_help(argc, argv, "nivra-sim", kUsage))
        return *answered;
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
    std::optional<Json> request;
    if (verb == "check") {
        request.emplace();
        if (std::optional<int> refused = check_request(args, *request)) return *refused;
    } else {
        request = request_for(verb, args);
    }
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
    if (verb == "check") return report_check(reply.value);
    if (verb == "screenshot") {
        std::optional<std::string> jpeg;
        if (reply.value.is_object() && reply.value.contains("jpeg") &&
            reply.value["jpeg"].is_string())
            jpeg = common::base64_decode(reply.value["jpeg"].get<std::string>());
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
