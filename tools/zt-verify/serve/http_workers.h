// zt-verify/serve/http_workers.h: a fixed set of threads that run queued jobs in
// order, for the requests the server has read in full.
#pragma once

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
  // Finishes the jobs already running, drops those still queued, joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zt::cli
