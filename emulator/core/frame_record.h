// A frame as the display drew it, with everything needed to draw it again: the list as shown, the
// bitmap handles it started from, the graphics-space bytes it read, the registers of the display
// and the touch panel, and which commands built its words. The file format of a frame capture
// (inspect/capture_format.h) is this record written down.
//
// Contract
// - FrameRecorder is the display's: begin() before the list is drawn, the recorder as the
//   renderer's observer while it is drawn, finish() after. The list is drawn from the recorder's
//   own copy of the bytes it reads, each copied from chip memory just before its first read, so
//   a program that rewrites a bitmap while the frame is drawn cannot make the record and the
//   picture differ: the record replays to exactly the picture shown.
// - Memory ranges are in graphics space (20-bit addresses), ascending, neither overlapping nor
//   touching; together they hold every byte the list read and no other.
// - Its copy of graphics space (1 MiB) is allocated on the first begin() and kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/list_origins.h"
#include "core/registers.h"
#include "memory/chip_memory.h"
#include "render/graphics_state.h"
#include "render/render_observer.h"

namespace novixemu {

struct MemoryRange {
    uint32_t address = 0;  // graphics space
    std::vector<uint8_t> bytes;
};

struct CapturedRegister {
    uint32_t address = 0;
    uint32_t value = 0;
};

// The touch a frame sampled: the one made while the frame before was on screen (chip_face.h).
struct CaptureTouch {
    int16_t x = 0;  // screen pixels
    int16_t y = 0;
    bool pressed = false;
};

struct FrameRecord {
    uint64_t frame = 0;          // the displayed frame's number (from 1); 0: no record
    std::vector<uint32_t> list;  // the active list up to and with its dl_list_end
    std::array<BitmapHandle, BITMAP_HANDLE_COUNT> handles{};  // as the list began
    std::vector<MemoryRange> memory;
    std::vector<CapturedRegister> registers;  // every register but those that move with commands
    ListOrigins origins;                      // empty when the coprocessor did not record them
    CaptureTouch touch;
};

// The registers a frame record holds, read now.
std::vector<CapturedRegister> frame_registers(const RegisterFile& registers);
// A register's value among them; 0 when they do not hold it.
uint32_t register_value(std::span<const CapturedRegister> registers, uint32_t address);

class FrameRecorder final : public RenderObserver {
  public:
    FrameRecorder();
    ~FrameRecorder() override;

    // Starts `record` (its list, handles, registers and origins set by the caller) and returns
    // the memory to draw it from.
    const ChipMemory& begin(const ChipMemory& chip_memory);
    // The bytes read go into `record`; the copy is emptied for the next frame.
    void finish(FrameRecord& record);

    void reading(uint32_t handle, uint32_t cell, uint32_t address, uint32_t bytes) override;

  private:
    void copy_once(uint32_t begin, uint32_t end);

    const ChipMemory* source_ = nullptr;
    std::unique_ptr<ChipMemory> copy_;
    struct Span {
        uint32_t begin, end;
    };
    // What this frame has copied so far: ascending, apart (a frame reads a few dozen ranges).
    std::vector<Span> copied_;
};

}  // namespace novixemu
