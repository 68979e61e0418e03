// Setting an environment variable of this process, on either system.
#pragma once

namespace test_support {

// Sets `name` to `value`; with `replace` false an existing value is kept.
void set_environment(const char* name, const char* value, bool replace = true);

// Removes `name` from the environment.
void unset_environment(const char* name);

}  // namespace test_support
