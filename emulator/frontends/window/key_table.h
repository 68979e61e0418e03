// The window's keys: one table, read both by the event handler (what a key does) and by the F1
// overlay (the list a user sees), so the two never disagree.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>

namespace novixemu {

enum class KeyAction : uint8_t {
    EndRun,
    Help,
    Pause,
    Step,
    FastForward,  // while the key is held
    ZoomIn,
    ZoomOut,
    Fullscreen,
    FitToWindow,
    StatusOverlay,
    Crosshair,
    Record,
    Screenshot,
    Capture,
    Inspect,
    InspectNext,
    InspectPrevious,
};

struct KeyBinding {
    std::array<SDL_Keycode, 3> keys;  // the key and its aliases; SDLK_UNKNOWN fills the rest
    const char* name;                 // as the help overlay shows it
    KeyAction action;
    const char* what;
};

std::span<const KeyBinding> key_table();

// The binding of a key, or nullptr.
const KeyBinding* find_key(SDL_Keycode key);

}  // namespace novixemu
