/*
 * Builds the phrase that decoders use to name a JSON value's type in error reasons, quoting
 * scalars with their dumped text and naming arrays and objects without their content.
 */
#include "native/base/json.h"

namespace kova {

std::string json_type_phrase(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (j.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + j.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + j.dump() + "`";
    case Json::value_t::string:
      // dump() of a string already includes the double quotes and escapes, so no backticks are
      // added: the value x gives string "x".
      return "string " + j.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace kova
