#pragma once
// C++20 coroutines, or the Coroutines TS where the standard library only has that
// (the libc++ of the browser toolchain ships <experimental/coroutine>).
#if __has_include(<coroutine>)
#include <coroutine>
namespace vx::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace vx::coro
#else
#include <experimental/coroutine>
namespace vx::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace vx::coro
#endif
