// The page has no giflib: NOVIXEMU_RECORD is refused there with one line (status 3), and the
// page shows nothing else of it.
#include "frontends/gif_writer.h"

namespace novixemu {

GifWriter::~GifWriter() = default;

bool GifWriter::open(const std::string& path, std::string& error) {
    path_ = path;
    return fail("GIF recording is not available in the page", error);
}

bool GifWriter::add(const uint32_t*, uint32_t, uint64_t, std::string& error) {
    return fail("GIF recording is not available in the page", error);
}

bool GifWriter::finish(std::string& error) {
    return fail("GIF recording is not available in the page", error);
}

void GifWriter::abandon() {
    // Nothing is ever opened here.
    file_ = nullptr;
    gif_ = nullptr;
}

bool GifWriter::fail(const std::string& what, std::string& error) {
    error = path_ + ": " + what;
    return false;
}

}  // namespace novixemu
