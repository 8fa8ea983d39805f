// Jobs for worker threads behind a bounded queue: the machine's thread hands
// over work (a frame to hash, encode or pipe) and only waits when the queue
// is full, so the capture keeps pace without holding an unbounded backlog.
// With one thread the jobs run in the order they came.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class WorkQueue {
 public:
  WorkQueue(int threads, size_t capacity);
  ~WorkQueue();  // runs what is queued, then joins
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Blocks while `capacity` jobs wait.
  void submit(std::function<void()> job);
  // Waits until every job submitted so far has run.
  void drain();
  // drain(), then the threads end; no submit after it.
  void finish();

 private:
  void work();
  std::mutex mutex_;
  // One waiter woken at a time: a job for a worker, room for the producer;
  // drain() waits for the last job to end.
  std::condition_variable jobReady_, roomFree_, idle_;
  std::deque<std::function<void()>> jobs_;
  size_t capacity_;
  size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Worker threads for work that can run side by side (PNG encoding): every
// core but the machine's, at least one, at most 16.
int sideBySideThreads();

}  // namespace host
