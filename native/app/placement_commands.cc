/*
 * Binds each placement command name to a handler that decodes its argument, then calls the
 * matching method on the one Placement captured by reference. That Placement must outlive the
 * registry. Methods that return a ShellResult go through done, so their error text reaches the
 * caller unchanged. The other methods get a null result whenever their argument decodes. Each name
 * is tagged Main or Worker, and the bridge uses that tag to pick the thread.
 */
#include "native/app/placement_commands.h"

namespace kova {

namespace {

// Turns a ShellResult<void> into a CommandResult. Failure keeps its text exactly, for example "no
// workspace window", and success becomes JSON null.
CommandResult done(const ShellResult<void>& r) {
  if (!r) return std::unexpected(r.error());
  return Json();
}

// A command taking one bool argument and returning nothing.
void add_bool(Registry& registry, const char* name, RunOn run_on, const char* key,
              std::function<void(bool)> apply) {
  // The lambda copies the key pointer, so key must outlive the registry entry, as the string
  // literals passed here do. On a decoding failure the full "invalid args" message is returned and
  // apply is never called.
  registry.add(name, run_on, [key, apply](const Args& args) -> CommandResult {
    auto v = args.boolean(key);
    if (!v) return std::unexpected(v.error());
    apply(*v);
    return Json();
  });
}

}  // namespace

void register_placement_commands(Registry& registry, Placement& p) {
  // Registered directly rather than through add_bool because set_dock_edge can fail and its error
  // must be returned.
  registry.add("set_dock_edge", RunOn::Main, [&p](const Args& args) -> CommandResult {
    auto left = args.boolean("left");
    if (!left) return std::unexpected(left.error());
    return done(p.set_dock_edge(*left));
  });
  add_bool(registry, "set_sticky_collapsed", RunOn::Main, "collapsed",
           [&p](bool v) { p.set_sticky_collapsed(v); });
  add_bool(registry, "set_pair_expanded", RunOn::Main, "expanded",
           [&p](bool v) { p.set_pair_expanded(v); });
  registry.add("summon_to_cursor_monitor", RunOn::Main, [&p](const Args& args) -> CommandResult {
    // Missing or null "left" gives nullopt, which is passed on as is, so summon keeps the current
    // side. A present non-boolean fails before summon runs.
    auto left = args.opt_boolean("left");
    if (!left) return std::unexpected(left.error());
    p.summon_to_cursor_monitor(*left);
    return Json();
  });
  registry.add("update_workspace_visible_width", RunOn::Main,
               [&p](const Args& args) -> CommandResult {
                 // u32 refuses negatives, fractions and values above 4294967295. The value is
                 // passed on unchanged, and any clamping is Placement's.
                 auto width = args.u32("width");
                 if (!width) return std::unexpected(width.error());
                 p.update_workspace_visible_width(*width);
                 return Json();
               });
  add_bool(registry, "set_width_drag_active", RunOn::Main, "active",
           [&p](bool v) { p.set_width_drag_active(v); });
  add_bool(registry, "set_edit_active", RunOn::Main, "active",
           [&p](bool v) { p.set_edit_active(v); });
  // These handlers ignore Args, so any argument object, even one with unknown members, is
  // accepted.
  registry.add("show_workspace", RunOn::Worker,
               [&p](const Args&) { return done(p.show_workspace()); });
  registry.add("hide_workspace", RunOn::Worker,
               [&p](const Args&) { return done(p.hide_workspace()); });
  registry.add("focus_workspace", RunOn::Worker,
               [&p](const Args&) { return done(p.focus_workspace()); });
  registry.add("focus_sticky", RunOn::Worker, [&p](const Args&) { return done(p.focus_sticky()); });
  registry.add("move_to_active_monitor", RunOn::Worker,
               [&p](const Args&) { return done(p.move_to_active_monitor()); });
  add_bool(registry, "set_workspace_drag_active", RunOn::Worker, "active",
           [&p](bool v) { p.set_workspace_drag_active(v); });
  add_bool(registry, "set_ws_gesture_active", RunOn::Worker, "active",
           [&p](bool v) { p.set_ws_gesture_active(v); });
  add_bool(registry, "set_always_floating", RunOn::Main, "floating",
           [&p](bool v) { p.set_always_floating(v); });
  // The style text is passed without trimming or validation, so " white " arrives with its spaces.
  registry.add("set_tevra_style", RunOn::Main, [&p](const Args& args) -> CommandResult {
    auto style = args.text("style");
    if (!style) return std::unexpected(style.error());
    return done(p.set_tevra_style(*style));
  });
}

}  // namespace kova
