/*
 * Holds the process's one Brand in a cell guarded by a mutex and filled once, by set or by the
 * first get. Since a filled cell is never changed, the reference from get stays good after the
 * lock is released.
 */
#include "app/brand.h"

#include <mutex>
#include <optional>

#include "common/utf8.h"

namespace brand {

namespace {

struct Cell {
    std::mutex mutex;
    std::optional<Brand> value;
};

Cell& cell() {
    static Cell instance;
    return instance;
}

bool blank(const std::string& name) {
    return common::trim(common::decode_lossy(name)).empty();
}

}  // namespace

common::Status set(Brand brand) {
    // Names are tested before the cell is touched, so a refused brand leaves it free for another
    // set.
    if (blank(brand.cli_name) || blank(brand.display_name)) {
        return common::fail("a brand needs a cli_name and a display_name");
    }
    if (blank(brand.service_label) || blank(brand.systemd_unit)) {
        return common::fail("a brand needs a service_label and a systemd_unit");
    }
    Cell& c = cell();
    std::lock_guard lock(c.mutex);
    if (c.value) return common::fail("the kov brand is already set (or was read before set)");
    c.value = std::move(brand);
    return {};
}

const Brand& get() {
    Cell& c = cell();
    std::lock_guard lock(c.mutex);
    if (!c.value) c.value.emplace();
    return *c.value;
}

}  // namespace brand
