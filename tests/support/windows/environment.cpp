#include "environment.h"

#include <cstdlib>

namespace test_support {

void set_environment(const char* name, const char* value, bool replace) {
    if (replace || !std::getenv(name))
        _putenv_s(name, value);
}

}  // namespace test_support
