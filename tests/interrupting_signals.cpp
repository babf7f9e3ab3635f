// Loaded into the program under test with LD_PRELOAD: a timer raises
// SIGALRM every 200 microseconds, caught by a handler that does nothing and
// installed without SA_RESTART, so that the program's blocking reads,
// writes and waits are cut short again and again.
#include <csignal>
#include <sys/time.h>

namespace {

void do_nothing(int /*signal*/) {}

[[gnu::constructor]] void start_interrupting() {
  struct sigaction action {};
  action.sa_handler = do_nothing;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGALRM, &action, nullptr);
  const itimerval every{{0, 200}, {0, 200}};
  setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace
