// libFuzzer's custom mutator for the FIFO-stream inputs of bus_fuzzer.cpp (an odd first byte, a
// chunk byte, then words): it edits a stream by whole commands, so that long, well-formed
// sequences survive mutation and reach deep states (a wrapped FIFO, long inflate streams, full
// display lists). It knows the commands from the coprocessor's own table (their argument counts
// and what follows them); raw-bus inputs (even first byte), and one mutation in four, go to
// libFuzzer's byte-level mutator instead.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/command_table.h"
#include "render/display_list_words.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using novixemu::CommandInfo;
using novixemu::Follows;

constexpr size_t HEADER = 2;  // the mode byte and the chunk byte

// Values that sit on the edges the coprocessor checks: memory regions, the list's size, counts.
constexpr uint32_t INTERESTING[] = {0,          4,          0x1000,     0x3E800,    0x3FFF0,
                                    0x40000,    0x0C0000,   0x100000,   0x101FFC,   0x102000,
                                    0x102400,   0x108000,   0x1FFC,     0x2000,     2048,
                                    0xFFFFFFFF, 0x80000000, 0x00880088, 0x0600001A, 0x7FFF7FFF};

class Editor {
  public:
    Editor(uint8_t* data, size_t size, size_t max_size, unsigned seed)
        : data_(data), max_size_(max_size), random_(seed) {
        for (size_t i = HEADER; i + 4 <= size; i += 4) {
            uint32_t w;
            std::memcpy(&w, data + i, 4);
            words_.push_back(w);
        }
    }

    size_t mutate() {
        switch (pick(6)) {
            case 0:
                insert_command();
                break;
            case 1:
                insert_list_words();
                break;
            case 2:
                duplicate_range();
                break;
            case 3:
                erase_range();
                break;
            case 4:
                set_argument();
                break;
            default:
                insert_stream();
                break;
        }
        return write();
    }

  private:
    uint32_t pick(uint32_t n) { return n ? uint32_t(random_() % n) : 0; }
    uint32_t value() {
        return pick(3) == 0 ? uint32_t(random_()) : INTERESTING[pick(std::size(INTERESTING))];
    }
    size_t position() { return pick(uint32_t(words_.size() + 1)); }

    const CommandInfo* random_command() {
        for (;;) {
            if (const CommandInfo* c = novixemu::find_command(0xFFFFFF00u | pick(0x40)))
                return c;
        }
    }

    void insert_command() {
        const CommandInfo* c = random_command();
        std::vector<uint32_t> w = {0xFFFFFF00u | c->code};
        for (uint32_t i = 0; i < c->argument_words; ++i)
            w.push_back(value());
        if (c->follows == Follows::String) {
            const char* texts[] = {"0", "Veltra", "Please tap on a dot", ""};
            const char* t = texts[pick(4)];
            std::vector<uint8_t> bytes(t, t + std::strlen(t) + 1);
            bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
            for (size_t i = 0; i < bytes.size(); i += 4) {
                uint32_t x;
                std::memcpy(&x, &bytes[i], 4);
                w.push_back(x);
            }
        } else if (c->follows == Follows::Stream) {
            append_zlib(w);
        }
        words_.insert(words_.begin() + long(position()), w.begin(), w.end());
    }

    void insert_list_words() {
        std::vector<uint32_t> w;
        for (uint32_t n = 1 + pick(64); n-- > 0;) {
            switch (pick(3)) {
                case 0:
                    w.push_back(novixemu::dl_vertex_fine_word(int32_t(pick(9000)) - 500,
                                                              int32_t(pick(5000)) - 300));
                    break;
                case 1:
                    w.push_back(
                        novixemu::dl_vertex_cell_word(pick(512), pick(512), pick(32), pick(128)));
                    break;
                default:
                    w.push_back(uint32_t(pick(0x30)) << 24 | (uint32_t(random_()) & 0xFFFFFF));
                    break;
            }
        }
        words_.insert(words_.begin() + long(position()), w.begin(), w.end());
    }

    // Copies a run of the stream elsewhere: grows well-formed traffic past the FIFO's size.
    void duplicate_range() {
        if (words_.empty())
            return;
        size_t from = pick(uint32_t(words_.size()));
        size_t n = 1 + pick(uint32_t(std::min<size_t>(words_.size() - from, 2048)));
        std::vector<uint32_t> run(words_.begin() + long(from), words_.begin() + long(from + n));
        words_.insert(words_.begin() + long(position()), run.begin(), run.end());
    }

    void erase_range() {
        if (words_.empty())
            return;
        size_t from = pick(uint32_t(words_.size()));
        size_t n = 1 + pick(uint32_t(std::min<size_t>(words_.size() - from, 64)));
        words_.erase(words_.begin() + long(from), words_.begin() + long(from + n));
    }

    // Replaces an argument of a command found in the stream.
    void set_argument() {
        for (int tries = 0; tries < 16 && !words_.empty(); ++tries) {
            size_t at = pick(uint32_t(words_.size()));
            const CommandInfo* c = novixemu::find_command(words_[at]);
            if (!c || c->argument_words == 0)
                continue;
            size_t arg = at + 1 + pick(c->argument_words);
            if (arg < words_.size())
                words_[arg] = value();
            return;
        }
    }

    // A CC_DECOMPRESS (0x22) of a real zlib stream of up to 32 KiB: long inflate runs.
    void insert_stream() {
        std::vector<uint32_t> w = {0xFFFFFF22u, pick(2) ? 0x1000u : value()};
        append_zlib(w);
        words_.insert(words_.begin() + long(position()), w.begin(), w.end());
    }

    void append_zlib(std::vector<uint32_t>& w) {
        std::vector<uint8_t> raw(1 + pick(32768));
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = pick(4) ? uint8_t(i / 97) : uint8_t(random_());
        uLongf packed_size = compressBound(uLong(raw.size()));
        std::vector<uint8_t> packed(packed_size);
        if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK)
            return;
        packed.resize((packed_size + 3) & ~uLongf(3), 0);
        for (size_t i = 0; i < packed.size(); i += 4) {
            uint32_t x;
            std::memcpy(&x, &packed[i], 4);
            w.push_back(x);
        }
    }

    // A stream the edit left with no words is its two header bytes; an empty vector's data()
    // may be null, which memcpy must not be given even for no bytes.
    size_t write() {
        size_t n = std::min(words_.size(), (max_size_ - HEADER) / 4);
        if (n)
            std::memcpy(data_ + HEADER, words_.data(), 4 * n);
        return HEADER + 4 * n;
    }

    uint8_t* data_;
    size_t max_size_;
    std::minstd_rand random_;
    std::vector<uint32_t> words_;
};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
    const bool stream = size >= HEADER && (data[0] & 1) && max_size >= HEADER + 4;
    if (!stream || seed % 4 == 0)
        return LLVMFuzzerMutate(data, size, max_size);
    return Editor(data, size, max_size, seed).mutate();
}
