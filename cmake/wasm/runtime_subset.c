/* runtime_subset.c: a C++ runtime function wasi-libc and libc++abi leave out in a
 * build without threads. A thread_local object with a destructor registers it
 * here; the module's one thread is the whole program, so the destructor runs at
 * exit, as a static object's would. */
int __cxa_atexit(void (*destructor)(void*), void* object, void* dso_handle);

int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso_handle) {
  return __cxa_atexit(destructor, object, dso_handle);
}
