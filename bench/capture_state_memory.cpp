// The memory a stored state holds: a window of 5000 numbered controls is walked from an
// in-process tree and stored; then the tree is dropped, so what stays allocated is the state
// with its element list and the element objects it keeps alive. The goal is under 5 MB.
#include <malloc.h>

#include <cstdio>

#include "computer/mac/apps.h"
#include "computer/mac/state_store.h"
#include "computer/mac/walk.h"
#include "computer/mac/walk_attributes.h"
#include "prebuilt_tree.h"

namespace {

// Small blocks from the arena plus the large ones malloc maps on their own.
std::size_t heap_in_use() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

int main() {
    computer::mac::StateStore store;
    const computer::mac::AppInfo app{
        .name = "Browser", .bundle_id = "com.example.browser", .aliases = {}, .pid = 1};
    const std::size_t before = heap_in_use();
    std::size_t elements = 0;
    {
        // 250 rows of 20 untitled buttons: lines short enough for all 5000 to be numbered.
        capture_bench::PrebuiltTree tree(250, 20, /*bare=*/true);
        computer::mac::WalkContext context;
        context.source = &tree;
        context.names = computer::mac::make_walk_attribute_names();
        context.window_frame = computer::mac::Rect{0, 0, 1600, 1000};
        context.max_elements = 5000;
        computer::mac::walk_tree(context, tree.window(), 0, 0);
        computer::mac::State state;
        state.window = tree.window();
        state.state_id = computer::mac::next_state_id(store);
        state.elems = std::move(context.elems);
        elements = state.elems.size();
        computer::mac::store_state(store, {"session", app}, std::move(state));
    }
    const std::size_t after = heap_in_use();
    std::printf("stored state: %zu elements, %.3f MB held (%.0f bytes per element)\n", elements,
                double(after - before) / 1e6, double(after - before) / double(elements));
    return 0;
}
