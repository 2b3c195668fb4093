// Speed of the tree text: sanitising 1 MB attribute texts and rendering a 5 000-element
// tree, both of which must stay linear in the text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "computer/mac/tree_text.h"

namespace {

using computer::mac::ElementInfo;

// About 1 MB of mixed text: ASCII words, quotes, line breaks, blank lines, multi-byte
// characters.
std::string megabyte_text() {
    const std::string piece =
        "Dear \"Ann\", caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \r\n\r\n  line\t \n";
    std::string text;
    text.reserve((1 << 20) + piece.size());
    while (text.size() < (1 << 20)) text += piece;
    return text;
}

// About 1 MB that sanitises to almost nothing, so every byte must be read: white space,
// blank lines and carriage returns (multi-byte white space among them) around two words.
std::string megabyte_of_blanks() {
    const std::string piece = "  \t \r\n\xC2\xA0\r\n\n \xE3\x80\x80 \r\n";
    std::string text = "first";
    text.reserve((1 << 20) + piece.size() + 8);
    while (text.size() < (1 << 20)) text += piece;
    return text + "last";
}

void BM_OneLineText1MB(benchmark::State& state) {
    const std::string text = megabyte_text();
    for (auto _ : state) benchmark::DoNotOptimize(computer::mac::one_line_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OneLineText1MB)->Unit(benchmark::kMillisecond);

void BM_MultiLineText1MB(benchmark::State& state) {
    const std::string text = megabyte_text();
    for (auto _ : state) benchmark::DoNotOptimize(computer::mac::multi_line_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MultiLineText1MB)->Unit(benchmark::kMillisecond);

void BM_MultiLineText1MBOfBlanks(benchmark::State& state) {
    const std::string text = megabyte_of_blanks();
    for (auto _ : state) benchmark::DoNotOptimize(computer::mac::multi_line_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MultiLineText1MBOfBlanks)->Unit(benchmark::kMillisecond);

// Elements of a busy window. `heavy` gives every element long quoted texts, descriptions
// and multi-line values (about 100 bytes a line); otherwise lines are short, as most are
// ("button \"OK\" [12]").
std::vector<ElementInfo> window_elements(std::size_t count, bool heavy) {
    std::vector<ElementInfo> elements;
    elements.reserve(count);
    const char* roles[] = {"AXButton", "AXTextField", "AXStaticText", "AXRow",
                           "AXLink",   "AXCheckBox",  "AXTextArea",   "AXPopUpButton"};
    for (std::size_t i = 0; i < count; ++i) {
        ElementInfo info;
        info.role = roles[i % 8];
        const std::string number = std::to_string(i);
        if (heavy) {
            info.title = "Item number " + number + " with a \"quoted\" word";
            if (i % 3 == 0) info.description = "Helpful description of element " + number;
            info.value = i % 4 == 0 ? std::string() : "value line one\nline two " + number;
        } else {
            if (i % 2 == 0) info.title = "Item " + number;
            if (i % 3 == 0) info.value = i % 6 == 0 ? std::string() : number;
        }
        if (i % 5 == 0) info.placeholder = "Search";
        info.enabled = i % 7 != 0;
        info.selected = i % 11 == 0;
        computer::mac::derive_label(info);
        elements.push_back(std::move(info));
    }
    return elements;
}

// state.range(0): 1 for heavy lines; state.range(1): bytes reserved up front (the walk
// knows its text limit in advance).
void BM_Render5000Lines(benchmark::State& state) {
    const auto elements = window_elements(5000, state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string tree;
        tree.reserve(static_cast<std::size_t>(state.range(1)));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            computer::mac::append_element_line(tree, elements[i], i % 12, i + 1);
        }
        bytes = tree.size();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["tree_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * elements.size()));
}
BENCHMARK(BM_Render5000Lines)
    ->ArgNames({"heavy", "reserve"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1 << 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
