// Compiled by the suite (not linked): ignoring the value of a function that can fail must be
// refused by the compiler. IGNORED names which of the two kinds this compile ignores.
#include "common/error.h"

common::Status save();
common::Result<int> count();

void forgets_to_look() {
    IGNORED();
}
