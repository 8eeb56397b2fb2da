// Time, read one way: wall-clock epoch milliseconds and the steady clock, behind an interface
// that tests drive themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace kova {

// Wall-clock epoch milliseconds.
int64_t system_epoch_ms();
// The same as an injectable function, for code that only needs the wall clock.
using EpochClock = std::function<int64_t()>;

// Both time sources, abstract so that tests can drive them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point steady_now() const = 0;
  virtual int64_t epoch_ms() const = 0;
};

// The real clocks.
Clock& system_clock();

}  // namespace kova
