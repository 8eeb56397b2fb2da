/*
 * Derives each window's level from the shared placement flags and resets every flag to its start
 * value.
 */
#include "native/placement/flags.h"

namespace kova {

// PAIR_EXPANDED outranks the rest: an expanded pair gives 22 even when the strip is also
// collapsed. Otherwise collapsed or always-floating gives 3, else 0.
int64_t sticky_rule_level() {
  if (PAIR_EXPANDED.load()) return kLevelPairExpanded;
  if (STICKY_COLLAPSED.load() || ALWAYS_FLOATING.load()) return kLevelFloating;
  return kLevelNormal;
}

// Unlike the strip, the workspace ignores STICKY_COLLAPSED.
int64_t workspace_rule_level() {
  if (PAIR_EXPANDED.load()) return kLevelPairExpanded;
  if (ALWAYS_FLOATING.load()) return kLevelFloating;
  return kLevelNormal;
}

int64_t edge_zone_rule_level() { return kLevelFloating; }

int64_t rule_level(WindowLabel w) {
  switch (w) {
    case WindowLabel::Sticky:
      return sticky_rule_level();
    case WindowLabel::Workspace:
      return workspace_rule_level();
    case WindowLabel::EdgeZone:
      return edge_zone_rule_level();
  }
  // Reached only for a value outside the three enumerators.
  return kLevelNormal;
}

void reset_placement_flags() {
  DOCK_LEFT = false;
  STICKY_COLLAPSED = false;
  PAIR_EXPANDED = false;
  // The only flag that starts true; each value matches its initialiser in the header.
  ALWAYS_FLOATING = true;
  EDIT_ACTIVE = false;
  WIDTH_DRAG_ACTIVE = false;
  WS_DRAG_ACTIVE = false;
  WS_GESTURE_ACTIVE = false;
  WS_VISIBLE_WIDTH = 14;
  WS_CURRENT_IGNORE = false;
  HEALTH_CHECK_TICKS = 0;
  TEVRA_STYLE_GLASS = false;
  TEVRA_GLASS_APPLIED = false;
  TEVRA_GLASS_WS_APPLIED = false;
  FRAME_CONSTRAIN_PATCHED = false;
  EDGE_ZONE_SHOWN = false;
  EDGE_ZONE_LAST_X = kEdgeZoneUnset;
  EDGE_ZONE_LAST_Y = kEdgeZoneUnset;
}

}  // namespace kova
