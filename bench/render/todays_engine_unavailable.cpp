// A build configured without RENDER_BENCH_TODAY_SOURCE: there is no older engine to time.
#include "todays_engine.h"

extern "C" {

TodaysEngine* todays_engine_create(const uint8_t*) {
    return nullptr;
}
void todays_engine_destroy(TodaysEngine*) {}
void todays_engine_draw(TodaysEngine*, const uint32_t*, size_t) {}
const uint32_t* todays_engine_rgb(const TodaysEngine*) {
    return nullptr;
}
const uint8_t* todays_engine_tag(const TodaysEngine*) {
    return nullptr;
}
}
