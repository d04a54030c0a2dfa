// Work that must run when a scope ends, also when an exception passes: the
// finally blocks that reset work flags, close settings keys and hide the
// progress window.
#pragma once

#include <utility>

template <typename F>
class Finally {
 public:
  explicit Finally(F f) : f_(std::move(f)) {}
  ~Finally() { f_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  F f_;
};
