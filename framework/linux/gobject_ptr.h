/*
 * Move-only owner of one GObject reference: the explicit constructor adopts the caller's
 * reference, ref() takes a new one, and reset() or the destructor unrefs it once.
 */
#pragma once
// Owning holder for GObject references.
#include <glib-object.h>

#include <utility>

namespace fw::linux {

template <class T>
class GPtr {
 public:
  GPtr() = default;
  // Takes over a reference the caller owns.
  explicit GPtr(T* p) : p_(p) {}
  static GPtr ref(T* p) { return GPtr(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  GPtr(const GPtr&) = delete;
  GPtr& operator=(const GPtr&) = delete;
  GPtr(GPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GPtr& operator=(GPtr&& o) noexcept {
    // A self-move would otherwise unref the object and leave the holder empty.
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~GPtr() { reset(); }

  void reset() {
    if (p_) g_object_unref(p_);
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* release() { return std::exchange(p_, nullptr); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace fw::linux
