// Getting work done on the main thread with a bounded wait.
//
// dispatch_to_main runs `work` in place when called on the main thread (so the main thread
// never waits on itself); otherwise it posts it and waits at most `bound` (50 ms unless a
// caller asks otherwise) for its value. Work that finishes after the waiter gave up still
// runs; its value is discarded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "native/base/main_thread.h"

namespace kova {

enum class MainErr : uint8_t { Panicked, DispatchFailed, Timeout };
std::string_view main_err_name(MainErr e);  // "Panicked", "DispatchFailed", "Timeout"

inline constexpr std::chrono::milliseconds kMainWaitBound{50};

namespace detail {

// A one-slot channel. `closed` is set when the posted closure is destroyed without having
// sent, so the waiter does not sit out the whole bound for nothing.
template <typename T>
struct OneShot {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<T> value;
  bool closed = false;
};

template <typename T>
struct Sender {
  std::shared_ptr<OneShot<T>> chan;
  explicit Sender(std::shared_ptr<OneShot<T>> c) : chan(std::move(c)) {}
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() {
    std::lock_guard lock(chan->mu);
    chan->closed = true;
    chan->cv.notify_all();
  }
  void send(T v) {
    std::lock_guard lock(chan->mu);
    if (!chan->value) chan->value.emplace(std::move(v));
    chan->cv.notify_all();
  }
};

struct Unit {};

}  // namespace detail

template <typename F>
using DispatchValue = std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, detail::Unit,
                                         std::invoke_result_t<F&>>;

// Returns the work's value (detail::Unit for void work) or the failure.
template <typename F>
std::expected<DispatchValue<F>, MainErr> dispatch_to_main(
    MainThread& main, F work, std::chrono::milliseconds bound = kMainWaitBound) {
  using T = DispatchValue<F>;
  if (main.is_main_thread()) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      work();
      return T{};
    } else {
      return work();
    }
  }
  auto chan = std::make_shared<detail::OneShot<T>>();
  auto sender = std::make_shared<detail::Sender<T>>(chan);
  bool ran_or_dropped_during_post = false;
  {
    // A closure destroyed unrun inside post() means the main loop refused it.
    std::weak_ptr<detail::Sender<T>> probe = sender;
    main.post([sender = std::move(sender), work = std::move(work)]() mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        work();
        sender->send(T{});
      } else {
        sender->send(work());
      }
    });
    ran_or_dropped_during_post = probe.expired();
  }
  std::unique_lock lock(chan->mu);
  if (ran_or_dropped_during_post && !chan->value) return std::unexpected(MainErr::DispatchFailed);
  chan->cv.wait_for(lock, bound, [&] { return chan->value.has_value() || chan->closed; });
  if (chan->value) return std::move(*chan->value);
  return std::unexpected(MainErr::Timeout);
}

// Posts `work` without waiting: in place on the main thread, else queued in posting order.
template <typename F>
void post_to_main(MainThread& main, F work) {
  if (main.is_main_thread()) {
    work();
  } else {
    main.post(std::move(work));
  }
}

}  // namespace kova
