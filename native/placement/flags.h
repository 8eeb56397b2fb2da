// Process-wide placement flags and the level rule.
//
// The flags are shared by command handlers (main thread and workers), the cursor-polling
// task and the main thread, so each is an atomic read without locks. A torn combination
// seen by the polling task is repaired by a later health check.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "native/windowing/window_system.h"

namespace kova {

inline std::atomic<bool> DOCK_LEFT{false};  // replaced at start-up by the persisted side
inline std::atomic<bool> STICKY_COLLAPSED{false};
inline std::atomic<bool> PAIR_EXPANDED{false};
inline std::atomic<bool> ALWAYS_FLOATING{true};
inline std::atomic<bool> EDIT_ACTIVE{false};
inline std::atomic<bool> WIDTH_DRAG_ACTIVE{false};
inline std::atomic<bool> WS_DRAG_ACTIVE{false};
inline std::atomic<bool> WS_GESTURE_ACTIVE{false};
inline std::atomic<uint32_t> WS_VISIBLE_WIDTH{14};
inline std::atomic<bool> WS_CURRENT_IGNORE{false};  // set true at start-up
inline std::atomic<uint32_t> HEALTH_CHECK_TICKS{0};

// Background style and glass.
inline std::atomic<bool> TEVRA_STYLE_GLASS{false};
inline std::atomic<bool> TEVRA_GLASS_APPLIED{false};
inline std::atomic<bool> TEVRA_GLASS_WS_APPLIED{false};
inline std::atomic<bool> FRAME_CONSTRAIN_PATCHED{false};

// Edge-zone state; summon hides the zone, the polling task drives it otherwise.
inline constexpr int64_t kEdgeZoneUnset = std::numeric_limits<int64_t>::min();
inline std::atomic<bool> EDGE_ZONE_SHOWN{false};
inline std::atomic<int64_t> EDGE_ZONE_LAST_X{kEdgeZoneUnset};
inline std::atomic<int64_t> EDGE_ZONE_LAST_Y{kEdgeZoneUnset};

// Window levels.
inline constexpr int64_t kLevelNormal = 0;
inline constexpr int64_t kLevelFloating = 3;
inline constexpr int64_t kLevelAlwaysOnTop = 5;  // what the shell's always-on-top setting gives
inline constexpr int64_t kLevelPairExpanded = 22;

// The level rule, from the current flags.
int64_t sticky_rule_level();
int64_t workspace_rule_level();
int64_t edge_zone_rule_level();  // always 3
int64_t rule_level(WindowLabel w);

// Puts every flag above back to its initial value (tests; a fresh process starts there).
void reset_placement_flags();

}  // namespace kova
