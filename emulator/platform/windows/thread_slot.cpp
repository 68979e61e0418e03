#include "platform/thread_slot.h"

#include <windows.h>

namespace novixemu::platform {
namespace {

// MinGW's GCC has no native thread-local storage: it emulates thread_local through a function
// call with a lookup on every access, which cost 12.5 ns a read under Wine, more than the rest
// of a bus byte. A slot of the system's own TLS reads in about 2 ns. The index is taken when the
// DLL is loaded, before any thread can use it, and never given back.
const DWORD slot_index = TlsAlloc();

}  // namespace

void* this_thread_slot() {
    // With no index to be had (TLS_OUT_OF_INDEXES) every thread reads nullptr: no thread counts
    // as the application's, so its bus calls answer 0, as they do after a run.
    return slot_index == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(slot_index);
}

void set_this_thread_slot(void* value) {
    if (slot_index != TLS_OUT_OF_INDEXES)
        TlsSetValue(slot_index, value);
}

}  // namespace novixemu::platform
