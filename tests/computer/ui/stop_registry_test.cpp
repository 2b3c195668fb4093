#include "computer/ui/stop_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "common/file_descriptor.h"
#include "config/file_lock.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace computer::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::nullopt;

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

class StopRegistryTest : public ::testing::Test {
  protected:
    StopRegistryTest() { clock.set_wall(std::chrono::system_clock::time_point(1'700'000'000s)); }

    std::unique_ptr<StopRegistry> open_registry() {
        return std::make_unique<StopRegistry>(clock, [this] { return home.path(); });
    }
    fs::path file() const { return home.path() / "computer-stops.json"; }
    fs::path temporary_file() const {
        return home.path() / ("computer-stops.tmp" + std::to_string(::getpid()));
    }
    std::optional<StopMap> on_disk() const { return parse_stops(read_file(file())); }

    void press(StopRegistry& registry, std::string session, std::optional<std::string> turn) {
        registry.set_current_activity(std::move(session), std::move(turn));
        registry.record_stop();
    }

    TempDir home;
    common::ManualClock clock;
};

TEST_F(StopRegistryTest, StopLastsForTheRestOfItsTurn) {
    auto registry = open_registry();
    press(*registry, "s", "t1");
    EXPECT_EQ(on_disk(), (StopMap{{"s", Stop{"t1", 1'700'000'000}}}));

    EXPECT_TRUE(registry->is_stopped("s", "t1"));
    clock.advance(3600s);  // a turn-matched Stop does not expire by time
    EXPECT_TRUE(registry->is_stopped("s", "t1"));
    EXPECT_FALSE(registry->is_stopped("other", "t1"));
    EXPECT_FALSE(registry->is_stopped("", nullopt));
    EXPECT_FALSE(registry->is_stopped("S", "t1"));  // sessions compare byte for byte

    // The first call of a new turn succeeds and removes the Stop from memory and disk.
    EXPECT_FALSE(registry->is_stopped("s", "t2"));
    EXPECT_EQ(on_disk(), StopMap{});
    EXPECT_EQ(read_file(file()), "{}");
    EXPECT_FALSE(registry->is_stopped("s", "t1"));
}

TEST_F(StopRegistryTest, SixHundredSecondRuleWhereATurnIsMissing) {
    struct Case {
        const char* what;
        std::optional<std::string> pressed_turn;
        std::optional<std::string> checked_turn;
    };
    const Case cases[] = {
        {"pressed without turn, checked with one", nullopt, "t9"},
        {"pressed without turn, checked without", nullopt, nullopt},
        {"pressed with turn, checked without", "t1", nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        common::ManualClock fresh_clock;
        StopRegistry registry(fresh_clock, [&] { return fresh.path(); });
        registry.set_current_activity("s", c.pressed_turn);
        registry.record_stop();

        fresh_clock.advance(599s);
        EXPECT_TRUE(registry.is_stopped("s", c.checked_turn));
        fresh_clock.advance(999ms);  // 599.999 s is still within the 600 seconds
        EXPECT_TRUE(registry.is_stopped("s", c.checked_turn));
        fresh_clock.advance(1ms);
        EXPECT_FALSE(registry.is_stopped("s", c.checked_turn));
        EXPECT_EQ(parse_stops(read_file(fresh.path() / "computer-stops.json")), StopMap{});
        EXPECT_FALSE(registry.is_stopped("s", c.pressed_turn));
    }
}

TEST_F(StopRegistryTest, TimesBeforeTheEpochOrInTheFuture) {
    // A Stop dated in the future counts as just pressed.
    write_file(file(), R"({"s":{"turn":null,"at":1700000500}})");
    auto registry = open_registry();
    EXPECT_TRUE(registry->is_stopped("s", nullopt));
    clock.advance(1099s);
    EXPECT_TRUE(registry->is_stopped("s", nullopt));
    clock.advance(1s);
    EXPECT_FALSE(registry->is_stopped("s", nullopt));

    // A clock before the epoch records 0 and never lets a turnless Stop expire.
    clock.set_wall(std::chrono::system_clock::time_point(-5000s));
    press(*registry, "early", nullopt);
    EXPECT_EQ(on_disk(), (StopMap{{"early", Stop{nullopt, 0}}}));
    EXPECT_TRUE(registry->is_stopped("early", nullopt));
    clock.advance(4000s);
    EXPECT_TRUE(registry->is_stopped("early", "t"));
    clock.set_wall(std::chrono::system_clock::time_point(599s));
    EXPECT_TRUE(registry->is_stopped("early", nullopt));
    clock.set_wall(std::chrono::system_clock::time_point(600s));
    EXPECT_FALSE(registry->is_stopped("early", nullopt));
}

TEST_F(StopRegistryTest, FileFormatIsCompactWithTurnBeforeAt) {
    auto registry = open_registry();
    press(*registry, "a\"b", nullopt);
    EXPECT_EQ(read_file(file()), R"({"a\"b":{"turn":null,"at":1700000000}})");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(home.path() / ("computer-stops.tmp" + std::to_string(::getpid()))));

    // A new press of the same session replaces its Stop.
    clock.advance(10s);
    press(*registry, "a\"b", "t\n2");
    EXPECT_EQ(read_file(file()), R"({"a\"b":{"turn":"t\n2","at":1700000010}})");

    // A second process reads it back, turn and all.
    auto restarted = open_registry();
    EXPECT_TRUE(restarted->is_stopped("a\"b", "t\n2"));
}

TEST_F(StopRegistryTest, ReadingRules) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<StopMap> stops;
    };
    const Case cases[] = {
        {"empty object", "{}", StopMap{}},
        {"object form", R"({"s":{"turn":"t","at":5}})", StopMap{{"s", {"t", 5}}}},
        {"null turn", R"({"s":{"turn":null,"at":5}})", StopMap{{"s", {nullopt, 5}}}},
        {"missing turn", R"({"s":{"at":5}})", StopMap{{"s", {nullopt, 5}}}},
        {"members in any order, extras ignored",
         R"({"s":{"at":5,"x":[1,{"at":1,"at":2}],"turn":"t"}})", StopMap{{"s", {"t", 5}}}},
        {"array form", R"({"s":["t",7],"u":[null,0]})",
         StopMap{{"s", {"t", 7}}, {"u", {nullopt, 0}}}},
        {"largest at", R"({"s":{"at":18446744073709551615}})",
         StopMap{{"s", {nullopt, 18446744073709551615u}}}},
        {"white space around", " \n{ \"s\" : { \"at\" : 1 } }\n ", StopMap{{"s", {nullopt, 1}}}},
        {"empty session", R"({"":{"turn":"t","at":3}})", StopMap{{"", {"t", 3}}}},
        {"repeated session keeps the last", R"({"s":{"at":1},"s":{"at":2}})",
         StopMap{{"s", {nullopt, 2}}}},
        {"missing at", R"({"s":{"turn":"t"}})", nullopt},
        {"duplicated at", R"({"s":{"at":1,"at":2}})", nullopt},
        {"duplicated turn", R"({"s":{"turn":"a","turn":null,"at":2}})", nullopt},
        {"negative at", R"({"s":{"at":-1}})", nullopt},
        {"fractional at", R"({"s":{"at":1.5}})", nullopt},
        {"whole float at", R"({"s":{"at":1.0}})", nullopt},
        {"at beyond 64 bits", R"({"s":{"at":18446744073709551616}})", nullopt},
        {"string at", R"({"s":{"at":"5"}})", nullopt},
        {"numeric turn", R"({"s":{"turn":5,"at":5}})", nullopt},
        {"short array", R"({"s":["t"]})", nullopt},
        {"long array", R"({"s":["t",1,2]})", nullopt},
        {"one bad Stop spoils all", R"({"good":{"at":1},"bad":{}})", nullopt},
        {"trailing text", R"({"s":{"at":1}} x)", nullopt},
        {"two objects", R"({}{})", nullopt},
        {"top-level array", R"([])", nullopt},
        {"stop is a number", R"({"s":5})", nullopt},
        {"not JSON", "hello", nullopt},
        {"empty file", "", nullopt},
        {"truncated", R"({"s":{"at":1)", nullopt},
        {"invalid UTF-8", "{\"s\xFF\":{\"at\":1}}", nullopt},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_stops(c.bytes), c.stops);
    }
}

// Cases where reading each Stop from its own text could part from reading the whole file
// as one value: number forms, escaped keys, and values that a later member replaces.
TEST_F(StopRegistryTest, ReadingRulesAtTheEdgesOfTheText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<StopMap> stops;
    };
    const Case cases[] = {
        {"minus zero is an integer", R"({"s":{"at":-0},"u":[null,-0]})",
         StopMap{{"s", {nullopt, 0}}, {"u", {nullopt, 0}}}},
        {"minus zero point zero is not", R"({"s":{"at":-0.0}})", nullopt},
        {"exponent", R"({"s":{"at":1e3}})", nullopt},
        {"exponent in an array", R"({"s":[null,1E3]})", nullopt},
        {"object at", R"({"s":{"at":{"at":1}}})", nullopt},
        {"array at", R"({"s":[null,[1]]})", nullopt},
        {"escaped turn", R"({"s":["a\"\u00e9,]",1],"u":{"turn":"\n","at":2}})",
         StopMap{{"s", {"a\"\xC3\xA9,]", 1}}, {"u", {"\n", 2}}}},
        {"escaped key that repeats at", R"({"s":{"\u0061t":1,"at":2}})", nullopt},
        {"escaped session", R"({"\u0073":{"at":4}})", StopMap{{"s", {nullopt, 4}}}},
        {"a replaced value need not be a Stop", R"({"s":5,"s":{"at":1}})",
         StopMap{{"s", {nullopt, 1}}}},
        {"a replaced Stop still may not repeat at", R"({"s":{"at":1,"at":2},"s":{"at":3}})",
         nullopt},
        {"a last value that is no Stop", R"({"s":{"at":1},"s":5})", nullopt},
        {"repeats deeper down are another object's", R"({"s":{"at":1,"x":{"at":1,"at":2}}})",
         StopMap{{"s", {nullopt, 1}}}},
        {"a NUL byte and text after the registry", std::string("{\"s\":{\"at\":1}}\0x", 16),
         nullopt},
        {"a NUL byte inside it", std::string("{\"s\":{\"at\":1\0}}", 15), nullopt},
        {"invalid UTF-8 in an ignored member", "{\"s\":{\"at\":1,\"x\":\"\xC0\x80\"}}", nullopt},
        {"white space everywhere", "\t{\r\n\"s\" :[ \"t\" , 9 ] , \"u\":{ \"at\" :-0 } }",
         StopMap{{"s", {"t", 9}}, {"u", {nullopt, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_stops(c.bytes), c.stops);
    }
}

TEST_F(StopRegistryTest, LargeRegistryReadsBackWhole) {
    StopMap stops;
    for (int i = 0; i < 20000; ++i) {
        stops.emplace(
            "session \"" + std::to_string(i) + "\"",
            Stop{i % 3 ? std::optional<std::string>("turn " + std::to_string(i)) : nullopt,
                 static_cast<std::uint64_t>(i) * 1'000'003});
    }
    EXPECT_EQ(parse_stops(serialize_stops(stops)), stops);
    std::string spoiled = serialize_stops(stops);
    spoiled.insert(spoiled.size() - 1, R"(,"late":{"at":1,"turn":null,"turn":null})");
    EXPECT_EQ(parse_stops(spoiled), nullopt);
}

TEST_F(StopRegistryTest, MalformedFileStartsEmptyAndIsReplacedOnTheNextPress) {
    write_file(file(), R"({"s":{"turn":"t"}})");
    auto registry = open_registry();
    EXPECT_FALSE(registry->is_stopped("s", "t"));
    // A check that finds nothing leaves the bad file as it is.
    EXPECT_EQ(read_file(file()), R"({"s":{"turn":"t"}})");
    press(*registry, "s", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"s", {"t", 1'700'000'000}}}));
}

// Another writer (here an edit in place) changes the file: the next check reads it again, and
// the next save keeps what it holds.
TEST_F(StopRegistryTest, AFileChangedByAnotherWriterIsReadAgain) {
    write_file(file(), R"({"s":{"turn":"t","at":1}})");
    auto registry = open_registry();
    EXPECT_TRUE(registry->is_stopped("s", "t"));
    write_file(file(), R"({"other":{"turn":"t","at":1}})");
    EXPECT_FALSE(registry->is_stopped("s", "t"));
    EXPECT_TRUE(registry->is_stopped("other", "t"));
    press(*registry, "x", nullopt);
    EXPECT_EQ(on_disk(), (StopMap{{"other", {"t", 1}}, {"x", {nullopt, 1'700'000'000}}}));
}

TEST_F(StopRegistryTest, UnwritableHomeReportsAndStillBlocksUntilExit) {
    write_file(home.path() / "plain-file", "");
    const fs::path bad_home = home.path() / "plain-file" / "home";
    {
        StopRegistry registry(clock, [&] { return bad_home; });
        registry.set_current_activity("s", "t");
        ::testing::internal::CaptureStderr();
        registry.record_stop();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed,
                  "kov computer use: could not keep Stop: write " +
                      (bad_home / ("computer-stops.tmp" + std::to_string(::getpid()))).string() +
                      ": Not a directory (os error 20)\n");
        EXPECT_TRUE(registry.is_stopped("s", "t"));
    }
    StopRegistry restarted(clock, [&] { return bad_home; });
    EXPECT_FALSE(restarted.is_stopped("s", "t"));
}

TEST_F(StopRegistryTest, MissingHomeIsCreated) {
    const fs::path nested = home.path() / "a" / "b";
    StopRegistry registry(clock, [&] { return nested; });
    registry.set_current_activity("s", nullopt);
    registry.record_stop();
    EXPECT_TRUE(fs::is_regular_file(nested / "computer-stops.json"));
}

TEST_F(StopRegistryTest, PressHidesTheOverlayEvenWithoutAnActivity) {
    auto registry = open_registry();
    int hides = 0;
    registry->set_hide_hook([&] { ++hides; });
    registry->record_stop();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(fs::exists(file()));  // nothing recorded
    EXPECT_FALSE(registry->is_stopped("", nullopt));

    press(*registry, "s", nullopt);
    EXPECT_EQ(hides, 2);
    EXPECT_TRUE(registry->is_stopped("s", nullopt));

    // The hook may itself check the registry: no lock is held while it runs.
    registry->set_hide_hook([&] { hides += registry->is_stopped("s", nullopt) ? 10 : 0; });
    registry->record_stop();
    EXPECT_EQ(hides, 12);
}

TEST_F(StopRegistryTest, MoreThan1024StopsAreClearedByTheNextPress) {
    auto registry = open_registry();
    for (int i = 0; i < 1024; ++i) {
        registry->set_current_activity("s" + std::to_string(i), nullopt);
        registry->record_stop();
    }
    press(*registry, "new", nullopt);
    EXPECT_EQ(on_disk()->size(), 1025u);
    EXPECT_TRUE(registry->is_stopped("s0", nullopt));

    press(*registry, "last", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"last", {"t", 1'700'000'000}}}));
    EXPECT_FALSE(registry->is_stopped("s0", nullopt));
    EXPECT_FALSE(registry->is_stopped("new", nullopt));
}

// The Stop button presses on its thread while tool calls check on theirs and the overlay
// moves the activity along: nothing deadlocks and the file is always a whole registry.
TEST_F(StopRegistryTest, PressesAndChecksOnSeveralThreads) {
    auto registry = open_registry();
    std::atomic<int> hides = 0;
    registry->set_hide_hook([&] { ++hides; });
    std::atomic<bool> done = false;
    constexpr int kPresses = 300;
    registry->set_current_activity("s0", "t0");
    // Every thread starts its loop only once all four run, so their work overlaps.
    std::atomic<int> ready = 0;
    auto start_together = [&] {
        ++ready;
        while (ready < 4) std::this_thread::yield();
    };

    std::thread overlay([&] {
        start_together();
        for (int i = 0; !done; ++i) {
            registry->set_current_activity("s" + std::to_string(i % 4),
                                           "t" + std::to_string(i % 3));
        }
    });
    std::thread checks([&] {
        start_together();
        for (int i = 0; !done; ++i) {
            (void)registry->is_stopped("s" + std::to_string(i % 4), "t" + std::to_string(i % 5));
            (void)registry->is_stopped("s0", nullopt);
        }
    });
    std::atomic<int> torn = 0;
    std::atomic<int> reads = 0;
    std::thread reader([&] {
        start_together();
        while (!done) {
            if (!fs::exists(file())) continue;
            ++reads;
            if (!parse_stops(read_file(file()))) ++torn;
        }
    });
    std::thread presses([&] {
        start_together();
        for (int i = 0; i < kPresses; ++i) registry->record_stop();
    });
    presses.join();
    done = true;
    overlay.join();
    checks.join();
    reader.join();

    EXPECT_EQ(hides, kPresses);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Memory and disk agree once every thread is done.
    auto final_stops = on_disk();
    ASSERT_TRUE(final_stops.has_value());
    EXPECT_GT(reads, 0);
    for (const auto& [session, stop] : *final_stops) {
        SCOPED_TRACE(session);
        EXPECT_TRUE(registry->is_stopped(session, stop.turn));
    }
}

// A Unix socket bound at `path`; the name stays when the descriptor closes.
void bind_socket(const fs::path& path) {
    common::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_TRUE(fd.valid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    ASSERT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
}

// Whatever stands at the file's name, the first check answers at once and reads at most
// 16 MiB: only a regular file (or a symbolic link to one) holds a registry.
TEST_F(StopRegistryTest, OnlyARegularFileOfAtMostSixteenMebibytesHoldsARegistry) {
    const std::string registry = R"({"s":{"turn":"t","at":1}})";
    constexpr std::size_t kBound = 16 * 1024 * 1024;
    // The registry followed by white space, `size` bytes in all.
    auto padded = [&](std::size_t size) {
        std::string text = registry;
        text.resize(size, ' ');
        return text;
    };
    TempDir elsewhere;
    write_file(elsewhere.path() / "registry.json", registry);
    ASSERT_EQ(::mkfifo((elsewhere.path() / "fifo").c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        bool holds_the_stop;
    };
    const Case cases[] = {
        {"a regular file of exactly 16 MiB",
         [&](const fs::path& at) { write_file(at, padded(kBound)); }, true},
        {"a regular file one byte longer",
         [&](const fs::path& at) { write_file(at, padded(kBound + 1)); }, false},
        {"a symbolic link to a regular file",
         [&](const fs::path& at) { fs::create_symlink(elsewhere.path() / "registry.json", at); },
         true},
        {"a directory", [](const fs::path& at) { fs::create_directory(at); }, false},
        {"a socket", [](const fs::path& at) { bind_socket(at); }, false},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
        {"a symbolic link to a FIFO",
         [&](const fs::path& at) { fs::create_symlink(elsewhere.path() / "fifo", at); }, false},
        {"a symbolic link to /dev/zero",
         [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        c.plant(fresh.path() / "computer-stops.json");
        StopRegistry reader(clock, [&] { return fresh.path(); });
        EXPECT_EQ(reader.is_stopped("s", "t"), c.holds_the_stop);
        EXPECT_FALSE(reader.is_stopped("other", "t"));
    }
}

TEST_F(StopRegistryTest, ADirectoryAtTheTemporaryNameFailsTheWriteAndTheStopHolds) {
    fs::create_directory(temporary_file());
    auto registry = open_registry();
    registry->set_current_activity("s", "t");
    ::testing::internal::CaptureStderr();
    registry->record_stop();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kov computer use: could not keep Stop: write " + temporary_file().string() +
                  ": Is a directory (os error 21)\n");
    EXPECT_TRUE(registry->is_stopped("s", "t"));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(fs::is_directory(temporary_file()));
}

// Two helpers on one configuration home, each with its registry: neither save loses the
// other's Stops, a Stop recorded by one refuses the other, and a check of a later turn in
// either removes it for both.
TEST_F(StopRegistryTest, TwoRegistriesOnOneHomeShareTheirStops) {
    auto first = open_registry();
    auto second = open_registry();
    EXPECT_FALSE(second->is_stopped("b", "t"));  // read while the home was still empty
    press(*first, "a", "t");
    press(*second, "b", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"a", {"t", 1'700'000'000}}, {"b", {"t", 1'700'000'000}}}));

    EXPECT_TRUE(first->is_stopped("b", "t"));
    EXPECT_TRUE(second->is_stopped("a", "t"));
    EXPECT_FALSE(first->is_stopped("b", "t2"));
    EXPECT_FALSE(second->is_stopped("b", "t"));
    EXPECT_EQ(on_disk(), (StopMap{{"a", {"t", 1'700'000'000}}}));

    // A save of the other does not bring back what this one removed.
    press(*second, "c", nullopt);
    EXPECT_EQ(on_disk(), (StopMap{{"a", {"t", 1'700'000'000}}, {"c", {nullopt, 1'700'000'000}}}));
    EXPECT_TRUE(first->is_stopped("c", "t9"));
    EXPECT_FALSE(first->is_stopped("b", "t"));
}

// A Stop whose save failed stays in force in its process when another helper rewrites the
// file, and the next save that succeeds writes it beside the other helper's Stops.
TEST_F(StopRegistryTest, AnUnsavedStopOutlivesAnotherRegistrysSave) {
    auto first = open_registry();
    auto second = open_registry();
    fs::create_directory(temporary_file());
    ::testing::internal::CaptureStderr();
    press(*first, "a", "t");
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    fs::remove(temporary_file());

    press(*second, "b", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"b", {"t", 1'700'000'000}}}));
    EXPECT_TRUE(first->is_stopped("b", "t"));
    EXPECT_TRUE(first->is_stopped("a", "t"));
    press(*first, "c", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"a", {"t", 1'700'000'000}},
                                  {"b", {"t", 1'700'000'000}},
                                  {"c", {"t", 1'700'000'000}}}));
}

// The press that finds more than 1024 Stops clears every Stop it found, whichever helper
// recorded them; the other helper then sees only the new one.
TEST_F(StopRegistryTest, ClearingRemovesTheOtherRegistrysStopsToo) {
    StopMap many;
    for (int i = 0; i < 1024; ++i)
        many.emplace("s" + std::to_string(i), Stop{nullopt, 1'700'000'000});
    write_file(file(), serialize_stops(many));
    auto first = open_registry();
    auto second = open_registry();
    EXPECT_TRUE(first->is_stopped("s0", nullopt));
    press(*second, "other", nullopt);
    EXPECT_EQ(on_disk()->size(), 1025u);
    press(*first, "last", "t");
    EXPECT_EQ(on_disk(), (StopMap{{"last", {"t", 1'700'000'000}}}));
    EXPECT_FALSE(second->is_stopped("other", nullopt));
    EXPECT_FALSE(second->is_stopped("s0", nullopt));
    EXPECT_TRUE(second->is_stopped("last", "t"));
}

// Every save holds the home's lock file: it is made owner-only and empty, a save waits while
// another process holds it, and a link planted in its place is never followed (the save then
// goes ahead unlocked).
TEST_F(StopRegistryTest, SavesHoldTheHomesLockFile) {
    const fs::path lock_file = home.path() / "computer-stops.lock";
    auto registry = open_registry();
    press(*registry, "first", "t");
    struct stat info {};
    ASSERT_EQ(::lstat(lock_file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    common::FileDescriptor held(::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    std::atomic<bool> saved = false;
    std::thread presser([&] {
        press(*registry, "second", "t");
        saved = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(on_disk()->contains("second"));
    held.reset();
    presser.join();
    EXPECT_TRUE(on_disk()->contains("second"));

    // A holder that never lets go costs the press a bounded wait; the Stop is still written.
    common::FileDescriptor stuck(::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(stuck.get(), LOCK_EX), 0);
    const auto pressed = std::chrono::steady_clock::now();
    press(*registry, "stuck", "t");
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, config::kLockWait);
    EXPECT_TRUE(on_disk()->contains("stuck"));
    stuck.reset();

    TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    write_file(victim, "untouched");
    fs::remove(lock_file);
    fs::create_symlink(victim, lock_file);
    press(*registry, "third", "t");
    EXPECT_TRUE(on_disk()->contains("third"));
    EXPECT_EQ(read_file(victim), "untouched");
    EXPECT_TRUE(fs::is_symlink(lock_file));
}

}  // namespace
}  // namespace computer::ui
