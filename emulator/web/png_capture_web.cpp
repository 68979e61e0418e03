// PNG capture in the page: there is no file system a person could open, so the page offers its
// screenshot button instead (the canvas's own PNG) and refuses a capture folder with one line.
#include "frontends/png_capture.h"

namespace novixemu {

bool write_frame_png(const std::string& path, const Frame&, std::string& error) {
    error = path + ": the page writes no PNG files: use its screenshot button";
    return false;
}

}  // namespace novixemu
