// An application's own cache of its objects (org.a11y.atspi.Cache GetItems): in one reply,
// every object it keeps with its parent, place among its siblings, child count, interfaces,
// name, role, description and states.
//
// A walk reads those facts of each object from a snapshot of the cache instead of asking the
// object itself, which leaves only the children and the other parts (extents, text, ...) to
// ask per object. The children are still asked for, but for an only child: GTK 3's places
// among siblings do not always follow the order its objects list their children in. A
// snapshot is taken at most once per `kCacheSnapshotLife`, and dropped as soon as the
// application is acted on (see `drop_cache_snapshot`), so that it never outlives the capture
// that took it. Objects the cache lacks (those below an object that manages its descendants,
// those of an embedded application) are read as before. Private to the Linux platforms.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/freedesktop/atspi_bus.h"

namespace platform::linux_desktop {

// One object as the cache gives it.
struct CachedObject {
    ObjectRef parent;
    std::int32_t index = -1;        // among its parent's children
    std::int32_t child_count = -1;  // -1 where the object does not count them
    std::vector<std::string> interfaces;
    std::string name;
    std::uint32_t role = 0;
    std::string description;
    std::vector<std::uint32_t> states;
};

class CacheSnapshot {
  public:
    // The objects of a GetItems reply that belong to the application on `bus`; absent when the
    // reply is not the a((so)(so)(so)iiassusau) the current bridges send (Qt 5's older form
    // carries children in place of the counts).
    static std::optional<CacheSnapshot> from_reply(DBusMessage* reply, const std::string& bus);

    // Moved, never copied: the index of children refers into the objects.
    CacheSnapshot(CacheSnapshot&&) = default;
    CacheSnapshot& operator=(CacheSnapshot&&) = default;
    CacheSnapshot(const CacheSnapshot&) = delete;
    CacheSnapshot& operator=(const CacheSnapshot&) = delete;

    const CachedObject* find(const std::string& path) const;
    // The one child of the object at `path`, where the cache says it has exactly one and holds
    // exactly one object that names it as its parent: its children's order is then beyond
    // doubt. (With more, the places among siblings GTK 3 gives do not always follow the
    // order of its GetChildren.)
    std::optional<ObjectRef> only_child(const std::string& path) const;
    // `objects`, then the descendants the cache holds of those it shows (breadth first, at
    // most `most` in all): what a walk below `objects` reads, as far as the cache knows it.
    std::vector<ObjectRef> with_shown_descendants(const std::vector<ObjectRef>& objects,
                                                  std::size_t most) const;
    const std::string& bus() const { return bus_; }
    std::size_t size() const { return objects_.size(); }

  private:
    CacheSnapshot() = default;
    void index_children();

    std::string bus_;
    std::unordered_map<std::string, CachedObject> objects_;
    // The paths of the objects that name each object as their parent (views into the objects).
    std::unordered_map<std::string_view, std::vector<std::string_view>> children_;
};

// How long a snapshot answers a walk. It is taken again after that, and dropped at once
// whenever the application is acted on.
inline constexpr auto kCacheSnapshotLife = std::chrono::milliseconds(500);

// The snapshot of the application on `bus`: the one taken less than `kCacheSnapshotLife` ago,
// else a new one. Null when the application keeps no cache or did not answer in `timeout_ms`,
// and always with NIVRA_ATSPI_CACHE=off in the environment (to compare a walk without it).
std::shared_ptr<const CacheSnapshot> cache_snapshot(const std::string& bus, int timeout_ms);
void drop_cache_snapshot(const std::string& bus);

}  // namespace platform::linux_desktop
