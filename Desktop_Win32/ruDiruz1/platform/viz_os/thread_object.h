#pragma once
// One object of T per thread, made at its first use on that thread and destroyed
// when the thread ends, by a thread-specific key's destructor.
//
// Stands in for a thread_local object with a destructor, which is not safe on
// mingw: its runtime frees a thread's thread_local storage before it runs their
// destructors, so such a destructor reads (and frees through) released memory.
//
// The holder itself has no destructor: objects of threads still running stay
// reachable through it while the process ends. An object reached again from
// the destructors of a thread that is ending is made anew and freed in the
// key's next destructor round.

#include <pthread.h>

#include <memory>
#include <stdexcept>

template <class T>
class Per_thread_object {
public:
  Per_thread_object() {
    if (pthread_key_create(&key_, &destroy) != 0) throw std::runtime_error("no thread-specific key");
  }
  Per_thread_object(const Per_thread_object&) = delete;
  Per_thread_object& operator=(const Per_thread_object&) = delete;

  T& get() {
    if (void* p = pthread_getspecific(key_)) return *static_cast<T*>(p);
    auto fresh = std::make_unique<T>();
    if (pthread_setspecific(key_, fresh.get()) != 0) throw std::runtime_error("thread object not attached");
    return *fresh.release();
  }

  // The calling thread's object when it has made one, else null; makes none.
  T* find() const noexcept { return static_cast<T*>(pthread_getspecific(key_)); }

private:
  static void destroy(void* p) { delete static_cast<T*>(p); }

  pthread_key_t key_{};
};
