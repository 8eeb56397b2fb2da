/*
 * Implements the event name check and the EventBus: a mutex-guarded list of numbered sinks. emit
 * delivers each event to the sinks in the order they subscribed.
 */
#include "native/app/events.h"

#include <algorithm>

namespace kova {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

EventBus::SinkId EventBus::subscribe(Sink sink) {
  std::lock_guard lock(mu_);
  // Ids count up from 1 and are never reused within a bus. Unsubscribing an unknown id does
  // nothing.
  SinkId id = next_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void EventBus::unsubscribe(SinkId id) {
  std::lock_guard lock(mu_);
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

std::expected<void, std::string> EventBus::emit(std::string_view name, const Json& payload) {
  if (!is_valid_event_name(name)) {
    return std::unexpected("invalid event name \"" + std::string(name) + "\"");
  }
  // Copy the sinks so that a sink may subscribe or unsubscribe while being called.
  std::vector<std::pair<SinkId, Sink>> sinks;
  {
    std::lock_guard lock(mu_);
    // A sink that is unsubscribed after this copy is made still receives the current event.
    sinks = sinks_;
  }
  // The name is converted once, so every sink receives the same string.
  std::string n(name);
  for (auto& [id, sink] : sinks) sink(n, payload);
  return {};
}

}  // namespace kova
