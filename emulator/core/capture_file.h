// The frame capture file: one displayed frame written down so that it replays exactly (see
// core/frame_record.h for what a frame holds), with the touch of that frame and, for the
// capture made at a coprocessor fault, the fault's record. The chip writes it (chip_face.h), the
// inspector (inspect/) reads it. emulator/README.md documents the layout for readers of other
// languages; this file is the implementation of that text.
//
// Layout (every number little-endian)
// - Header, 16 bytes: the magic number 89 56 43 41 50 0D 0A 1A ("\x89VCAP\r\n\x1a": a text-mode
//   copy or a 7-bit channel breaks it visibly), u16 version (CAPTURE_VERSION), u16 header size
//   (16), u32 section count.
// - Sections, each: u32 tag (four ASCII letters, first in the low byte), u32 stored size, u32 raw
//   size, u32 CRC-32 of the raw bytes, then the stored bytes: the raw bytes as one zlib stream.
//   The file ends right after the last section.
// - INFO u64 frame, u16 length + the writing emulator's release; LIST u32 count + the words;
//   HNDL u32 count (32) + 14 bytes a handle (u32 address, u8 format, u8 filter | wrap x << 1 |
//   wrap y << 2, u16 stride, u16 layout height, u16 draw width, u16 draw height); REGS u32 count
//   + (u32 address, u32 value) pairs; MEMR u32 count + (u32 graphics address, u32 length, the
//   bytes) ranges, ascending and apart; TUCH i16 x, i16 y, u8 pressed (screen pixels); ORIG
//   (optional) u32 count + origins (u8 kind, u16 FIFO offset, u16 length + bytes), u32 count +
//   a u16 origin index per list word (0xFFFF: none); FALT (optional) u16 length + the command's
//   name, u16 FIFO offset, u16 length + the reason, u64 frame, u16 REG_FIFO_WRITE, u8 count +
//   the earlier commands' u16 offsets, the 4096 FIFO bytes, u32 count + the words of the list
//   being built.
//
// Contract
// - encode_capture() is deterministic: the same capture gives the same bytes on every target.
// - decode_capture() accepts exactly what encode_capture() writes and refuses anything else
//   (bad magic, a newer version, a truncated or corrupt section, lengths that do not add up,
//   values outside the chip's ranges, a missing, repeated or unknown section) with false and
//   one line in `error` saying what is wrong and where. It never reads past `bytes` and never
//   allocates more than the sizes it has checked: at most MAX_SECTION_BYTES a section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/fault_record.h"
#include "core/frame_record.h"

namespace novixemu {

inline constexpr uint16_t CAPTURE_VERSION = 1;
inline constexpr size_t CAPTURE_HEADER_BYTES = 16;
inline constexpr size_t SECTION_HEADER_BYTES = 16;
// More than any frame can read: the whole of graphics space and its bookkeeping.
inline constexpr uint32_t MAX_SECTION_BYTES = 4u << 20;
// Every section there is, at most once each.
inline constexpr size_t MAX_SECTIONS = 16;
// The file name extension of a capture.
inline constexpr const char* CAPTURE_EXTENSION = ".vcap";

struct CaptureFile {
    FrameRecord frame;
    std::optional<FaultRecord> fault;
    std::string release;  // the emulator that wrote it, such as "9.0.0"
};

std::vector<uint8_t> encode_capture(const CaptureFile& capture);
bool decode_capture(std::span<const uint8_t> bytes, CaptureFile& capture, std::string& error);

}  // namespace novixemu
