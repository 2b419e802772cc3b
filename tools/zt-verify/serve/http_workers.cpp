// zt-verify/serve/http_workers.cpp: the worker threads.
#include "serve/http_workers.h"

namespace zt::cli {

WorkerPool::WorkerPool(std::size_t threads) {
  // Each thread runs work() at once and waits on ready_ until a job or a stop arrives.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

bool WorkerPool::stop_within(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  jobs_.clear();
  ready_.notify_all();
  // Workers notify idle_ after each job, so this rechecks until running_ is zero or limit passes.
  if (idle_.wait_for(lock, limit, [this] { return running_ == 0; })) return true;
  // Detached threads are no longer joinable, so the destructor's join loop skips them.
  for (std::thread& thread : threads_) thread.detach();
  return false;
}

void WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the same lock as the pop, so stop_within never misses a job already taken.
      ++running_;
    }
    job();
    std::lock_guard lock(mutex_);
    --running_;
    idle_.notify_all();
  }
}

}  // namespace zt::cli
