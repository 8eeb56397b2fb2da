// The event bus: named events with a JSON payload, delivered to every listener of every
// page (the sender's included) and to native listeners.
//
// Transports plug in as sinks: each page connection registers one and forwards what it
// receives to its page. Emission is thread-safe; sinks are called on the emitting thread
// and must hand the delivery to their own thread if they need one.
#pragma once

#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "native/app/registry.h"

namespace kova {

// Letters, digits and "-", "/", ":", "_"; at least one character.
bool is_valid_event_name(std::string_view name);

class EventBus {
 public:
  using Sink = std::function<void(const std::string& name, const Json& payload)>;
  using SinkId = unsigned;

  SinkId subscribe(Sink sink);
  void unsubscribe(SinkId id);

  // Delivers to every sink. Fails (and delivers nothing) for a name outside the rule.
  std::expected<void, std::string> emit(std::string_view name, const Json& payload);

 private:
  std::mutex mu_;
  SinkId next_ = 1;
  std::vector<std::pair<SinkId, Sink>> sinks_;
};

}  // namespace kova
