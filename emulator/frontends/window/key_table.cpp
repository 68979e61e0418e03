/*
 * Holds the fixed list of key bindings, which is handed out whole for listing and searched by key
 * code for handling.
 */
#include "frontends/window/key_table.h"

namespace novixemu {
namespace {

constexpr SDL_Keycode NONE = SDLK_UNKNOWN;

// The help overlay lists the bindings in this order. Each code should appear in one binding only,
// since the search stops at the first match.
constexpr KeyBinding KEYS[] = {
    {{SDLK_ESCAPE, NONE, NONE}, "ESC", KeyAction::EndRun, "END THE RUN"},
    {{SDLK_F1, NONE, NONE}, "F1", KeyAction::Help, "THIS LIST, ON OR OFF"},
    {{SDLK_SPACE, SDLK_PAUSE, NONE}, "SPACE", KeyAction::Pause, "PAUSE OR GO ON"},
    {{SDLK_n, NONE, NONE}, "N", KeyAction::Step, "ONE FRAME, THEN PAUSE"},
    {{SDLK_TAB, NONE, NONE}, "TAB", KeyAction::FastForward, "FAST FORWARD WHILE HELD"},
    {{SDLK_EQUALS, SDLK_PLUS, SDLK_KP_PLUS}, "+", KeyAction::ZoomIn, "ZOOM IN"},
    {{SDLK_MINUS, SDLK_KP_MINUS, NONE}, "-", KeyAction::ZoomOut, "ZOOM OUT"},
    {{SDLK_F11, NONE, NONE}, "F11", KeyAction::Fullscreen, "FULL SCREEN, ON OR OFF"},
    {{SDLK_f, NONE, NONE}, "F", KeyAction::FitToWindow, "FIT THE WINDOW OR WHOLE PIXELS"},
    {{SDLK_s, NONE, NONE}, "S", KeyAction::StatusOverlay, "STATUS LINE, ON OR OFF"},
    {{SDLK_c, NONE, NONE}, "C", KeyAction::Crosshair, "TOUCH CROSSHAIR, ON OR OFF"},
    {{SDLK_r, NONE, NONE}, "R", KeyAction::Record, "RECORD A GIF, OR STOP"},
    {{SDLK_F12, NONE, NONE}, "F12", KeyAction::Screenshot, "SCREENSHOT (PNG)"},
    {{SDLK_v, NONE, NONE}, "V", KeyAction::Capture, "FRAME CAPTURE (.VCAP)"},
    {{SDLK_i, NONE, NONE}, "I", KeyAction::Inspect, "INSPECT: FREEZE THE FRAME, OR GO ON"},
    {{SDLK_PERIOD, SDLK_RIGHTBRACKET, NONE},
     ".",
     KeyAction::InspectNext,
     "INSPECT: THE PANEL AFTER THE NEXT WORD"},
    {{SDLK_COMMA, SDLK_LEFTBRACKET, NONE},
     ",",
     KeyAction::InspectPrevious,
     "INSPECT: THE WORD BEFORE"},
};

}  // namespace

// The span points at static data and stays valid for the whole program.
std::span<const KeyBinding> key_table() {
    return KEYS;
}

const KeyBinding* find_key(SDL_Keycode key) {
    for (const KeyBinding& b : KEYS) {
        for (SDL_Keycode k : b.keys) {
            // SDL reports keys it cannot name as SDLK_UNKNOWN, the same value that pads the alias
            // slots. Without the second test such a key would match the padding of the first entry
            // and end the run.
            if (k == key && k != NONE)
                return &b;
        }
    }
    return nullptr;
}

}  // namespace novixemu
