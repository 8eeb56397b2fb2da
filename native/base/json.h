// The JSON type that crosses the bridge, and the wording decoders use for a value's type.
// Shared by the note decoder and the registry's argument decoders, so that every
// "invalid args" reason reads the same.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "native/base/json_fwd.h"

namespace kova {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string json_type_phrase(const Json& j);

}  // namespace kova
