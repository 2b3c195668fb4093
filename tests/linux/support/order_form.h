// A web page with a small order form, for the browsers' tasks: a name field, a gift-wrap check
// box and a Send button that writes what was sent ("Sent for Ada with gift wrap") in place of
// "Not sent". The page is a file of its own temporary folder, opened by its file:// address.
#pragma once

#include <string>

#include "linux/support/agent_task.h"
#include "support/temp_dir.h"

namespace linux_test {

class OrderForm {
  public:
    OrderForm();
    const std::string& address() const { return address_; }

    // Opens the browser of `task` and the page in it as an agent does, typing its address into
    // the address bar (the element whose line starts with `address_bar`) in the foreground;
    // the tree once the page shows.
    std::string open_in(AgentTask& task, const std::string& address_bar) const;
    // Checks the gift-wrap box of the page in `tree` in the background, through its action;
    // the tree of a fresh state after.
    static std::string check_gift_wrap(AgentTask& task, const std::string& tree);

  private:
    test_support::TempDir folder_{"nivra-order-form"};
    std::string address_;
};

}  // namespace linux_test
