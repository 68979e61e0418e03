/* my_screens: a program of your own for the Veltra display controller, made from the template
 * of `novixemu new`. It starts the emulator with the settings of the environment (NOVIXEMU_*,
 * `novixemu settings` lists them) and runs the screens on its application thread.
 */
#include <stdio.h>

#include <novixemu.h>

#include "screens.h"

/* A run nobody touches (headless with the autopilot, say) ends after this many frames, unless
 * NOVIXEMU_FRAMES gives a limit of its own. */
#define UNTOUCHED_FRAMES 600u

int main(void) {
    EmulatorParams params;
    /* Fills the whole record: defaults, then the environment; a bad setting ends the process. */
    NOVIXEMU_defaults(NOVIXEMU_VERSION, &params, NOVIXEMU_MODEL_VELTRA);
    params.entry_callback = screens_run;
    if (params.frame_limit == 0 && (params.touch_source == NOVIXEMU_TOUCH_AUTOPILOT ||
                                    params.touch_source == NOVIXEMU_TOUCH_NONE)) {
        params.frame_limit = UNTOUCHED_FRAMES;
        fprintf(stderr, "my_screens: nobody touches this run; it ends after %u frames\n",
                UNTOUCHED_FRAMES);
    }
    /* Returns when the window closes or a headless run ends; its result is the exit status. */
    return NOVIXEMU_run(NOVIXEMU_VERSION, &params);
}
