// The one place that names the coroutine library. Standard <coroutine> where the library has it;
// <experimental/coroutine> where only that exists (clang 14's libc++, used by the browser build).
#pragma once

#if __has_include(<coroutine>) && !defined(ENGINE_USE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "no coroutine support in this standard library"
#endif
