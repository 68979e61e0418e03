// Writes the fuzzer's seed corpus from the demo's own command traffic: the program runs against
// the recording fake (start-up, icon strip, title, the press of its button, the digit font, the
// first gauges frames) and what it hands to the coprocessor becomes FIFO-stream inputs of the
// fuzzer (emulator/fuzz/bus_fuzzer.cpp). The calibration and the logo, which wait for touches
// and take 150 frames, are left out of the streams.
//
// Usage: demo_fuzz_seeds FOLDER   (writes demo-*.seed; the committed ones are in
// emulator/fuzz/corpus/)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fake_chip.h"
#include "host/emulator_binding.h"
#include "host/registers.h"
#include "screens/intro.h"

namespace {

constexpr uint32_t CALIBRATE_WORD = 0xFFFFFF15;
constexpr uint32_t LOGO_WORD = 0xFFFFFF31;
constexpr size_t MAX_SEED = 65536;

std::vector<uint32_t> demo_words() {
    fake_chip::reset();
    fake_chip::zero_offsets_after_word(LOGO_WORD);
    fake_chip::script_reads(REG_LIST_FILL, {1000});
    // The play button pressed for two frames, then released for good.
    fake_chip::script_reads(REG_TOUCHED_TAG, {0, TAG_PLAY, TAG_PLAY, 0});
    fake_chip::stop_when([] { return fake_chip::handed_over().size() > 3 * MAX_SEED / 2; });
    try {
        app_entry();
    } catch (const fake_chip::Stop&) {
    }
    std::vector<uint32_t> words = fake_chip::handed_over_words();
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == CALIBRATE_WORD) {
            ++i;  // and its result word
            continue;
        }
        if (words[i] != LOGO_WORD)
            kept.push_back(words[i]);
    }
    return kept;
}

// A FIFO-stream input: an odd first byte, the chunk byte, then the words.
void write_seed(const std::string& path, const std::vector<uint32_t>& words, size_t from,
                size_t count, uint8_t chunk) {
    std::vector<uint8_t> bytes = {1, chunk};
    for (size_t i = from; i < from + count && i < words.size() && bytes.size() + 4 <= MAX_SEED;
         ++i) {
        for (int b = 0; b < 4; ++b)
            bytes.push_back(uint8_t(words[i] >> (8 * b)));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<uint32_t> words = demo_words();
    // The whole run as the host writes it (chunks of 63 words), the start-up alone in small
    // chunks, and from a third on: the digit font's long inflate stream and gauges frames that
    // wrap the FIFO.
    write_seed(dir + "/demo-whole.seed", words, 0, words.size(), 62);
    write_seed(dir + "/demo-start.seed", words, 0, 1024, 3);
    write_seed(dir + "/demo-gauges.seed", words, words.size() / 3, words.size(), 40);
    return 0;
}
