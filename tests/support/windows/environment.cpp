#include "environment.h"

#include <cstdlib>

namespace test_support {

void set_environment(const char* name, const char* value, bool replace) {
    if (replace || !std::getenv(name))
        _putenv_s(name, value);
}

// An empty value removes the variable on Windows.
void unset_environment(const char* name) {
    _putenv_s(name, "");
}

}  // namespace test_support
