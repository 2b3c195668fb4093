// The product's names, installed once per process.
//
// The brand lives in a set-once cell: the first `brand::get()` before any `brand::set`
// fixes the defaults, after which installing fails. The entry point installs the product's
// brand on the main thread before any other thread exists; reads are then lock-free.
#pragma once

#include <string>

#include "common/error.h"

namespace brand {

struct Brand {
    std::string cli_name = "kov";
    std::string display_name = "kov";
    std::string service_label = "dev.kov.daemon";
    std::string systemd_unit = "kov.service";
};

// Installs `brand`. Fails when a name is blank or a brand is already in the cell.
common::Status set(Brand brand);

// The installed brand, or the defaults (which then can no longer be replaced).
const Brand& get();

}  // namespace brand
