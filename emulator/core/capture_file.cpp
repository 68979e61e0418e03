/*
 * Turns a CaptureFile into a byte stream and back: a small header, then tagged sections, each
 * deflated with zlib and preceded by its tag, its two sizes and a CRC-32 of the plain bytes.
 * Encoding builds a section's payload in its own Writer and then packs it into the file's Writer.
 * Decoding takes the sections in file order, inflates each into one reused buffer and hands that
 * to the decoder its tag selects, which checks the values and fills its part of the capture.
 * Section writers and decoders must agree field by field, and LIST must come before ORIG.
 */
#include "core/capture_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "render/renderer.h"

namespace novixemu {
namespace {

// encode_capture writes these first and decode_capture compares them before it reads the version,
// so a file of another kind is reported as such and not as an odd version.
constexpr uint8_t MAGIC[8] = {0x89, 'V', 'C', 'A', 'P', 0x0D, 0x0A, 0x1A};
// One handle as handles_section lays it out: 4 bytes of address, 1 of format, 1 of flags and four
// 16-bit sizes, 4 + 1 + 1 + 8 = 14. decode_handles checks the section's length against it, so it
// must change with the layout.
constexpr size_t HANDLE_BYTES = 14;

// Packs the first letter into the lowest byte, so that a little-endian write puts the letters in
// the file in reading order: "LIST" gives 0x5453494C, stored as 4C 49 53 54. The array type takes
// only four-letter literals (the fifth char is the closing zero), and the uint8_t casts keep a
// signed char from spreading into the higher bytes.
constexpr uint32_t tag_of(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}
constexpr uint32_t TAG_INFO = tag_of("INFO");
constexpr uint32_t TAG_LIST = tag_of("LIST");
constexpr uint32_t TAG_HNDL = tag_of("HNDL");
constexpr uint32_t TAG_REGS = tag_of("REGS");
constexpr uint32_t TAG_MEMR = tag_of("MEMR");
constexpr uint32_t TAG_TUCH = tag_of("TUCH");
constexpr uint32_t TAG_ORIG = tag_of("ORIG");
constexpr uint32_t TAG_FALT = tag_of("FALT");

struct SectionKind {
    uint32_t tag;
    bool required;
};
// decode_capture uses this table only for its last check, that no required section is absent. ORIG
// and FALT are optional because encode_capture leaves them out when the frame has no origins or
// there is no fault.
constexpr SectionKind SECTIONS[] = {
    {TAG_INFO, true}, {TAG_LIST, true}, {TAG_HNDL, true},  {TAG_REGS, true},
    {TAG_MEMR, true}, {TAG_TUCH, true}, {TAG_ORIG, false}, {TAG_FALT, false},
};

// Text beyond 239 characters is cut off. The arguments go through C varargs, so a std::string has
// to be passed as its c_str().
std::string format(const char* fmt, auto... args) {
    char text[240];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// "LIST", or the four bytes in hex when they are not letters.
std::string tag_name(uint32_t tag) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = char(tag >> (8 * i));
        if (c < 'A' || c > 'Z')
            return format("0x%08X", tag);
        name += c;
    }
    return name;
}

// Little-endian bytes out.
class Writer {
  public:
    // Keeps only the low 8 bits, which lets the wider writers pass their value unmasked:
    // u16(0x1234) writes 34, then 12.
    void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void raw(std::span<const uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // The length prefix has 16 bits, so a longer string is cut to 65535 bytes to keep prefix and
    // contents in step.
    void text(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), 0xFFFF);
        u16(uint32_t(n));
        raw(std::span(reinterpret_cast<const uint8_t*>(s.data()), n));
    }
    std::vector<uint8_t> bytes;
};

// Little-endian bytes in, every read checked against the end: a short read sets `failed` and
// reads zeros.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    // Every read passes through here. at_ never exceeds the size, so the subtraction cannot wrap,
    // whereas at_ + n could for a huge n. Once `failed` is set each later read fails too, even one
    // that would fit, so a decoder may read several fields and check once.
    bool take(size_t n) {
        if (failed || bytes_.size() - at_ < n) {
            failed = true;
            return false;
        }
        at_ += n;
        return true;
    }
    uint32_t u8() { return take(1) ? bytes_[at_ - 1] : 0; }
    // The low part is read into a variable first because the operands of | have no fixed order of
    // evaluation: in a single expression the two reads could swap. Bytes 34 12 give 0x1234.
    uint32_t u16() {
        const uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | u16() << 16;
    }
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    uint64_t u64() {
        const uint64_t lo = u32();
        return lo | uint64_t(u32()) << 32;
    }
    // The result is a view into the reader's bytes, not a copy. decode_capture reuses its buffer
    // for the next section, so a decoder must copy whatever it keeps. A short read yields an empty
    // span.
    std::span<const uint8_t> raw(size_t n) {
        if (!take(n))
            return {};
        return bytes_.subspan(at_ - n, n);
    }
    std::string text() {
        const std::span<const uint8_t> b = raw(u16());
        return std::string(b.begin(), b.end());
    }
    size_t left() const { return bytes_.size() - at_; }
    bool failed = false;

  private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// compressBound gives the largest size the output can reach, which is the room compress2 needs.
// compress2 then sets `size` to the bytes it really wrote, and the resize drops the rest.
std::vector<uint8_t> deflate_bytes(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// Section header: tag, stored size, plain size, CRC, 16 bytes in all, then the deflated payload.
// The CRC covers the plain bytes, so decode_capture can check it only after inflating.
void section(Writer& file, uint32_t tag, const Writer& payload) {
    const std::vector<uint8_t> stored = deflate_bytes(payload.bytes);
    file.u32(tag);
    file.u32(uint32_t(stored.size()));
    file.u32(uint32_t(payload.bytes.size()));
    file.u32(uint32_t(crc32(0, payload.bytes.data(), uInt(payload.bytes.size()))));
    file.raw(stored);
}

Writer info_section(const CaptureFile& c) {
    Writer w;
    w.u64(c.frame.frame);
    w.text(c.release);
    return w;
}

Writer list_section(const FrameRecord& f) {
    Writer w;
    w.u32(uint32_t(f.list.size()));
    for (uint32_t word : f.list)
        w.u32(word);
    return w;
}

Writer handles_section(const FrameRecord& f) {
    Writer w;
    w.u32(uint32_t(f.handles.size()));
    for (const BitmapHandle& h : f.handles) {
        w.u32(h.address);
        w.u8(h.format);
        // Three flags share a byte: bit 0 bilinear, bit 1 wrap x, bit 2 wrap y. Bilinear with wrap
        // y is 1 + 4 = 5. decode_handles refuses a value above 7.
        w.u8(uint32_t(h.filter_bilinear) | uint32_t(h.wrap_x) << 1 | uint32_t(h.wrap_y) << 2);
        w.u16(h.stride_bytes);
        w.u16(h.layout_height);
        w.u16(h.draw_width);
        w.u16(h.draw_height);
    }
    return w;
}

Writer registers_section(const FrameRecord& f) {
    Writer w;
    w.u32(uint32_t(f.registers.size()));
    for (const CapturedRegister& r : f.registers) {
        w.u32(r.address);
        w.u32(r.value);
    }
    return w;
}

// Writes the ranges in the order they are held. decode_memory accepts them only in ascending order
// with a gap between neighbours, so the frame must already hold them merged that way.
Writer memory_section(const FrameRecord& f) {
    Writer w;
    w.u32(uint32_t(f.memory.size()));
    for (const MemoryRange& r : f.memory) {
        w.u32(r.address);
        w.u32(uint32_t(r.bytes.size()));
        w.raw(r.bytes);
    }
    return w;
}

Writer touch_section(const CaptureTouch& t) {
    Writer w;
    w.u16(uint16_t(t.x));
    w.u16(uint16_t(t.y));
    w.u8(t.pressed);
    return w;
}

Writer origins_section(const ListOrigins& o) {
    Writer w;
    w.u32(uint32_t(o.origins.size()));
    for (const ListOrigin& origin : o.origins) {
        w.u8(uint32_t(origin.kind));
        w.u16(origin.fifo_offset);
        w.u16(uint32_t(origin.bytes.size()));
        w.raw(origin.bytes);
    }
    // One index for each word of the list, with NO_ORIGIN for a word that has none. The count
    // repeats the list's length so that decode_origins can compare the two.
    w.u32(uint32_t(o.word_origin.size()));
    for (uint16_t index : o.word_origin)
        w.u16(index);
    return w;
}

Writer fault_section(const FaultRecord& f) {
    Writer w;
    w.text(f.command);
    w.u16(f.fifo_offset);
    w.text(f.reason);
    w.u64(f.frame);
    w.u16(f.write_offset);
    w.u8(uint32_t(f.recent_commands.size()));
    for (uint16_t o : f.recent_commands)
        w.u16(o);
    // No length is stored for the FIFO copy: decode_fault takes as many bytes as the fifo of a
    // fresh FaultRecord holds.
    w.raw(f.fifo);
    w.u32(uint32_t(f.list_building.size()));
    for (uint32_t word : f.list_building)
        w.u32(word);
    return w;
}

// Each section's decoder: false with `error` set (without the section's name, which the caller
// adds).
using Decoder = bool (*)(Reader& r, CaptureFile& c, std::string& error);

bool decode_info(Reader& r, CaptureFile& c, std::string& error) {
    c.frame.frame = r.u64();
    c.release = r.text();
    // A short section reads as zeros and would look like frame 0. With `failed` set the decoder
    // returns true and leaves it to decode_capture to report the section as too short.
    if (!r.failed && c.frame.frame == 0) {
        error = "frame number 0 (frames count from 1)";
        return false;
    }
    return true;
}

bool decode_list(Reader& r, CaptureFile& c, std::string& error) {
    const uint32_t n = r.u32();
    if (n == 0 || n > uint32_t(DISPLAY_LIST_WORDS)) {
        error = format("%u words, where a list has 1 to %d", n, DISPLAY_LIST_WORDS);
        return false;
    }
    // Checked before the resize, so the count has to be backed by real bytes and the reads below
    // cannot run short. Three words need exactly 12 bytes after the count.
    if (r.left() != 4 * size_t(n)) {
        error = format("%u words in %zu bytes", n, r.left());
        return false;
    }
    c.frame.list.resize(n);
    for (uint32_t& w : c.frame.list)
        w = r.u32();
    return true;
}

bool decode_handles(Reader& r, CaptureFile& c, std::string& error) {
    const uint32_t n = r.u32();
    // The count must equal BITMAP_HANDLE_COUNT exactly, which also keeps the index into
    // frame.handles in range.
    if (n != uint32_t(BITMAP_HANDLE_COUNT) || r.left() != n * HANDLE_BYTES) {
        error = format("%u handles in %zu bytes, where there are %d of %zu bytes", n, r.left(),
                       BITMAP_HANDLE_COUNT, HANDLE_BYTES);
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        BitmapHandle& h = c.frame.handles[i];
        h.address = r.u32();
        h.format = BitmapFormat(r.u8());
        const uint32_t flags = r.u8();
        h.filter_bilinear = (flags & 1) != 0;
        h.wrap_x = (flags & 2) != 0;
        h.wrap_y = (flags & 4) != 0;
        h.stride_bytes = r.u16();
        h.layout_height = r.u16();
        h.draw_width = r.u16();
        h.draw_height = r.u16();
        // The ranges the handle words can set (graphics_state.h); a handle no word has shaped
        // keeps its power-on layout of 0 lines.
        const bool fits = h.address <= GRAPHICS_ADDRESS_MASK && h.format <= 0x1F && flags <= 7 &&
                          h.stride_bytes <= 0x3FF &&
                          h.layout_height <= uint32_t(BITMAP_SIZE_ZERO_MEANS) &&
                          h.draw_width >= 1 && h.draw_width <= uint32_t(BITMAP_SIZE_ZERO_MEANS) &&
                          h.draw_height >= 1 && h.draw_height <= uint32_t(BITMAP_SIZE_ZERO_MEANS);
        if (!fits) {
            error = format("handle %u holds values no bitmap word can set", i);
            return false;
        }
    }
    return true;
}

bool decode_registers(Reader& r, CaptureFile& c, std::string& error) {
    const uint32_t n = r.u32();
    if (n > REGISTER_CELLS || r.left() != size_t(n) * 8) {
        error = format("%u registers in %zu bytes", n, r.left());
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Braces evaluate their initialisers from left to right, so the address is read before the
        // value. Parentheses would not promise that order.
        const CapturedRegister v{r.u32(), r.u32()};
        const RegisterInfo* info = find_register(v.address);
        if (!info || info->address != v.address || (v.value & ~width_mask(info->width_bits))) {
            error = format("register %u: 0x%08X = 0x%08X is no register's value", i, v.address,
                           v.value);
            return false;
        }
        c.frame.registers.push_back(v);
    }
    return true;
}

bool decode_memory(Reader& r, CaptureFile& c, std::string& error) {
    const uint32_t n = r.u32();
    uint64_t next_free = 0;
    // The count has no check of its own: if it claims more ranges than the section holds, the loop
    // ends at the first failed read or at a length of 0.
    for (uint32_t i = 0; i < n && !r.failed; ++i) {
        const uint32_t address = r.u32(), length = r.u32();
        // Each range lies in graphics space, after the one before with a gap: that is how a
        // recorder merges them.
        if (length == 0 || uint64_t(address) + length > GRAPHICS_SPACE_SIZE ||
            (i > 0 && address <= next_free)) {
            error = format(
                "range %u (0x%05X + %u bytes) is not a range of graphics space after "
                "the one before",
                i, address, length);
            return false;
        }
        // The first address after this range. The next one must lie beyond it: after 0x100 + 16
        // bytes, 0x110 is refused because it touches, and 0x111 is accepted.
        next_free = uint64_t(address) + length;
        const std::span<const uint8_t> bytes = r.raw(length);
        if (r.failed)
            break;
        c.frame.memory.push_back({address, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    if (!r.failed && r.left() != 0) {
        error = format("%zu bytes after its %u ranges", r.left(), n);
        return false;
    }
    return true;
}

bool decode_touch(Reader& r, CaptureFile& c, std::string& error) {
    // The cast brings back the sign that touch_section stored as 16 plain bits: 0xFFFF becomes -1.
    c.frame.touch.x = int16_t(r.u16());
    c.frame.touch.y = int16_t(r.u16());
    const uint32_t pressed = r.u8();
    c.frame.touch.pressed = pressed != 0;
    if (!r.failed && (pressed > 1 || r.left() != 0)) {
        error = "not a touch (x, y, pressed 0 or 1)";
        return false;
    }
    return true;
}

bool decode_origins(Reader& r, CaptureFile& c, std::string& error) {
    ListOrigins& o = c.frame.origins;
    const uint32_t n = r.u32();
    // NO_ORIGIN is itself a 16-bit index value, so real origins can only be numbered from 0 to
    // NO_ORIGIN - 1, and there can be at most NO_ORIGIN of them.
    if (n > uint32_t(NO_ORIGIN)) {
        error = format("%u origins", n);
        return false;
    }
    for (uint32_t i = 0; i < n && !r.failed; ++i) {
        ListOrigin origin;
        const uint32_t kind = r.u8();
        origin.fifo_offset = uint16_t(r.u16());
        const std::span<const uint8_t> bytes = r.raw(r.u16());
        if (r.failed)
            break;
        // The kind is tested as a plain number before it is cast to the enum. A command must have
        // at least 4 bytes, one whole FIFO word.
        if (kind > uint32_t(ListOrigin::Kind::Command) ||
            origin.fifo_offset >= MEM_COMMAND_FIFO_SIZE ||
            (kind == uint32_t(ListOrigin::Kind::Command) && bytes.size() < 4)) {
            error = format("origin %u is neither FIFO words nor a command", i);
            return false;
        }
        origin.kind = ListOrigin::Kind(kind);
        origin.bytes.assign(bytes.begin(), bytes.end());
        o.origins.push_back(std::move(origin));
    }
    const uint32_t words = r.u32();
    if (!r.failed && (words != c.frame.list.size() || r.left() != 2 * size_t(words))) {
        error = format("origins of %u words in %zu bytes, for a list of %zu words", words, r.left(),
                       c.frame.list.size());
        return false;
    }
    // After a short read `words` means nothing, so the vector stays empty, the loop is skipped and
    // decode_capture reports the section as too short.
    o.word_origin.resize(r.failed ? 0 : words);
    for (uint16_t& index : o.word_origin) {
        index = uint16_t(r.u16());
        if (index != NO_ORIGIN && index >= o.origins.size()) {
            error = format("a word names origin %u of %zu", index, o.origins.size());
            return false;
        }
    }
    return true;
}

bool decode_fault(Reader& r, CaptureFile& c, std::string& error) {
    FaultRecord f;
    f.command = r.text();
    f.fifo_offset = r.u16();
    f.reason = r.text();
    f.frame = r.u64();
    f.write_offset = r.u16();
    const uint32_t recent = r.u8();
    for (uint32_t i = 0; i < recent && !r.failed; ++i)
        f.recent_commands.push_back(uint16_t(r.u16()));
    const std::span<const uint8_t> fifo = r.raw(f.fifo.size());
    if (!fifo.empty())
        std::copy(fifo.begin(), fifo.end(), f.fifo.begin());
    const uint32_t words = r.u32();
    // True here does not mean success: decode_capture looks at the reader's `failed` next and
    // refuses the section.
    if (r.failed)
        return true;
    const bool offsets_fit =
        f.fifo_offset < MEM_COMMAND_FIFO_SIZE && f.write_offset <= 0xFFFF &&
        recent <= FAULT_RECENT_COMMANDS &&
        std::all_of(f.recent_commands.begin(), f.recent_commands.end(),
                    [](uint16_t o) { return o < MEM_COMMAND_FIFO_SIZE && o % 4 == 0; });
    if (!offsets_fit || words > LIST_WORD_SLOTS || r.left() != 4 * size_t(words)) {
        error = "its offsets or the list being built do not fit the FIFO and the list";
        return false;
    }
    f.list_building.resize(words);
    for (uint32_t& w : f.list_building)
        w = r.u32();
    // Decoded into a local and moved in only now, so capture.fault is set only by a section that
    // passed every check.
    c.fault = std::move(f);
    return true;
}

// A tag without a case gives nullptr, and decode_capture then refuses the whole file instead of
// skipping the section. A new section needs a tag and a case here, a row in SECTIONS if it is
// required, and a place in encode_capture with its count.
Decoder decoder_of(uint32_t tag) {
    switch (tag) {
        case TAG_INFO:
            return decode_info;
        case TAG_LIST:
            return decode_list;
        case TAG_HNDL:
            return decode_handles;
        case TAG_REGS:
            return decode_registers;
        case TAG_MEMR:
            return decode_memory;
        case TAG_TUCH:
            return decode_touch;
        case TAG_ORIG:
            return decode_origins;
        case TAG_FALT:
            return decode_fault;
        default:
            return nullptr;
    }
}

bool inflate_exactly(std::span<const uint8_t> stored, uint32_t raw_size,
                     std::vector<uint8_t>& raw) {
    raw.resize(raw_size);
    uLongf size = raw_size;
    uLong used = uLong(stored.size());
    // uncompress2 refuses a stream that inflates to more than the room given.
    const int status = uncompress2(raw.data(), &size, stored.data(), &used);
    // Z_OK alone is not enough: a stream may inflate to fewer bytes than the header names, or end
    // before the stored bytes do. uncompress2 sets `size` to what it wrote and `used` to what it
    // consumed, and both must match exactly.
    return status == Z_OK && size == raw_size && used == stored.size();
}

}  // namespace

std::vector<uint8_t> encode_capture(const CaptureFile& c) {
    Writer file;
    file.raw(MAGIC);
    file.u16(CAPTURE_VERSION);
    file.u16(CAPTURE_HEADER_BYTES);
    const bool origins = !c.frame.origins.empty();
    // Six sections are written every time, plus one for each optional part present: 6 with
    // neither, 8 with both. The reader takes exactly this many and refuses bytes left over, so the
    // count must match the calls below.
    file.u32(6 + uint32_t(origins) + uint32_t(c.fault.has_value()));
    section(file, TAG_INFO, info_section(c));
    section(file, TAG_LIST, list_section(c.frame));
    section(file, TAG_HNDL, handles_section(c.frame));
    section(file, TAG_REGS, registers_section(c.frame));
    section(file, TAG_MEMR, memory_section(c.frame));
    section(file, TAG_TUCH, touch_section(c.frame.touch));
    if (origins)
        section(file, TAG_ORIG, origins_section(c.frame.origins));
    if (c.fault)
        section(file, TAG_FALT, fault_section(*c.fault));
    // A member of a local is not moved implicitly on return; without std::move the whole file
    // would be copied.
    return std::move(file.bytes);
}

// Starts from an empty capture. When it returns false, `error` says why and `capture` may hold the
// sections decoded before the bad one, so it is complete only on true.
bool decode_capture(std::span<const uint8_t> bytes, CaptureFile& capture, std::string& error) {
    capture = CaptureFile{};
    if (bytes.size() < CAPTURE_HEADER_BYTES) {
        error = format("truncated: %zu bytes, where a capture's header alone takes %zu",
                       bytes.size(), CAPTURE_HEADER_BYTES);
        return false;
    }
    if (!std::equal(std::begin(MAGIC), std::end(MAGIC), bytes.begin())) {
        error = "not a frame capture (no capture's magic number at its start)";
        return false;
    }
    Reader header(bytes.subspan(8, 8));
    const uint32_t version = header.u16(), header_size = header.u16(), count = header.u32();
    // Tested before the other header fields, so that a newer file gets this message even if its
    // header differs in size or holds more sections.
    if (version > CAPTURE_VERSION) {
        error = format("capture version %u, made by a newer emulator: this one reads version %u",
                       version, CAPTURE_VERSION);
        return false;
    }
    if (version == 0 || header_size != CAPTURE_HEADER_BYTES || count == 0 || count > MAX_SECTIONS) {
        error = format("malformed header (version %u, header size %u, %u sections)", version,
                       header_size, count);
        return false;
    }
    Reader file(bytes.subspan(CAPTURE_HEADER_BYTES));
    std::vector<uint32_t> seen;
    std::vector<uint8_t> raw;
    for (uint32_t i = 0; i < count; ++i) {
        // The declarators are evaluated in the order written, which must be the order in which
        // section() writes the four fields.
        const uint32_t tag = file.u32(), stored_size = file.u32(), raw_size = file.u32(),
                       crc = file.u32();
        if (file.failed) {
            error = format("truncated in the header of section %u of %u", i + 1, count);
            return false;
        }
        const std::string name = tag_name(tag);
        const Decoder decode = decoder_of(tag);
        if (!decode) {
            error = format("section %u is %s, which capture version %u does not have", i + 1,
                           name.c_str(), CAPTURE_VERSION);
            return false;
        }
        // Registers, memory ranges and origins are appended to the capture, so a second section of
        // one kind would add to the first instead of replacing it.
        if (std::find(seen.begin(), seen.end(), tag) != seen.end()) {
            error = "section " + name + " appears twice";
            return false;
        }
        seen.push_back(tag);
        if (stored_size > file.left()) {
            error = format("truncated in section %s: %u bytes stored, %zu left", name.c_str(),
                           stored_size, file.left());
            return false;
        }
        // Must come before inflate_exactly, which sizes its buffer from raw_size: a claim of
        // 0xFFFFFFFF would otherwise ask for 4 GiB.
        if (raw_size > MAX_SECTION_BYTES || stored_size > MAX_SECTION_BYTES) {
            error = format("section %s claims %u bytes, more than any frame holds", name.c_str(),
                           std::max(raw_size, stored_size));
            return false;
        }
        // The CRC is computed only if inflating succeeded, when `raw` holds exactly raw_size
        // bytes. The stored size was checked against what is left, so file.raw cannot come up
        // short.
        if (!inflate_exactly(file.raw(stored_size), raw_size, raw) ||
            uint32_t(crc32(0, raw.data(), uInt(raw.size()))) != crc) {
            error = format(
                "section %s is corrupt: its %u bytes do not inflate to the %u bytes "
                "its checksum names",
                name.c_str(), stored_size, raw_size);
            return false;
        }
        // The list comes before what is counted by its words.
        if (tag == TAG_ORIG && std::find(seen.begin(), seen.end(), TAG_LIST) == seen.end()) {
            error = "section ORIG comes before LIST";
            return false;
        }
        Reader payload(raw);
        std::string what;
        // A decoder that refuses a value returns false with `what` set. One that ran out of bytes
        // may return true with `what` empty, so `failed` is tested as well and the general text
        // stands in.
        if (!decode(payload, capture, what) || payload.failed) {
            error = "section " + name + ": " + (what.empty() ? "shorter than its contents" : what);
            return false;
        }
    }
    if (file.left() != 0) {
        error = format("%zu bytes after its last section", file.left());
        return false;
    }
    for (const SectionKind& k : SECTIONS) {
        if (k.required && std::find(seen.begin(), seen.end(), k.tag) == seen.end()) {
            error = "no " + tag_name(k.tag) + " section";
            return false;
        }
    }
    return true;
}

}  // namespace novixemu
