/*
 * Drives one StartupSettle through timed resizes: those under 16 ms after the last placement are
 * refused, one at 16 ms passes, and any after end() is refused.
 */
#include "native/shell/desktop_settle.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

using namespace std::chrono_literals;

TEST(StartupSettle, ResizesReplaceAtMostOncePer16msUntilTheSettlePeriodEnds) {
  // Ten seconds past the clock's epoch, so the constructor's one-second backdating stays above it.
  const auto t0 = StartupSettle::Clock::time_point{} + 10s;
  StartupSettle settle(t0);
  static const struct {
    const char* label;
    std::chrono::milliseconds at;  // since creation
    bool end_first;                // the 1.5 s timer fired before this resize
    bool replace;
  } kSteps[] = {
      {"first resize right at creation", 0ms, false, true},
      {"5 ms later", 5ms, false, false},
      {"15 ms after the last placement", 15ms, false, false},
      {"16 ms after the last placement", 16ms, false, true},
      {"at 0.5 s", 500ms, false, true},
      {"5 ms after that", 505ms, false, false},
      {"after the settle period", 2000ms, true, false},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.label);
    // end() runs before the resize it flags, so the 2000 ms step sees settling false and expects
    // no re-placement.
    if (s.end_first) settle.end();
    EXPECT_EQ(settle.on_resize(t0 + s.at), s.replace);
  }
  EXPECT_FALSE(settle.settling());
}

}  // namespace
}  // namespace kova
