// Feeds arbitrary bytes to the frame capture reader, as a file from anywhere would come: it must
// refuse what is malformed with a line and never crash, read past its input or allocate beyond
// the sizes it has checked. What it accepts must write back to a capture that reads the same, and
// every view of it must work: the list replayed, a pixel's history, the panel after a word, the
// bitmaps, the commands, the FIFO of a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "inspect/capture_format.h"
#include "inspect/inspector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace novixemu::inspect;
    Capture capture;
    std::string error;
    if (!decode_capture(std::span(data, size), capture, error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            std::abort();  // a refusal is one line
        return 0;
    }
    const std::vector<uint8_t> again = encode_capture(capture);
    Capture back;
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
