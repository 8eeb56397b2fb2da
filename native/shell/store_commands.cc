#include "native/shell/store_commands.h"

namespace kova {

// Filled in with the store commands.
void register_store_commands(Registry&) {}

}  // namespace kova
