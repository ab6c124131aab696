#pragma once
// A pointer that owns one reference to a counted object while non-null.

#include <new>
#include <utility>

#include "platform/zoZE010/interlocked.h"

inline void call_last_reference_removed(h_target* object) { object->last_reference_removed(); }

// Drops one reference; the thread whose decrement reaches 0 runs
// last_reference_removed, exactly once.
inline void release_reference(h_target* object) {
  if (object && interlocked_decrement_is_zero(object->reference_count)) call_last_reference_removed(object);
}

inline void add_reference(h_target* object) noexcept {
  if (object) interlocked_increment(object->reference_count);
}

template <class T = h_target>
class counted_ptr {
public:
  counted_ptr() noexcept = default;
  counted_ptr(T* p) noexcept : p_(p) { add_reference(p_); }
  counted_ptr(const counted_ptr& other) noexcept : p_(other.p_) { add_reference(p_); }
  counted_ptr(counted_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~counted_ptr() { release(); }

  counted_ptr& operator=(const counted_ptr& other) { return assign(other.p_); }
  counted_ptr& operator=(counted_ptr&& other) {
    if (this != &other) {
      T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      release_reference(old);
    }
    return *this;
  }
  counted_ptr& operator=(T* p) { return assign(p); }

  // The new reference is taken before the old one is dropped, so assigning
  // a pointer to itself is harmless.
  counted_ptr& assign(T* p) {
    T* old = p_;
    p_ = p;
    add_reference(p_);
    release_reference(old);
    return *this;
  }

  void release() {
    T* old = std::exchange(p_, nullptr);
    release_reference(old);
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

private:
  T* p_ = nullptr;
};

template <class T>
counted_ptr<T>* counted_ptr_init_null(counted_ptr<T>* p) {
  // The pointer's storage holds no reference yet.
  new (p) counted_ptr<T>();
  return p;
}

template <class T>
T* counted_ptr_get(const counted_ptr<T>& p) noexcept {
  return p.get();
}

template <class T>
counted_ptr<T>& counted_ptr_assign(counted_ptr<T>& p, T* raw) {
  return p.assign(raw);
}

template <class T>
counted_ptr<T>& counted_ptr_assign(counted_ptr<T>& p, const counted_ptr<T>& other) {
  return p.assign(other.get());
}

template <class T>
void counted_ptr_release(counted_ptr<T>& p) {
  p.release();
}
