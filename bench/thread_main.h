// A main thread of its own for the benchmarks, standing in for the desktop app's GLib main
// loop: posted work runs there in order, and the caller pays the real cross-thread hand-off.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "native/base/main_thread.h"

namespace kova {

class ThreadMain final : public MainThread {
 public:
  ThreadMain() : thread_([this] { run(); }) {}
  ~ThreadMain() override {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mu_);
      queue_.push_back(std::move(work));
    }
    cv_.notify_one();
  }
  bool is_main_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  // Runs what was posted until stopped; work already queued still runs.
  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty() && stop_) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      lock.lock();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace kova
