// The async runtime: a small pool of threads running an Asio io_context, for worker
// commands, timed sleeps and the broadcast bus. (The cursor-polling task, which sleeps until
// the pointer moves and then ticks up to 30 times a second, has a thread of its own: see
// native/placement/polling.h.)
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <functional>
#include <thread>
#include <vector>

namespace kova {

class Runtime {
 public:
  explicit Runtime(unsigned threads = 2);
  ~Runtime();  // stops the pool and joins its threads

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void post(std::function<void()> work);
  asio::io_context& io() { return io_; }
  void stop();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

}  // namespace kova
