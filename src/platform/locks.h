// platform/locks.h: the lock types the library's shared state is guarded by.
// Where the C++ library has no threads (the wasm32-wasi build), only one caller
// can ever be inside the library, so the locks there do nothing. Exclusive
// sections take std::lock_guard, which exists in both builds; shared ones take
// SharedLock.
#pragma once

#include <mutex>

#if defined(_LIBCPP_HAS_NO_THREADS)

namespace zt::platform {

// SingleThreadLock: a mutex, shared or exclusive, for a build without threads.
class SingleThreadLock {
 public:
  void lock() {}
  bool try_lock() { return true; }
  void unlock() {}
  void lock_shared() {}
  bool try_lock_shared() { return true; }
  void unlock_shared() {}
};

// SharedLockGuard: holds |lock| shared for its lifetime, like std::shared_lock.
template <class Lock>
class SharedLockGuard {
 public:
  explicit SharedLockGuard(Lock& lock) : lock_(lock) { lock_.lock_shared(); }
  ~SharedLockGuard() { lock_.unlock_shared(); }
  SharedLockGuard(const SharedLockGuard&) = delete;
  SharedLockGuard& operator=(const SharedLockGuard&) = delete;

 private:
  Lock& lock_;
};

using Mutex = SingleThreadLock;
using SharedMutex = SingleThreadLock;
template <class Lock>
using SharedLock = SharedLockGuard<Lock>;

}  // namespace zt::platform

#else

#include <shared_mutex>

namespace zt::platform {

using Mutex = std::mutex;
using SharedMutex = std::shared_mutex;
template <class Lock>
using SharedLock = std::shared_lock<Lock>;

}  // namespace zt::platform

#endif
