// The program's random numbers where the C library is not the GNU one: the page and Windows. The
// demo's "Random" gauge draws its targets from the C library's rand(), unseeded; the page's C
// library and the Windows run-time have other generators than the GNU C library the Linux builds
// link, so the same program would draw other gauges. Linked into the program's executable on those
// targets (its definitions take the place of the C library's), this file gives every target the
// same generator, so that every target shows the same frames pixel for pixel (the cross-target
// and browser tests compare them with the native build's). The emulator itself never calls it.
//
// The generator: an additive lagged Fibonacci sequence, r[i] = r[i - 3] + r[i - 31] modulo 2^32,
// whose first 31 words come from the seed by the multiplier 16807 modulo 2^31 - 1 and the next 3
// repeat the first 3; the 310 words after those are discarded and each result is a word shifted
// right by one. Seed 1 when unseeded.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

class AdditiveGenerator {
  public:
    explicit AdditiveGenerator(uint32_t seed) { reseed(seed); }

    void reseed(uint32_t seed) {
        if (seed == 0)
            seed = 1;
        words_[0] = seed;
        for (size_t i = 1; i < LAG_LONG; ++i) {
            // 16807 x r mod (2^31 - 1), computed without overflow the usual way.
            const int64_t previous = int32_t(words_[i - 1]);
            int64_t next = (16807 * previous) % 2147483647;
            if (next < 0)
                next += 2147483647;
            words_[i] = uint32_t(next);
        }
        // r[31..33] are copies of r[0..2], which the ring already holds in its first slots.
        position_ = LAG_SHORT;
        for (int i = 0; i < 310; ++i)
            next_word();
    }

    int next() { return int(next_word() >> 1); }

  private:
    static constexpr size_t LAG_LONG = 31;
    static constexpr size_t LAG_SHORT = 3;

    // A ring of the last 31 words: the slot at `position_` holds r[i - 31].
    uint32_t next_word() {
        const uint32_t word =
            words_[position_] + words_[(position_ + LAG_LONG - LAG_SHORT) % LAG_LONG];
        words_[position_] = word;
        position_ = (position_ + 1) % LAG_LONG;
        return word;
    }

    std::array<uint32_t, LAG_LONG> words_{};
    size_t position_ = 0;
};

std::mutex generator_mutex;
AdditiveGenerator generator(1);

}  // namespace

extern "C" {

int rand(void) {
    std::lock_guard lock(generator_mutex);
    return generator.next();
}

void srand(unsigned seed) {
    std::lock_guard lock(generator_mutex);
    generator.reseed(seed);
}

}  // extern "C"
