// compare_picture ACTUAL.png REFERENCE_DIR NAME: compares a frame a program captured with the
// reviewed picture REFERENCE_DIR/NAME.png (see tests/render/reference_picture.h). Prints why not
// and exits 1 on a mismatch, 2 on a bad call.
#include <cstdio>
#include <string>
#include <vector>

#include "reference_picture.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: compare_picture ACTUAL.png REFERENCE_DIR NAME\n");
        return 2;
    }
    std::vector<uint8_t> actual;
    std::string error;
    if (!reference_picture::read_png(argv[1], actual, error)) {
        std::fprintf(stderr, "compare_picture: %s\n", error.c_str());
        return 2;
    }
    reference_picture::Comparison result = reference_picture::compare(actual, argv[2], argv[3]);
    if (!result.message.empty())
        std::fprintf(stderr, "compare_picture: %s\n", result.message.c_str());
    return result.matches ? 0 : 1;
}
