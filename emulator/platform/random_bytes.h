// Random bytes from the system's own generator (getrandom on Linux, BCryptGenRandom on Windows,
// the browser's crypto.getRandomValues in the page), for names nobody can guess. Never the
// process id, the time or the C library's rand(), which anyone can reproduce.
//
// Contract
// - random_bytes() fills `size` bytes (at most 256 at a time) or returns false, which only a
//   system without a working generator gives; it may wait for the generator to be seeded at boot.
// - unguessable_letters() is `count` lower-case letters and digits drawn from it, 5 random bits
//   each: as many on a file system that ignores case as on one that does not.
#pragma once

#include <cstddef>
#include <string>

namespace novixemu::platform {

bool random_bytes(void* bytes, size_t size);
bool unguessable_letters(size_t count, std::string& letters);

}  // namespace novixemu::platform
