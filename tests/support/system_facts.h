// What the tests must know about the system they run on, where it changes what a test expects:
// one definition per system (posix/, windows/), as in emulator/platform/.
#pragma once

namespace test_support {

// A display is always there (Windows' own desktop): a refused window is then the module's or
// SDL's reason, never a missing display.
bool display_always_there();

// A device that takes no byte and says the disk is full (Linux's /dev/full), or nullptr where the
// system has none.
const char* full_disk_device();

}  // namespace test_support
