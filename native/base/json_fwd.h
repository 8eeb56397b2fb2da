// The bridge's JSON type by name, for headers that only pass it along: nlohmann/json.hpp is
// large, and most files that include those headers never build or read a value.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kova {

// Key order matters on the wire (a note's keys go out in record order), so every JSON
// value keeps insertion order.
using Json = nlohmann::ordered_json;

}  // namespace kova
