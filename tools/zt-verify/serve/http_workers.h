// zt-verify/serve/http_workers.h: a fixed set of threads that run queued jobs in
// order, for the requests the server has read in full.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zt::cli {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  // Drops the jobs still queued and joins the threads once their jobs are done.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);

  // stop_within: drops the queued jobs and waits up to |limit| for the running
  // ones; false when some still run, whose threads are then left to the process
  // (detached), which must end without destroying what the jobs use.
  bool stop_within(std::chrono::milliseconds limit);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zt::cli
