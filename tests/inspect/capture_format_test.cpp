// The frame capture file: what a recorded frame writes reads back the same, and anything else is
// refused with one line that says what is wrong: a table of malformed files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "recorded_chip.h"

namespace {

using namespace novixemu;
using namespace novixemu::inspect;
using emulator_test::text_bytes;
using inspect_test::CMD;
using inspect_test::RecordedChip;

// A capture with every section: a list with text (memory from ROM) and a bitmap in general
// memory, origins, a touch, and a fault.
CaptureFile full_capture() {
    RecordedChip rc;
    // Covers exactly what the bitmap below reads: a stride of 8 bytes times 8 rows is 64 bytes
    // from 0x2000.
    rc.write_memory(0x2000, std::vector<uint8_t>(64, 0x5A));
    // The list is left open here: the text command still needs its string, which goes as bytes
    // after its argument words, before the list is ended and swapped.
    rc.send({CMD(CC_LIST_START), dl_word(DL_CLEAR_BUFFERS, 7), dl_word(DL_USE_BITMAP, 2),
             dl_word(DL_BITMAP_ADDR, 0x2000),
             dl_word(DL_BITMAP_SHAPE, uint32_t(FORMAT_L8) << 19 | 8u << 9 | 8u),
             dl_word(DL_BITMAP_DRAW_SIZE, 8u << 9 | 8u), dl_word(DL_BEGIN_PRIMS, PRIM_BITMAPS),
             dl_vertex_cell_word(5, 5, 2, 0), CMD(CC_PRINT_TEXT), 40u << 16 | 40u, 28u});
    rc.send_bytes(text_bytes("Ok"));
    rc.send({DL_WORD_LIST_END, CMD(CC_LIST_SWAP)});
    // This frame's capture is dropped. The one kept is taken a frame later, after the bad command,
    // and the swapped list is still in it, as the checks on origins and memory below confirm.
    rc.frame();
    rc.send({CMD(0x7A)});  // an unknown command: a fault
    CaptureFile c = rc.frame();
    // Set by hand on the finished capture. The negative y makes the round trip cover a signed
    // coordinate.
    c.frame.touch = {120, -3, true};
    // These checks guard the fixture itself, since a capture lacking a fault or origins would
    // weaken the tests built on it. They are EXPECTs because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(c.fault.has_value());
    EXPECT_FALSE(c.frame.origins.empty());
    EXPECT_EQ(c.frame.memory.size(), 3u);  // the bitmap, 'O' and 'k'
    return c;
}

// Where one section lies in an encoded file, so that a test can damage a chosen header field: tag
// at at + 0, stored size at + 4, raw size at + 8, checksum at + 12.
struct Section {
    std::string tag;
    size_t at;    // its header's offset in the file
    size_t size;  // header and stored bytes
};

// Walks the framing by stored sizes alone, decompressing nothing, and returns the sections in file
// order. It expects a well-formed file such as encode_capture gives; the section count in the file
// header is not consulted.
std::vector<Section> sections_of(const std::vector<uint8_t>& file) {
    std::vector<Section> out;
    size_t at = CAPTURE_HEADER_BYTES;
    auto u32 = [&](size_t o) {
        // Each byte is widened before its shift, because a uint8_t promotes to int and a top byte
        // of 0x80 or more shifted by 24 would not fit there.
        return uint32_t(file[o]) | uint32_t(file[o + 1]) << 8 | uint32_t(file[o + 2]) << 16 |
               uint32_t(file[o + 3]) << 24;
    };
    // Requiring room for a whole section header keeps the read of the stored size at at + 4 inside
    // the file. Each step advances by at least that header, so the walk ends even on a stored size
    // of 0.
    while (at + SECTION_HEADER_BYTES <= file.size()) {
        const size_t size = SECTION_HEADER_BYTES + u32(at + 4);
        out.push_back(
            {std::string(file.begin() + long(at), file.begin() + long(at) + 4), at, size});
        at += size;
    }
    return out;
}

// Overwrites four bytes in place, lowest first, and does not grow the vector, so at + 4 must not
// exceed its size. Writing 9 at 12 gives 09 00 00 00.
void put_u32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The file with section `tag`'s payload replaced by `raw` (compressed and checksummed as a writer
// would), to make a file whose framing is sound and whose contents are not.
std::vector<uint8_t> with_payload(const std::vector<uint8_t>& file, const std::string& tag,
                                  const std::vector<uint8_t>& raw) {
    // The file header can be copied unchanged because replacing a payload leaves the number of
    // sections as it was. A tag that no section has yields a plain copy of the file, which would
    // not be malformed at all.
    std::vector<uint8_t> out(file.begin(), file.begin() + CAPTURE_HEADER_BYTES);
    for (const Section& s : sections_of(file)) {
        if (s.tag != tag) {
            out.insert(out.end(), file.begin() + long(s.at), file.begin() + long(s.at + s.size));
            continue;
        }
        // compressBound gives the worst-case room; compress2 then overwrites size with the length
        // it really used, and the resize below drops the rest so that the stored size field is
        // exact.
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<uint8_t> stored(size);
        compress2(stored.data(), &size, raw.data(), uLong(raw.size()), 9);
        stored.resize(size);
        std::vector<uint8_t> header(SECTION_HEADER_BYTES);
        std::copy(tag.begin(), tag.end(), header.begin());
        put_u32(header, 4, uint32_t(stored.size()));
        put_u32(header, 8, uint32_t(raw.size()));
        // The checksum covers the raw bytes, not the compressed ones, so it has to be computed
        // from the payload before compression.
        put_u32(header, 12, uint32_t(crc32(0, raw.data(), uInt(raw.size()))));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}

std::vector<uint8_t> le(std::initializer_list<uint32_t> words) {
    return inspect_test::le_bytes(words);
}

TEST(CaptureFormat, ACaptureReadsBackAsWritten) {
    const CaptureFile c = full_capture();
    const std::vector<uint8_t> file = encode_capture(c);
    // The signature is spelled out as literals, so changing it in writer and reader together would
    // still fail here.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<uint8_t>{0x89, 'V', 'C', 'A', 'P', 0x0D, 0x0A, 0x1A}));
    CaptureFile back;
    std::string error;
    ASSERT_TRUE(decode_capture(file, back, error)) << error;
    // Encoding the decoded capture again compares all that the writer stores in one step. It
    // cannot reveal a field the writer leaves out, as both files would lack it, which is why the
    // fields below are compared with the original capture too.
    EXPECT_EQ(encode_capture(back), file);
    EXPECT_EQ(back.frame.list, c.frame.list);
    EXPECT_EQ(back.frame.handles, c.frame.handles);
    EXPECT_EQ(back.frame.touch.x, 120);
    EXPECT_EQ(back.frame.touch.y, -3);
    ASSERT_TRUE(back.fault.has_value());
    EXPECT_EQ(back.fault->reason, c.fault->reason);
    EXPECT_EQ(back.fault->fifo, c.fault->fifo);
    // And it replays to the same picture the chip showed.
    Inspector a = Inspector::of(c), b = Inspector::of(back);
    EXPECT_EQ(a.panel().rgb, b.panel().rgb);
    // The next test relies on this count: it claims 9 sections to have one too many, and 7 after
    // removing one.
    EXPECT_EQ(sections_of(file).size(), 8u);
}

// Each malformed file is refused, its line naming what is wrong (a part of it shown here).
TEST(CaptureFormat, AMalformedTruncatedOrNewerFileIsRefusedWithOneLine) {
    // A file that decodes as it stands, so each refusal below comes from the one change made to
    // it.
    const std::vector<uint8_t> good = encode_capture(full_capture());
    const std::vector<Section> sections = sections_of(good);
    // The text in says only has to occur somewhere in the error line, so it holds the part that
    // tells this fault from the others.
    struct Bad {
        std::string name;
        std::vector<uint8_t> file;
        std::string says;
    };
    std::vector<Bad> cases;
    // Applies a change to a fresh copy, so cases do not add up and good stays intact for the
    // offsets in sections.
    auto changed = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    cases.push_back({"empty", {}, "truncated: 0 bytes"});
    cases.push_back({"a PNG", changed([](auto& f) { f[1] = 'P'; }), "not a frame capture"});
    // Offset 8 is the low byte of the little-endian version, so writing 2 there turns version 1
    // into version 2.
    cases.push_back({"newer version", changed([](auto& f) { f[8] = 2; }),
                     "capture version 2, made by a newer emulator"});
    cases.push_back({"version 0", changed([](auto& f) { f[8] = 0; }), "malformed header"});
    cases.push_back(
        {"no sections", changed([](auto& f) { put_u32(f, 12, 0); }), "malformed header"});
    // The file holds eight sections, so the reader finds no bytes left where the ninth header
    // should start.
    cases.push_back({"one section too many", changed([](auto& f) { put_u32(f, 12, 9); }),
                     "truncated in the header of section 9 of 9"});
    cases.push_back({"a byte after the end", changed([](auto& f) { f.push_back(0); }),
                     "1 bytes after its last section"});
    for (const Section& s : sections) {
        // Cut inside the header, right after it, and inside the stored bytes.
        for (size_t cut : {s.at + 6, s.at + SECTION_HEADER_BYTES, s.at + s.size - 1}) {
            // Only the common start of the message is expected, because a cut within a section
            // header and one within the stored bytes are worded differently.
            cases.push_back({"cut in " + s.tag + " at " + std::to_string(cut - s.at),
                             std::vector<uint8_t>(good.begin(), good.begin() + long(cut)),
                             "truncated in"});
        }
        // Flipping the lowest bit makes the size one more or one less, and either way it no longer
        // matches the payload; the checksum case below flips a bit for the same reason.
        cases.push_back({s.tag + " raw size off by one",
                         changed([&](auto& f) { f[s.at + 8] ^= 1; }), "is corrupt"});
        cases.push_back(
            {s.tag + " checksum", changed([&](auto& f) { f[s.at + 12] ^= 0x40; }), "is corrupt"});
        // The line expected here differs from the one for a size off by one: 64 MiB must be
        // refused as over the limit, not merely as a mismatch.
        cases.push_back({s.tag + " claims 64 MiB",
                         changed([&](auto& f) { put_u32(f, s.at + 8, 64u << 20); }),
                         "more than any frame holds"});
        cases.push_back({s.tag + " stored size past the end",
                         changed([&](auto& f) { put_u32(f, s.at + 4, 0x7FFFFFFF); }),
                         "truncated in section " + s.tag});
    }
    // Changes HNDL to XNDL. The message counts sections from one, so index 2 is section 3.
    cases.push_back({"an unknown section", changed([&](auto& f) { f[sections[2].at] = 'X'; }),
                     "section 3 is XNDL, which capture version 1 does not have"});
    // Copies just the four tag bytes of LIST over the next section's tag. Sizes and checksum still
    // match that section's payload, leaving the repeated tag as the only thing wrong.
    cases.push_back({"a section twice", changed([&](auto& f) {
                         std::copy(f.begin() + long(sections[1].at),
                                   f.begin() + long(sections[1].at) + 4,
                                   f.begin() + long(sections[2].at));
                     }),
                     "section LIST appears twice"});
    // The section count is lowered to 7 along with the removal. Left at 8, the file would be
    // refused as truncated before the absence of TUCH could matter.
    cases.push_back({"no touch", changed([&](auto& f) {
                         const Section& t = sections[5];
                         f.erase(f.begin() + long(t.at), f.begin() + long(t.at + t.size));
                         put_u32(f, 12, 7);
                     }),
                     "no TUCH section"});
    // Framing sound, contents not.
    cases.push_back(
        {"an empty list", with_payload(good, "LIST", le({0})), "section LIST: 0 words"});
    cases.push_back({"a list longer than the chip's", with_payload(good, "LIST", le({3000})),
                     "section LIST: 3000 words"});
    // The first word is the count: it promises 2 words, or 8 bytes, but only one word of 4 bytes
    // follows.
    cases.push_back({"a word short", with_payload(good, "LIST", le({2, 0x26000007})),
                     "section LIST: 2 words in 4 bytes"});
    cases.push_back(
        {"31 handles", with_payload(good, "HNDL", le({31})), "section HNDL: 31 handles"});
    cases.push_back({"a register that is none", with_payload(good, "REGS", le({1, 0x102408, 0})),
                     "section REGS: register 0"});
    // A range is its start, its length and its bytes. The first covers 0x100 to 0x103 and the
    // second starts at 0x102, so they share two bytes; the message names the later range, counted
    // from zero.
    cases.push_back({"overlapping ranges",
                     with_payload(good, "MEMR",
                                  [] {
                                      std::vector<uint8_t> b = le({2, 0x100, 4, 0});
                                      const std::vector<uint8_t> second = le({0x102, 4, 0});
                                      b.insert(b.end(), second.begin(), second.end());
                                      return b;
                                  }()),
                     "section MEMR: range 1"});
    // Four bytes from 0xFFFFF would run up to 0x100002, so the start alone is not enough to check.
    cases.push_back({"a range past graphics space",
                     with_payload(good, "MEMR", le({1, 0xFFFFF, 4, 0})), "section MEMR: range 0"});
    // Two bytes each for x = 1 and y = 2, then the pressed byte, which holds 2 where only 0 or 1
    // makes sense.
    cases.push_back({"a touch pressed twice", with_payload(good, "TUCH", {1, 0, 2, 0, 2}),
                     "section TUCH: not a touch"});
    cases.push_back(
        {"an origin that is not there",
         with_payload(good, "ORIG",
                      [&] {
                          // The section carries one two-byte origin index per list word, so good
                          // is decoded first to learn the list's length. With the right number of
                          // entries, the index itself is what gets refused.
                          CaptureFile c;
                          std::string e;
                          decode_capture(good, c, e);
                          std::vector<uint8_t> b = le({0, uint32_t(c.frame.list.size())});
                          b.resize(b.size() + 2 * c.frame.list.size(), 0);  // origin 0 of 0
                          return b;
                      }()),
         "section ORIG: a word names origin 0 of 0"});
    // Capture and error are new for each case, so text left by an earlier one cannot satisfy a
    // later check, and EXPECT lets the remaining cases run after a failure.
    for (const Bad& b : cases) {
        CaptureFile c;
        std::string error;
        EXPECT_FALSE(decode_capture(b.file, c, error)) << b.name;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << b.name;
    }
}

// Both errors are compared whole, to pin the form the user sees: the path, a colon, then the
// reason, which for a readable file is the decoder's own line.
TEST(CaptureFormat, AFileThatCannotBeReadIsNamedInItsLine) {
    CaptureFile c;
    std::string error;
    const std::string missing = ::testing::TempDir() + "no-such-capture.vcap";
    EXPECT_FALSE(inspect::read_capture_file(missing, c, error));
    EXPECT_EQ(error, missing + ": cannot be read");
    const std::string path = ::testing::TempDir() + "short-capture-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".vcap";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read. The hex escape stops at V, which is no hex digit, giving the
    // five bytes the message reports.
    std::ofstream(path, std::ios::binary) << "\x89VCAP";
    EXPECT_FALSE(inspect::read_capture_file(path, c, error));
    EXPECT_EQ(error, path + ": truncated: 5 bytes, where a capture's header alone takes 16");
    std::remove(path.c_str());
}

}  // namespace
