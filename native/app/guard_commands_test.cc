/*
 * Checks that set_cloak_pref runs on the main thread, stores both values and answers null. A
 * non-boolean argument must fail with the argument error and leave the flag unchanged.
 */
#include "native/app/guard_commands.h"

#include <gtest/gtest.h>

#include "native/guards/power.h"

namespace kova {
namespace {

TEST(GuardCommands, SetCloakPref) {
  Registry reg;
  register_guard_commands(reg);
  EXPECT_EQ(reg.run_on("set_cloak_pref"), RunOn::Main);

  // The flag is set to false first, so the later call is seen to change it.
  ASSERT_TRUE(reg.call("set_cloak_pref", Json{{"enabled", false}}).has_value());
  EXPECT_FALSE(CLOAK_PREF.load());
  auto r = reg.call("set_cloak_pref", Json{{"enabled", true}});
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->is_null());
  EXPECT_TRUE(CLOAK_PREF.load());

  // A malformed argument fails with the shell's message and leaves the preference alone.
  auto bad = reg.call("set_cloak_pref", Json{{"enabled", "no"}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("invalid args `enabled` for command `set_cloak_pref`"),
            std::string::npos);
  EXPECT_TRUE(CLOAK_PREF.load());
}

}  // namespace
}  // namespace kova
