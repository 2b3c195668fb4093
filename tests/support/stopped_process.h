// A process held stopped (SIGSTOP) for a scope: it runs on (SIGCONT) when the scope ends,
// whatever assertion failed inside it.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace test_support {

class Stopped {
  public:
    explicit Stopped(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~Stopped() { ::kill(pid_, SIGCONT); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

  private:
    pid_t pid_;
};

}  // namespace test_support
