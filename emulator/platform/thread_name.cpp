/*
 * Names the calling thread through pthread_setname_np on Linux; elsewhere the name is ignored.
 */
#include "platform/thread_name.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace novixemu {

void name_this_thread(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

}  // namespace novixemu
