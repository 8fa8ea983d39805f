/*
 * Checks the queue's order, its blocking when full and its completeness, using counters and a gate
 * that the jobs share with the test.
 */
#include "host/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace host {
namespace {

TEST(WorkQueue, OneThreadRunsTheJobsInOrderAndFinishRunsThemAll) {
  std::vector<int> order;
  {
    WorkQueue q(1, 4);
    for (int i = 0; i < 100; ++i) q.submit([&order, i] { order.push_back(i); });
    // Joins the worker, so order can be read below without a lock.
    q.finish();
  }
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(WorkQueue, SubmitWaitsWhileTheQueueIsFull) {
  std::atomic<bool> open{false};
  std::atomic<int> done{0};
  WorkQueue q(1, 2);
  // The first job holds the worker; two more fill the queue.
  q.submit([&] {
    while (!open) std::this_thread::yield();
    ++done;
  });
  // The second of these waits until the worker has taken the first job, so after the loop one job
  // runs and two wait.
  for (int i = 0; i < 2; ++i) q.submit([&] { ++done; });
  std::atomic<bool> fourthIn{false};
  std::thread producer([&] {
    q.submit([&] { ++done; });
    fourthIn = true;
  });
  // Time for the producer to reach its blocked submit; a slow start cannot make the check below
  // fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fourthIn);
  open = true;
  producer.join();
  q.drain();
  EXPECT_EQ(done, 4);
}

TEST(WorkQueue, SeveralThreadsRunEveryJobOnce) {
  std::vector<std::atomic<int>> runs(1000);
  WorkQueue q(4, 8);
  for (auto& r : runs) q.submit([&r] { ++r; });
  q.finish();
  for (auto& r : runs) EXPECT_EQ(r, 1);
}

}  // namespace
}  // namespace host
