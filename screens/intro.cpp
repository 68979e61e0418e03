#include "screens/intro.h"

#include "command/command_buffer.h"
#include "command/fifo.h"
#include "command/words.h"
#include "host/bus.h"
#include "host/panel.h"
#include "host/registers.h"
#include "screens/chip_resources.h"
#include "screens/memory_plan.h"

uint8_t tag_last = 0;
uint8_t tag_pressed = 0;

namespace {

constexpr const char* CALIBRATION_PROMPT = "Please tap on a dot";
constexpr const char* TITLE_LINE = "Veltra Gauges Application";
constexpr const char* DESCRIPTION_LINE_1 = "APP to demonstrate interactive Gauges,";
constexpr const char* DESCRIPTION_LINE_2 = "using Lines & custom Font.";
constexpr const char* PLAY_PROMPT = "Click to play";

// Positions in pixels. Every text is centred on its point.
constexpr int32_t CENTRE_X = PANEL_WIDTH / 2;
constexpr int32_t CALIBRATION_PROMPT_Y = PANEL_HEIGHT / 2;
constexpr int32_t TITLE_Y = 20;
constexpr int32_t DESCRIPTION_1_Y = 60;
constexpr int32_t DESCRIPTION_2_Y = 90;
constexpr int32_t PLAY_PROMPT_Y = 242;

// The play button: a disc, with the play symbol's 32 x 32 cell over it. The symbol's triangle
// spans columns 8..24 and rows 7..24 of its cell, so it sits on the disc's centre.
constexpr int32_t BUTTON_X = 240;
constexpr int32_t BUTTON_Y = 212;
constexpr int32_t BUTTON_RADIUS = 20;
constexpr uint32_t PLAY_SYMBOL_X = 226;
constexpr uint32_t PLAY_SYMBOL_Y = 197;
constexpr uint32_t PLAY_CELL = 4;

constexpr uint32_t TRANSFORM_ONE = 256;  // 1.0 in the bitmap transform's 1/256 units
constexpr uint8_t SHEET_ALPHA = 220;     // of 255: the logo shows through faintly
constexpr uint8_t OPAQUE = 255;

void put_centred_text(int32_t y, uint32_t font, const char* text) {
    cmd_put(CC_PRINT_TEXT);
    cmd_put(cc_position(CENTRE_X, y));
    cmd_put(cc_font_options(font, OPT_CENTER_BOTH));
    cmd_put_text(text);
}

// The calibration command shows the list started before it and runs until the user has tapped
// every target, so the prompt's list needs neither an end nor a swap.
void run_calibration() {
    cmd_put(CC_LIST_START);
    cmd_put(dl_clear_buffers(CLEAR_ALL));
    cmd_put(dl_rgb(WHITE));
    put_centred_text(CALIBRATION_PROMPT_Y, FONT_MEDIUM, CALIBRATION_PROMPT);
    cmd_put(CC_TOUCH_CALIBRATE);
    // The command's result word, where the coprocessor writes 1 for a good calibration; the
    // program goes on either way and never reads it back.
    cmd_put(0);
    fifo_wait_idle(bus_ctx);
    cmd_flush();
}

// The logo leaves both FIFO offsets at 0, and the flush's drain reloads write_offset from the
// chip; the poll only confirms that the coprocessor is at offset 0 too.
void play_logo() {
    cmd_put(CC_PLAY_LOGO);
    cmd_flush();
    while (bus_read16(bus_ctx, REG_FIFO_READ) != 0) {
    }
}

// Copies the logo's last list, without its closing dl_list_end, to SAVED_LIST_ADDR. The copy is
// not waited for: the first title flush drains it.
uint16_t capture_logo_list() {
    const uint16_t fill = bus_read16(bus_ctx, REG_LIST_FILL);
    // A list shorter than its own end word would wrap to a 64 KiB copy; append nothing instead.
    constexpr uint16_t END_WORD_BYTES = 4;
    const uint16_t size = fill < END_WORD_BYTES ? 0 : uint16_t(fill - END_WORD_BYTES);
    fifo_write_word(bus_ctx, CC_COPY);
    fifo_write_word(bus_ctx, SAVED_LIST_ADDR);
    fifo_write_word(bus_ctx, MEM_DISPLAY_LIST);
    fifo_write_word(bus_ctx, size);
    return size;
}

void show_title_frame(uint16_t logo_list_size) {
    cmd_put(CC_LIST_START);
    cmd_put(CC_APPEND_LIST);
    cmd_put(SAVED_LIST_ADDR);
    cmd_put(logo_list_size);
    // The logo's list may leave any bitmap transform behind; the play symbol needs the identity.
    // dl_xform_a goes out twice: a repeated word only sets the same value again.
    cmd_put(dl_xform_a(TRANSFORM_ONE));
    cmd_put(dl_xform_a(TRANSFORM_ONE));
    cmd_put(dl_xform_b(0));
    cmd_put(dl_xform_c(0));
    cmd_put(dl_xform_d(0));
    cmd_put(dl_xform_e(TRANSFORM_ONE));
    cmd_put(dl_xform_f(0));
    // A translucent sheet over the whole screen: an edge strip along the bottom edge fills
    // everything above it. Its colour and alpha stay inside the push and pop.
    cmd_put(dl_push_state());
    cmd_put(dl_rgb(SAND));
    cmd_put(dl_alpha(SHEET_ALPHA));
    cmd_put(dl_begin_prims(PRIM_EDGE_ABOVE));
    cmd_put(dl_vertex_fine(0, fine(PANEL_HEIGHT)));
    cmd_put(dl_vertex_fine(fine(PANEL_WIDTH), fine(PANEL_HEIGHT)));
    cmd_put(dl_alpha(OPAQUE));
    cmd_put(dl_pop_state());
    cmd_put(dl_rgb(BLACK));
    put_centred_text(TITLE_Y, FONT_LARGE, TITLE_LINE);
    put_centred_text(DESCRIPTION_1_Y, FONT_MEDIUM, DESCRIPTION_LINE_1);
    put_centred_text(DESCRIPTION_2_Y, FONT_MEDIUM, DESCRIPTION_LINE_2);
    put_centred_text(PLAY_PROMPT_Y, FONT_MEDIUM, PLAY_PROMPT);
    // The button is grey while held. Its tag marks the disc's pixels, so the chip reports
    // TAG_PLAY while the touch is on it.
    cmd_put(dl_rgb(tag_pressed == TAG_PLAY ? GREY : WHITE));
    cmd_put(dl_begin_prims(PRIM_POINTS));
    cmd_put(dl_point_radius(uint32_t(fine(BUTTON_RADIUS))));
    cmd_put(dl_set_tag(TAG_PLAY));
    cmd_put(dl_vertex_fine(fine(BUTTON_X), fine(BUTTON_Y)));
    cmd_put(dl_rgb(BUTTON_RED));
    cmd_put(dl_begin_prims(PRIM_BITMAPS));
    cmd_put(dl_vertex_cell(PLAY_SYMBOL_X, PLAY_SYMBOL_Y, HANDLE_ICONS, PLAY_CELL));
    cmd_put(dl_list_end());
    cmd_put(CC_LIST_SWAP);
    cmd_flush();
}

}  // namespace

uint8_t read_tag_on_release() {
    const uint8_t tag = bus_read8(bus_ctx, REG_TOUCHED_TAG);
    if (tag != 0) {
        if (tag != tag_last) {
            tag_last = tag;
            tag_pressed = tag;
        }
        return 0;
    }
    tag_pressed = 0;
    return tag_last;
}

void run_intro() {
    run_calibration();
    play_logo();
    const uint16_t logo_list_size = capture_logo_list();
    do {
        show_title_frame(logo_list_size);
    } while (read_tag_on_release() != TAG_PLAY);
}
