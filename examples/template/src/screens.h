/* screens: the program's screens, one function each, and the loop that moves between them.
 *
 * Each frame the loop sends one display list (CC_LIST_START ... CC_LIST_SWAP) and waits until
 * the coprocessor has executed it; CC_LIST_START waits for the display to take the list before,
 * so the loop runs at the panel's frame rate. Then it reads the touch of the frame just shown:
 * a button acts when the finger that pressed it lifts.
 */
#ifndef SCREENS_H
#define SCREENS_H

/* Calibrates the touch panel, then shows the menu and the counter until the run ends. */
void screens_run(void);

#endif
