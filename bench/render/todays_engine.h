// Another build of the display engine in the same benchmark: the engine of an older checkout of
// the project (RENDER_BENCH_TODAY_SOURCE), compiled with the same compiler and flags into a
// shared library of its own whose symbols stay inside it, so both engines time in one run,
// interleaved, on the same lists.
//
// Only plain data crosses: list words, the 1 MiB graphics space as bytes, and the frame as the
// engine's colour words (0x00RRGGBB) and tag bytes, PANEL_WIDTH a row. The engine owns its memory
// and frame; the pointers stay valid until todays_engine_destroy.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct TodaysEngine;

// A reset engine whose graphics space is a copy of `graphics` (1 MiB).
TodaysEngine* todays_engine_create(const uint8_t* graphics);
void todays_engine_destroy(TodaysEngine* engine);
// Draws one list into the engine's frame.
void todays_engine_draw(TodaysEngine* engine, const uint32_t* words, size_t count);
const uint32_t* todays_engine_rgb(const TodaysEngine* engine);
const uint8_t* todays_engine_tag(const TodaysEngine* engine);
}
