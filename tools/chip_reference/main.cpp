// chip_reference EMULATOR_DIR: writes the chip's headers for programs
// (EMULATOR_DIR/include/novixemu/*.h) and the reference document (EMULATOR_DIR/REFERENCE.md)
// from the emulator's tables. Run it from the source tree after a change to a table:
//   ./build/default/tools/chip_reference/chip_reference emulator
#include <cstdio>
#include <fstream>
#include <string>

#include "generated_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chip_reference EMULATOR_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const chip_reference::GeneratedFile& f : chip_reference::generated_files()) {
        const std::string path = dir + "/" + f.path;
        std::ofstream out(path, std::ios::binary);
        out << f.text;
        if (!out.flush()) {
            std::fprintf(stderr, "chip_reference: %s: cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
