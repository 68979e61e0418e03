/* screens: see screens.h. Three screens: the touch calibration, a menu with one button, and a
 * counter with two. Buttons are tagged rectangles; REG_TOUCHED_TAG names the one under the
 * finger. */
#include "screens.h"

#include <stdio.h>

#include <novixemu/chip.h>

#include "chip_bus.h"

enum Screen { MENU, COUNTER };
enum Tag { NO_TAG, TAG_COUNT, TAG_ADD, TAG_BACK };

struct Button {
    enum Tag tag;
    int x, y, width, height; /* pixels */
    const char* label;
};

static const struct Button COUNT_BUTTON = {TAG_COUNT, 160, 130, 160, 56, "Count"};
static const struct Button ADD_BUTTON = {TAG_ADD, 280, 180, 160, 56, "+1"};
static const struct Button BACK_BUTTON = {TAG_BACK, 40, 180, 160, 56, "Back"};

static void text(int x, int y, uint32_t font, const char* words) {
    fifo_put(CC_PRINT_TEXT);
    fifo_put(cc_position(x, y));
    fifo_put(cc_font_options(font, OPT_CENTER_X | OPT_CENTER_Y));
    fifo_put_text(words);
}

/* A rectangle with rounded corners (the line thickness rounds them), tagged, and its label. */
static void button(const struct Button* b, enum Tag pressed) {
    const int radius = 8;
    fifo_put(dl_rgb(b->tag == pressed ? 0x5C8DE0 : 0x2E5CB8));
    fifo_put(dl_line_thickness((uint32_t)radius * 16));
    fifo_put(dl_set_tag(b->tag));
    fifo_put(dl_begin_prims(PRIM_RECTANGLES));
    fifo_put(dl_vertex_fine((b->x + radius) * 16, (b->y + radius) * 16));
    fifo_put(dl_vertex_fine((b->x + b->width - radius) * 16, (b->y + b->height - radius) * 16));
    fifo_put(dl_rgb(0xFFFFFF));
    text(b->x + b->width / 2, b->y + b->height / 2, FONT_28, b->label); /* tagged too */
    fifo_put(dl_set_tag(NO_TAG));
}

static void begin_screen(void) {
    fifo_begin();
    fifo_put(CC_LIST_START);
    fifo_put(dl_clear_rgb(0x101820));
    fifo_put(dl_clear_buffers(1, 1, 1));
}

static void end_screen(void) {
    fifo_put(dl_list_end());
    fifo_put(CC_LIST_SWAP);
    fifo_end();
}

/* The calibration shows the list started before it beside each of its three targets. Targets
 * tapped too close together fail, and it asks again. */
static void calibrate(void) {
    for (;;) {
        begin_screen();
        fifo_put(dl_rgb(0xFFFFFF));
        text(240, 136, FONT_28, "Tap each dot");
        fifo_put(CC_TOUCH_CALIBRATE);
        const uint32_t result_at = fifo_next_offset();
        fifo_put(0); /* the coprocessor writes the result here: 1 calibrated, 0 not */
        fifo_end();
        if (chip_read(MEM_COMMAND_FIFO + result_at, 4) != 0)
            return;
        fprintf(stderr, "screens: the calibration failed; tap each dot again\n");
    }
}

static void menu_screen(enum Tag pressed) {
    begin_screen();
    fifo_put(dl_rgb(0xFFFFFF));
    text(240, 70, FONT_28, "My first screens");
    button(&COUNT_BUTTON, pressed);
    end_screen();
}

static void counter_screen(unsigned count, enum Tag pressed) {
    begin_screen();
    fifo_put(dl_rgb(0xFFD040));
    fifo_put(CC_PRINT_NUMBER);
    fifo_put(cc_position(240, 90));
    fifo_put(cc_font_options(FONT_28, OPT_CENTER_X | OPT_CENTER_Y));
    fifo_put(count);
    fifo_put(dl_rgb(0xFFFFFF));
    text(240, 40, FONT_26, "Taps counted");
    button(&ADD_BUTTON, pressed);
    button(&BACK_BUTTON, pressed);
    end_screen();
}

void screens_run(void) {
    chip_start();
    calibrate();
    enum Screen screen = MENU;
    enum Tag pressed = NO_TAG;
    unsigned count = 0;
    for (;;) {
        if (screen == MENU)
            menu_screen(pressed);
        else
            counter_screen(count, pressed);
        /* The touch of the frame just shown: a press picks a button, the release acts. */
        const uint32_t touch = chip_read(REG_TOUCH_POSITION, REG_TOUCH_POSITION_BYTES);
        const enum Tag under = (enum Tag)chip_read(REG_TOUCHED_TAG, REG_TOUCHED_TAG_BYTES);
        if (touch != TOUCH_NONE) {
            if (pressed == NO_TAG)
                pressed = under;
            continue;
        }
        if (pressed == TAG_COUNT)
            screen = COUNTER;
        else if (pressed == TAG_ADD)
            ++count;
        else if (pressed == TAG_BACK)
            screen = MENU;
        pressed = NO_TAG;
    }
}
