/*
 * Words the error that run_with_front_check returns in place of a call's own result.
 */
#include "computer/mac/front_check.h"

namespace computer::mac {

std::string front_lost_message(const std::string& app_name) {
    return "not_target: " + app_name +
           " was no longer in front, so the rest of the input was not sent; call "
           "computer_get_state";
}

}  // namespace computer::mac
