/*
 * Runs submitted jobs on a fixed set of threads that share one deque, with mutex_ guarding the
 * deque, running_ and stopping_. A job passes from submit to a worker, which runs it with the lock
 * released, so jobs can overlap. Ending sets stopping_, lets the workers empty the deque and joins
 * them.
 */
#include "host/work_queue.h"

#include <algorithm>

namespace host {

WorkQueue::WorkQueue(int threads, size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

WorkQueue::~WorkQueue() { finish(); }

void WorkQueue::submit(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  roomFree_.wait(lock, [this] { return jobs_.size() < capacity_; });
  jobs_.push_back(std::move(job));
  lock.unlock();
  jobReady_.notify_one();
}

void WorkQueue::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void WorkQueue::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A second call, such as the destructor's after an explicit finish, ends here.
    if (threads_.empty()) return;
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void WorkQueue::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Counted under the same lock as the pop, or drain could see an empty queue while this job has
    // yet to run.
    ++running_;
    lock.unlock();
    roomFree_.notify_one();
    job();
    job = nullptr;  // what it held goes before the queue counts it done
    lock.lock();
    --running_;
    if (jobs_.empty() && running_ == 0) idle_.notify_all();
  }
}

int sideBySideThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, which gives 1 here; 8 cores give
  // 7.
  return int(std::clamp<unsigned>(cores > 1 ? cores - 1 : 1, 1, 16));
}

}  // namespace host
