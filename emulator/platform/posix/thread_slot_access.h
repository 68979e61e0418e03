// POSIX: a thread_local, inline, since a read is a single load. Initial-exec puts it at a fixed
// offset from the thread pointer (no lookup call); the library is small enough to fit the static
// TLS room that a loaded library may take.
#pragma once

namespace novixemu::platform {

namespace detail {
[[gnu::tls_model("initial-exec")]] inline constinit thread_local void* thread_slot = nullptr;
}  // namespace detail

inline void* this_thread_slot() {
    return detail::thread_slot;
}

inline void set_this_thread_slot(void* value) {
    detail::thread_slot = value;
}

}  // namespace novixemu::platform
