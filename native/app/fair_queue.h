// Runs tasks that arrive in lanes (one lane per page) on an executor, at most `slots` at a
// time, taking the lanes in turn: a page with a long queue of calls holds another page back by
// at most `slots` tasks. Within a lane tasks run one at a time, in arrival order.
//
//   push(A,a1..a8), push(B,b1), slots 1:   a1 b1 a2 a3 ... a8
//
// Thread-safe. Tasks that are still queued or running when the queue is destroyed keep its
// state alive; queued tasks of a closed lane, or of a destroyed queue, are dropped.
#pragma once

#include <functional>
#include <memory>

namespace kova {

class FairQueue {
 public:
  using Task = std::function<void()>;
  // Hands a task to the executor (a thread pool, the main loop). May run it at once.
  using Post = std::function<void(Task)>;
  using Lane = unsigned;

  FairQueue(Post post, unsigned slots);
  ~FairQueue();
  FairQueue(const FairQueue&) = delete;
  FairQueue& operator=(const FairQueue&) = delete;

  Lane open_lane();
  // Drops the lane's queued tasks; a running one finishes.
  void close_lane(Lane lane);
  void push(Lane lane, Task task);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kova
