/*
 * Provides the real clocks: a private SystemClock reads std::chrono's steady clock and wall clock,
 * and system_clock() hands out one shared instance.
 */
#include "native/base/clock.h"

namespace kova {

namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override {
    return std::chrono::steady_clock::now();
  }
  int64_t epoch_ms() const override { return system_epoch_ms(); }
};

}  // namespace

int64_t system_epoch_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace kova
