/*
 * Forwards each draw to one replaceable function pointer.
 */
#include "host/platform_random.h"

#include <cstdlib>

namespace {

int c_library_rand() {
    return std::rand();
}

// Never null, so random_next calls it unchecked.
RandomSource installed_source = c_library_rand;

}  // namespace

int random_next() {
    return installed_source();
}

void set_random_source(RandomSource source) {
    installed_source = source ? source : c_library_rand;
}
