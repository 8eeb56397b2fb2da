/*
 * Gives each MainErr its printable name; "?" is returned for a value outside the enumerators.
 */
#include "native/base/dispatch.h"

namespace kova {

std::string_view main_err_name(MainErr e) {
  switch (e) {
    case MainErr::Panicked:
      return "Panicked";
    case MainErr::DispatchFailed:
      return "DispatchFailed";
    case MainErr::Timeout:
      return "Timeout";
  }
  return "?";
}

}  // namespace kova
