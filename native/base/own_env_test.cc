#include "native/base/own_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

namespace kova {
namespace {

bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

bool names(const std::vector<std::string>& env, const std::string& name) {
  return std::any_of(env.begin(), env.end(),
                     [&](const std::string& e) { return e.starts_with(name + "="); });
}

// What KOVA sets for itself stays out of the environment of programs it starts for the user:
// a variable it added is left out, one it overrode is given back as the user had it, one the
// user had already set is kept as it is, and everything else passes through.
TEST(OwnEnv, ProgramsForTheUserGetTheEnvironmentKovaWasStartedWith) {
  ::setenv("KOVA_T_OVERRIDDEN", "user", 1);
  ::setenv("KOVA_T_KEPT", "user", 1);
  ::setenv("KOVA_T_OTHER", "x", 1);
  ::unsetenv("KOVA_T_ADDED");

  set_own_env("KOVA_T_ADDED", "1", false);
  set_own_env("KOVA_T_OVERRIDDEN", "kova", true);
  set_own_env("KOVA_T_OVERRIDDEN", "kova again", true);  // still given back as the user had it
  set_own_env("KOVA_T_KEPT", "kova", false);

  EXPECT_STREQ(::getenv("KOVA_T_ADDED"), "1");
  EXPECT_STREQ(::getenv("KOVA_T_OVERRIDDEN"), "kova again");
  EXPECT_STREQ(::getenv("KOVA_T_KEPT"), "user");

  const auto env = user_environment();
  EXPECT_FALSE(names(env, "KOVA_T_ADDED"));
  EXPECT_TRUE(has(env, "KOVA_T_OVERRIDDEN=user"));
  EXPECT_TRUE(has(env, "KOVA_T_KEPT=user"));
  EXPECT_TRUE(has(env, "KOVA_T_OTHER=x"));
  EXPECT_EQ(std::count_if(env.begin(), env.end(),
                          [](const std::string& e) { return e.starts_with("KOVA_T_OVERRIDDEN="); }),
            1);
}

}  // namespace
}  // namespace kova
