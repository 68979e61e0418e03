/*
 * Loads a whole file into memory in chunks, giving up once it outgrows the largest possible
 * capture, and leaves all checking of its contents to decode_capture.
 */
#include "inspect/capture_reader.h"

#include <fstream>
#include <vector>

namespace novixemu::inspect {

bool read_capture_file(const std::string& path, CaptureFile& capture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // Never more than a capture can hold: the largest sections, all of them, and their headers.
    constexpr size_t MOST =
        CAPTURE_HEADER_BYTES + MAX_SECTIONS * (SECTION_HEADER_BYTES + MAX_SECTION_BYTES);
    std::vector<uint8_t> bytes;
    char chunk[65536];
    // The last, short chunk makes read fail but still counts in gcount: 70000 bytes arrive as
    // 65536 and then 4464. Without the second test that tail would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > MOST) {
            error = path + ": larger than any frame capture";
            return false;
        }
    }
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    std::string what;
    if (!decode_capture(bytes, capture, what)) {
        error = path + ": " + what;
        return false;
    }
    return true;
}

}  // namespace novixemu::inspect
