/*
 * Tests the autostart entry inside a temporary home: the command round trip, the XDG_CONFIG_HOME
 * override, the desktop's own Hidden switch, and the table of Exec quoting cases.
 */
#include "native/app/autostart.h"

#include <gtest/gtest.h>

#include "native/store/test_home.h"

namespace kova {
namespace {

using Autostart = testing_support::TempHome;

TEST_F(Autostart, OnWritesTheEntryOffRemovesIt) {
  ::unsetenv("XDG_CONFIG_HOME");
  Registry r;
  register_autostart_commands(r);
  const auto entry = home_ / ".config" / "autostart" / "kova.desktop";
  EXPECT_EQ(r.call("autostart_enabled").value(), Json(false));
  ASSERT_TRUE(r.call("set_autostart", Json{{"enabled", true}}));
  EXPECT_EQ(r.call("autostart_enabled").value(), Json(true));
  const std::string text = read(entry);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_NE(text.find("\nExec="), std::string::npos);
  ASSERT_TRUE(r.call("set_autostart", Json{{"enabled", false}}));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(r.call("autostart_enabled").value(), Json(false));
  EXPECT_TRUE(r.call("set_autostart", Json{{"enabled", false}})) << "removing twice is fine";
  // A string where a boolean is expected fails while the arguments are read, before the file is
  // touched.
  EXPECT_FALSE(r.call("set_autostart", Json{{"enabled", "yes"}}));
}

TEST_F(Autostart, FollowsXdgConfigHomeAndTheUsersOwnSwitch) {
  ::setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  ASSERT_TRUE(set_autostart(true, "/usr/bin/kova"));
  const auto entry = home_ / "cfg" / "autostart" / "kova.desktop";
  ASSERT_TRUE(std::filesystem::exists(entry));
  EXPECT_TRUE(autostart_enabled());
  // Appending Hidden=true switches autostart off even though the file still exists.
  write(entry, read(entry) + "Hidden=true\n");  // switched off in the desktop's own settings
  EXPECT_FALSE(autostart_enabled());
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(DesktopExec, QuotesAndEscapesWhatTheExecKeyWouldReadOtherwise) {
  const struct {
    const char* program;
    const char* exec;
  } kCases[] = {
      {"/usr/bin/kova", "/usr/bin/kova"},
      {"/opt/my apps/kova", "\"/opt/my apps/kova\""},
      {"/x/100%/kova", "/x/100%%/kova"},
      {"/x/$HOME/`id`/\"q\"/b\\s", "\"/x/\\$HOME/\\`id\\`/\\\"q\\\"/b\\\\s\""},
  };
  // Example: "/x/100%/kova" contains no reserved character, so it stays unquoted and only its '%'
  // is doubled.
  for (const auto& c : kCases) EXPECT_EQ(desktop_exec_argument(c.program), c.exec) << c.program;
  EXPECT_NE(autostart_entry_text("/a b/kova").find("\nExec=\"/a b/kova\"\n"), std::string::npos);
}

}  // namespace
}  // namespace kova
