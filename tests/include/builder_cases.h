// The chip headers' word builders, each call with the word worked out by hand from the field
// layout in REFERENCE.md and the text the emulator's trace shows for it. One list, expanded
// three ways: evaluated in C (chip_headers_c.c) and in C++ (chip_headers_cpp.cpp), and as a
// table of expectations (chip_headers_test.cpp), so the same calls are checked everywhere.
//   X(call, hand_worked_word, trace_text)
#pragma once

// Lists display-list builder calls as rows for a caller's macro X, so nothing is evaluated until
// an expansion supplies one. Row order is part of the contract: the test compares the evaluated
// words with the table by index, command words following the builders'. Several rows pin what
// happens to out-of-range arguments: dl_rgb(0x12345678u) keeps the low 24 bits, and a width of 512
// becomes 0 in its 9-bit field. Negative values are two's complement cut to the field, so -256 in
// 17 bits is 0x1FF00. Fields are packed by shifts: format 2 << 19, stride 7 << 9 and height 16
// under opcode 0x07 give 0x07100E10.
#define NOVIXEMU_BUILDER_CASES(X)                                                               \
    X(dl_list_end(), 0x00000000u, "dl_list_end")                                                \
    X(dl_bitmap_addr(0x0C0B78u), 0x010C0B78u, "dl_bitmap_addr 0xC0B78")                         \
    X(dl_clear_rgb(0x102040u), 0x02102040u, "dl_clear_rgb 0x102040")                            \
    X(dl_set_tag(7u), 0x03000007u, "dl_set_tag 7")                                              \
    X(dl_rgb(0xFFA000u), 0x04FFA000u, "dl_rgb 0xFFA000")                                        \
    X(dl_rgb(0x12345678u), 0x04345678u, "dl_rgb 0x345678")                                      \
    X(dl_use_bitmap(28u), 0x0500001Cu, "dl_use_bitmap 28")                                      \
    X(dl_cell(65u), 0x06000041u, "dl_cell 65")                                                  \
    X(dl_bitmap_shape(FORMAT_L4, 7u, 16u), 0x07100E10u,                                         \
      "dl_bitmap_shape format=2 stride=7 height=16")                                            \
    X(dl_bitmap_draw_size(1u, 0u, 1u, 512u, 100u), 0x08140064u,                                 \
      "dl_bitmap_draw_size filter=1 wrap_x=0 wrap_y=1 width=0 height=100")                      \
    X(dl_point_radius(640u), 0x0D000280u, "dl_point_radius 640 (1/16 px)")                      \
    X(dl_line_thickness(48u), 0x0E000030u, "dl_line_thickness 48 (1/16 px)")                    \
    X(dl_clear_alpha(255u), 0x0F0000FFu, "dl_clear_alpha 255")                                  \
    X(dl_alpha(128u), 0x10000080u, "dl_alpha 128")                                              \
    X(dl_clear_tag(3u), 0x12000003u, "dl_clear_tag 3")                                          \
    X(dl_tag_mask(0u), 0x14000000u, "dl_tag_mask 0")                                            \
    X(dl_xform_a(-256), 0x1501FF00u, "dl_xform_a -256 (1/256)")                                 \
    X(dl_xform_b(0), 0x16000000u, "dl_xform_b 0 (1/256)")                                       \
    X(dl_xform_c(-512), 0x17FFFE00u, "dl_xform_c -512 (1/256 px)")                              \
    X(dl_xform_d(1), 0x18000001u, "dl_xform_d 1 (1/256)")                                       \
    X(dl_xform_e(256), 0x19000100u, "dl_xform_e 256 (1/256)")                                   \
    X(dl_xform_f(255), 0x1A0000FFu, "dl_xform_f 255 (1/256 px)")                                \
    X(dl_clip_origin(10u, 10u), 0x1B00140Au, "dl_clip_origin x=10 y=10")                        \
    X(dl_clip_size(220u, 120u), 0x1C037078u, "dl_clip_size width=220 height=120")               \
    X(dl_begin_prims(PRIM_LINES), 0x1F000003u, "dl_begin_prims PRIM_LINES")                     \
    X(dl_begin_prims(PRIM_RECTANGLES), 0x1F000009u, "dl_begin_prims PRIM_RECTANGLES")           \
    X(dl_end_prims(), 0x21000000u, "dl_end_prims")                                              \
    X(dl_push_state(), 0x22000000u, "dl_push_state")                                            \
    X(dl_pop_state(), 0x23000000u, "dl_pop_state")                                              \
    X(dl_clear_buffers(1u, 1u, 1u), 0x26000007u, "dl_clear_buffers colour=1 stencil=1 tag=1")   \
    X(dl_clear_buffers(1u, 0u, 0u), 0x26000004u, "dl_clear_buffers colour=1 stencil=0 tag=0")   \
    X(dl_vertex_fine(840, 2304), 0x41A40900u,                                                   \
      "dl_vertex_fine x=840 y=2304 (1/16 px; 52.5, 144 px)")                                    \
    X(dl_vertex_fine(-16, -32), 0x7FF87FE0u, "dl_vertex_fine x=-16 y=-32 (1/16 px; -1, -2 px)") \
    X(dl_vertex_cell(240u, 136u, 28u, 65u), 0x9E088E41u,                                        \
      "dl_vertex_cell x=240 y=136 handle=28 cell=65")

// Commands with their first two argument words, as the trace shows them.
//   X(command, argument 1 call, argument 2 call, hand-worked words of the three, trace_text)
#define NOVIXEMU_COMMAND_CASES(X)                                                                  \
    X(CC_PRINT_TEXT, cc_position(240, 136), cc_font_options(FONT_28, OPT_CENTER_X | OPT_CENTER_Y), \
      0xFFFFFF0Cu, 0x008800F0u, 0x0600001Cu, "CC_PRINT_TEXT x=240 y=136 font=28 options=0x0600")   \
    X(CC_PRINT_NUMBER, cc_position(-5, 300), cc_font_options(FONT_26, OPT_RIGHT_X | 3u),           \
      0xFFFFFF2Eu, 0x012CFFFBu, 0x0803001Au, "CC_PRINT_NUMBER x=-5 y=300 font=26 options=0x0803")
