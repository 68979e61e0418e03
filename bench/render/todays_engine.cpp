// Compiled against the older checkout's engine headers, not this one's.
#include "todays_engine.h"

#include <memory>
#include <span>

#include "render/renderer.h"

struct TodaysEngine {
    novixemu::ChipMemory memory;
    novixemu::Renderer renderer;
    novixemu::Frame frame;
};

// The only symbols the library shows: everything else is built hidden.
#pragma GCC visibility push(default)
extern "C" {

TodaysEngine* todays_engine_create(const uint8_t* graphics) {
    auto engine = std::make_unique<TodaysEngine>();
    for (uint32_t a = 0; a < novixemu::GRAPHICS_SPACE_SIZE; ++a)
        engine->memory.set_graphics_byte(a, graphics[a]);
    engine->renderer.reset();
    return engine.release();
}

void todays_engine_destroy(TodaysEngine* engine) {
    delete engine;
}

void todays_engine_draw(TodaysEngine* engine, const uint32_t* words, size_t count) {
    engine->renderer.render_frame(std::span(words, count), engine->memory, engine->frame);
}

const uint32_t* todays_engine_rgb(const TodaysEngine* engine) {
    return engine->frame.rgb.data();
}

const uint8_t* todays_engine_tag(const TodaysEngine* engine) {
    return engine->frame.tag.data();
}
}
#pragma GCC visibility pop
