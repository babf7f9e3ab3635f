#include "thread_count.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace wendle::threads {
namespace {

unsigned usable_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<unsigned> requested_threads(const char* setting) {
  // A first character from 1 to 9 rules out at once an empty setting, a
  // sign, a space before and a leading zero.
  if (setting == nullptr || *setting < '1' || *setting > '9') {
    return std::nullopt;
  }
  const char* end = setting + std::strlen(setting);
  unsigned count = 0;
  const auto [stop, error] = std::from_chars(setting, end, count);
  if (error != std::errc{} || stop != end || count > most_threads) {
    return std::nullopt;
  }
  return count;
}

unsigned thread_count() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, before any thread starts
  if (const std::optional<unsigned> requested = requested_threads(std::getenv("WENDLE_THREADS"))) {
    return *requested;
  }
  return std::clamp(usable_cores(), 1U, default_thread_cap);
}

}  // namespace wendle::threads
