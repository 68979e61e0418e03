// Feeds arbitrary bytes to the frame capture reader, as a file from anywhere would come: it must
// refuse what is malformed with a line and never crash, read past its input or allocate beyond
// the sizes it has checked. What it accepts must write back to a capture that reads the same, and
// every view of it must work: the list replayed, a pixel's history, the panel after a word, the
// bitmaps, the commands, the FIFO of a fault.
//
// An input whose first byte is 0xC5 is sections' contents rather than a file: each a byte naming
// the section (its index in SECTION_TAGS), a 16-bit length and that many raw bytes. They are
// compressed and checksummed as a writer does, so that the fuzzer reaches the decoders of the
// contents instead of stopping at the checksum. Other inputs are files as they are.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/capture_file.h"
#include "inspect/inspector.h"

namespace {

constexpr uint8_t SECTIONS_MODE = 0xC5;
constexpr char SECTION_TAGS[][5] = {"INFO", "LIST", "HNDL", "REGS", "MEMR", "TUCH", "ORIG", "FALT"};

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The sections of a SECTIONS_MODE input as a capture file.
std::vector<uint8_t> file_of_sections(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out = {0x89, 'V', 'C', 'A', 'P', 0x0D, 0x0A, 0x1A,
                                1,    0,   16,  0,   0,   0,    0,    0};
    uint32_t count = 0;
    size_t at = 1;
    while (at + 3 <= size && count < 16) {
        const char* tag = SECTION_TAGS[data[at] % 8];
        const size_t length =
            std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - (at + 3));
        const uint8_t* raw = data + at + 3;
        uLongf stored_size = compressBound(uLong(length));
        std::vector<uint8_t> stored(stored_size);
        compress2(stored.data(), &stored_size, raw, uLong(length), Z_BEST_SPEED);
        out.insert(out.end(), tag, tag + 4);
        put_u32(out, uint32_t(stored_size));
        put_u32(out, uint32_t(length));
        put_u32(out, uint32_t(crc32(0, raw, uInt(length))));
        out.insert(out.end(), stored.begin(), stored.begin() + long(stored_size));
        ++count;
        at += 3 + length;
    }
    out[12] = uint8_t(count);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace novixemu;
    using namespace novixemu::inspect;
    std::vector<uint8_t> made;
    if (size > 0 && data[0] == SECTIONS_MODE) {
        made = file_of_sections(data, size);
        data = made.data();
        size = made.size();
    }
    CaptureFile capture;
    std::string error;
    if (!decode_capture(std::span(data, size), capture, error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            std::abort();  // a refusal is one line
        return 0;
    }
    const std::vector<uint8_t> again = encode_capture(capture);
    CaptureFile back;
    if (!decode_capture(again, back, error) || encode_capture(back) != again)
        std::abort();
    Inspector in = Inspector::of(std::move(capture));
    // A pixel and a word the input chooses.
    const int x = size > 0 ? data[0] % novixemu::PANEL_WIDTH : 0;
    const int y = size > 1 ? data[1] % novixemu::PANEL_HEIGHT : 0;
    PixelHistory h;
    in.pixel_history(x, y, h);
    in.panel_after(uint32_t(in.list().words.size() / 2));
    for (const BitmapUse& use : in.bitmaps())
        in.cell_picture(use, use.cells.front());
    in.commands();
    in.fault_fifo();
    in.tags();
    return 0;
}
