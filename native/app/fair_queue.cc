/*
 * Implements FairQueue on a shared State that holds each lane's queued tasks and a line of lanes
 * waiting for a turn. push queues a task and, if the lane is idle, adds the lane to the back of
 * the line. take_startable then hands out front tasks while slots are free. Each task, once done,
 * calls finished, which frees its slot and puts its lane back behind every other waiting lane.
 * Tasks are posted only after the mutex is released.
 */
#include "native/app/fair_queue.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace kova {

struct FairQueue::State : std::enable_shared_from_this<State> {
  struct LaneState {
    std::deque<Task> tasks;
    bool running = false;
    bool waiting = false;  // in `turns`
  };

  Post post;
  unsigned slots;
  std::mutex mu;
  bool open = true;
  Lane next_lane = 1;
  unsigned running = 0;
  std::map<Lane, LaneState> lanes;
  std::deque<Lane> turns;  // lanes with a task to run and none running, in turn order

  // Takes the tasks that may start now; the caller posts them after unlocking, so an
  // executor that runs a task at once cannot re-enter under the lock.
  std::vector<std::pair<Lane, Task>> take_startable() {
    std::vector<std::pair<Lane, Task>> out;
    // The loop stops when the queue is closed, every slot is in use, or no lane waits. Lanes
    // closed while in `turns` are found missing or empty here and dropped from the line.
    while (open && running < slots && !turns.empty()) {
      Lane lane = turns.front();
      turns.pop_front();
      auto it = lanes.find(lane);
      if (it == lanes.end() || it->second.tasks.empty()) continue;
      LaneState& l = it->second;
      l.waiting = false;
      l.running = true;
      ++running;
      out.emplace_back(lane, std::move(l.tasks.front()));
      l.tasks.pop_front();
    }
    return out;
  }

  void start(std::vector<std::pair<Lane, Task>> tasks) {
    for (auto& [lane, task] : tasks) {
      // Each posted task holds shared_from_this, so State outlives the FairQueue's destructor
      // until every in-flight task has called finished.
      post([self = shared_from_this(), lane, task = std::move(task)] {
        task();
        self->finished(lane);
      });
    }
  }

  void finished(Lane lane) {
    std::vector<std::pair<Lane, Task>> next;
    {
      std::lock_guard lock(mu);
      // The slot is freed even when the lane was closed while its task ran.
      --running;
      auto it = lanes.find(lane);
      if (it != lanes.end()) {
        it->second.running = false;
        // Back of the line: every other waiting lane goes first.
        if (!it->second.tasks.empty()) {
          // Example with slots 1: while a1 runs, B waits in `turns`. Finishing a1 puts A behind B,
          // so b1 runs next.
          it->second.waiting = true;
          turns.push_back(lane);
        }
      }
      next = take_startable();
    }
    start(std::move(next));
  }
};

FairQueue::FairQueue(Post post, unsigned slots) : state_(std::make_shared<State>()) {
  state_->post = std::move(post);
  // A slot count of zero is treated as one; with zero, take_startable would never start anything.
  state_->slots = slots == 0 ? 1 : slots;
}

FairQueue::~FairQueue() {
  std::lock_guard lock(state_->mu);
  state_->open = false;
  // Once open is false, take_startable starts nothing and push drops tasks. Running tasks still
  // call finished, which finds no lane.
  state_->lanes.clear();
  state_->turns.clear();
}

FairQueue::Lane FairQueue::open_lane() {
  std::lock_guard lock(state_->mu);
  Lane lane = state_->next_lane++;
  // operator[] creates an empty, idle lane.
  state_->lanes[lane];
  return lane;
}

void FairQueue::close_lane(Lane lane) {
  std::lock_guard lock(state_->mu);
  // The lane's queued tasks are dropped. Its stale entry in `turns` is skipped later, and a
  // running task's finished call finds no lane.
  state_->lanes.erase(lane);
}

void FairQueue::push(Lane lane, Task task) {
  std::vector<std::pair<Lane, Task>> now;
  {
    std::lock_guard lock(state_->mu);
    auto it = state_->lanes.find(lane);
    if (!state_->open || it == state_->lanes.end()) return;
    it->second.tasks.push_back(std::move(task));
    // A lane that is running or already waiting gets no second entry; finished requeues it if
    // tasks remain.
    if (!it->second.running && !it->second.waiting) {
      it->second.waiting = true;
      state_->turns.push_back(lane);
    }
    now = state_->take_startable();
  }
  state_->start(std::move(now));
}

}  // namespace kova
