// Registers the window commands (docking, collapse, pairing, workspace visibility, drags,
// cycling, summon, always-floating, background style) into a registry, backed by one
// Placement. Argument keys and the main/worker split are those of the command catalogue.
#pragma once

#include "native/app/registry.h"
#include "native/placement/placement.h"

namespace kova {

void register_placement_commands(Registry& registry, Placement& placement);

}  // namespace kova
