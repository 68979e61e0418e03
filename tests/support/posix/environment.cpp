/*
 * Thin wrappers over setenv and unsetenv; `replace` becomes setenv's overwrite flag.
 */
#include "environment.h"

#include <cstdlib>

namespace test_support {

void set_environment(const char* name, const char* value, bool replace) {
    setenv(name, value, replace ? 1 : 0);
}

void unset_environment(const char* name) {
    unsetenv(name);
}

}  // namespace test_support
