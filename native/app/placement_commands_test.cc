/*
 * Tests the placement commands end to end against a simulated window system. The fixture builds
 * two screens and three windows, then points Placement at a per-process temp directory. Its
 * emitter records each event as "name payload", and the fixture registers the commands last, once
 * Placement is wired. One test checks every command's thread and the exact missing-field message
 * for each required key. The other test drives calls through the registry and checks their effects
 * on global flags, window frames, emitted events and passed-through errors.
 */
#include "native/app/placement_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "native/placement/flags.h"
#include "native/windowing/sim_window_system.h"

namespace kova {
namespace {

class PlacementCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The placement flags are globals shared across tests, so they are reset before each test.
    // CallsReachPlacement relies on this reset when it expects WS_VISIBLE_WIDTH to read 14 before
    // any width call succeeds.
    reset_placement_flags();
    // The process id keeps concurrently running test binaries from sharing a directory, and
    // TearDown deletes it.
    dir_ = std::filesystem::temp_directory_path() / ("kova-pcmd-" + std::to_string(::getpid()));
    // Two screens side by side: the second starts at x=1440, where the first ends. The cursor
    // placed at x=2000 below therefore falls on the second screen.
    ws_.set_screens(
        {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}});
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone})
      ws_.add_window(w);
    p_.set_app_data_dir([this] { return dir_; });
    p_.set_zone_sink([](std::string_view) {});
    p_.set_emitter([this](std::string_view name, const nlohmann::ordered_json& payload) {
      events_.push_back(std::string(name) + " " + payload.dump());
    });
    register_placement_commands(reg_, p_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  SimWindowSystem ws_;
  SimMainThread main_;
  // Declared after ws_ and main_, so both exist before Placement is constructed with references to
  // them.
  Placement p_{ws_, main_};
  // Declared after p_, so it is destroyed first and no handler holding &p_ outlives the Placement.
  Registry reg_;
  std::vector<std::string> events_;
};

TEST_F(PlacementCommandsTest, CatalogueNamesKeysAndThreads) {
  struct Case {
    const char* name;
    RunOn run_on;
    const char* key;  // the required argument, or nullptr
  };
  const Case cases[] = {
      {"set_dock_edge", RunOn::Main, "left"},
      {"set_sticky_collapsed", RunOn::Main, "collapsed"},
      {"set_pair_expanded", RunOn::Main, "expanded"},
      {"summon_to_cursor_monitor", RunOn::Main, nullptr},
      {"update_workspace_visible_width", RunOn::Main, "width"},
      {"set_width_drag_active", RunOn::Main, "active"},
      {"set_edit_active", RunOn::Main, "active"},
      {"show_workspace", RunOn::Worker, nullptr},
      {"hide_workspace", RunOn::Worker, nullptr},
      {"focus_workspace", RunOn::Worker, nullptr},
      {"focus_sticky", RunOn::Worker, nullptr},
      {"move_to_active_monitor", RunOn::Worker, nullptr},
      {"set_workspace_drag_active", RunOn::Worker, "active"},
      {"set_ws_gesture_active", RunOn::Worker, "active"},
      {"set_always_floating", RunOn::Main, "floating"},
      {"set_tevra_style", RunOn::Main, "style"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reg_.run_on(c.name), c.run_on) << c.name;
    // Commands without a required key are not called here, because calling them would act on the
    // placement.
    if (!c.key) continue;
    // An empty object leaves every key absent, so decode reports "missing field" rather than a
    // type error.
    auto r = reg_.call(c.name, Json::object());
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), std::string("invalid args `") + c.key + "` for command `" + c.name +
                             "`: missing field `" + c.key + "`");
  }
}

TEST_F(PlacementCommandsTest, CallsReachPlacement) {
  // No argument object at all: summon keeps the current side.
  DOCK_LEFT = true;
  ws_.set_cursor({2000, 500});
  // With the default null argument, from_json keeps an empty object, so opt_boolean yields
  // nullopt.
  auto r = reg_.call("summon_to_cursor_monitor");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(events_, std::vector<std::string>{"expand-here {\"left\":true}"});
  // Summoning to the second screen puts the sticky window at that screen's left edge, x=1440.
  EXPECT_EQ(ws_.window(WindowLabel::Sticky)->frame.x, 1440);

  // Null for the optional side is the same as missing; a wrong type is refused.
  ASSERT_TRUE(reg_.call("summon_to_cursor_monitor", Json{{"left", nullptr}}));
  // A string is present and not null, so opt_boolean decodes it and fails.
  EXPECT_FALSE(reg_.call("summon_to_cursor_monitor", Json{{"left", "yes"}}));

  // A fractional width is refused and leaves the flag alone.
  auto bad = reg_.call("update_workspace_visible_width", Json{{"width", 12.5}});
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with(
      "invalid args `width` for command `update_workspace_visible_width`: "));
  EXPECT_EQ(WS_VISIBLE_WIDTH, 14u);
  // 0 is a valid u32, and Placement stores it as 1.
  ASSERT_TRUE(reg_.call("update_workspace_visible_width", Json{{"width", 0u}}));
  EXPECT_EQ(WS_VISIBLE_WIDTH, 1u);

  ASSERT_TRUE(reg_.call("set_dock_edge", Json{{"left", false}}));
  EXPECT_FALSE(DOCK_LEFT);
  ASSERT_TRUE(reg_.call("set_tevra_style", Json{{"style", " white "}}));
  ASSERT_TRUE(reg_.call("set_pair_expanded", Json{{"expanded", true}}));
  EXPECT_EQ(ws_.window(WindowLabel::Workspace)->level, 22);

  // Errors pass through as their texts.
  ws_.remove_window(WindowLabel::Workspace);
  EXPECT_EQ(reg_.call("move_to_active_monitor").error(), "no workspace window");
  EXPECT_EQ(reg_.call("show_workspace").error(), "no workspace window");
}

}  // namespace
}  // namespace kova
