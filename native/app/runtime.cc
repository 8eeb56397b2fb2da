/*
 * Runs a pool of at least one thread on one io_context. The work guard keeps the threads running
 * while idle until stop() releases it, stops the context and joins them.
 */
#include "native/app/runtime.h"

#include <asio/post.hpp>

namespace kova {

Runtime::Runtime(unsigned threads) : guard_(asio::make_work_guard(io_)) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::post(std::function<void()> work) { asio::post(io_, std::move(work)); }

void Runtime::stop() {
  guard_.reset();
  io_.stop();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

}  // namespace kova
