/*
 * Turns what an Inspector holds about a capture into one string per call, either lines of text or
 * a JSON document. The text functions append pieces made by format(); the JSON functions drive one
 * JsonWriter through nested begin and end calls and finish with str(). Helpers that take the
 * writer add to whatever object or array the caller has open, so the begins and ends must balance
 * across them. Views refer to one another by word index, which has meaning only within the capture
 * it came from. What is absent becomes null or a left-out key in JSON, and an empty piece or a
 * short phrase in text.
 */
#include "inspect/view_text.h"

#include <cstdio>

#include "inspect/json_writer.h"
#include "render/display_list_table.h"

namespace novixemu::inspect {
namespace {

// The arguments travel as C varargs, so a std::string must be passed as c_str() and a 64-bit
// number cast to match its specifier. The result holds at most 511 characters; snprintf cuts off
// what lies beyond.
std::string format(const char* fmt, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// The far edges x1 and y1 are exclusive, so the size is a plain difference: a box from 10,20 to
// 14,25 reads "10,20 4x5".
std::string box_text(const PixelBox& b) {
    return format("%d,%d %dx%d", b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

bool is_vertex(uint32_t word) {
    return is_vertex_cell(word) || is_vertex_fine(word);
}

// An origin is an index into the capture's table of list origins. NO_ORIGIN and an index past the
// table both give an empty string, so a caller can append the result without a check of its own.
std::string origin_text(const CaptureFile& c, uint16_t origin) {
    if (origin == NO_ORIGIN || origin >= c.frame.origins.origins.size())
        return {};
    const ListOrigin& o = c.frame.origins.origins[origin];
    // Words passed through have no command to decode, so only their FIFO offset is told; the other
    // kinds have their stored bytes described.
    if (o.kind == ListOrigin::Kind::Words)
        return format("FIFO 0x%03X: display-list words passed through", o.fifo_offset);
    return format("FIFO 0x%03X ", o.fifo_offset) + describe_command_bytes(o.bytes);
}

// Adds up the lengths of the stored ranges, so the figure is what the capture carries and not the
// size of the chip's memory.
size_t memory_bytes(const CaptureFile& c) {
    size_t n = 0;
    for (const MemoryRange& r : c.frame.memory)
        n += r.bytes.size();
    return n;
}

std::string touch_text(const CaptureTouch& t) {
    return t.pressed ? format("pressed at %d,%d", t.x, t.y) : std::string("none");
}

// An empty box is written as null under the same key, so a script can tell "painted nothing" from
// a box at 0,0 and need not test for a zero width.
void box_json(JsonWriter& j, const char* key, const PixelBox& b) {
    if (b.empty()) {
        j.null(key);
        return;
    }
    j.begin_object(key)
        .value("x", b.x0)
        .value("y", b.y0)
        .value("width", b.x1 - b.x0)
        .value("height", b.y1 - b.y0)
        .end_object();
}

void handle_json(JsonWriter& j, const char* key, const BitmapHandle& h) {
    j.begin_object(key)
        .value("format", bitmap_format_name(h.format))
        .hex("address", h.address, 5)
        .value("stride", h.stride_bytes)
        .value("height", h.layout_height)
        .value("draw_width", h.draw_width)
        .value("draw_height", h.draw_height)
        .value("filter", h.filter_bilinear ? "bilinear" : "nearest")
        .value("wrap_x", h.wrap_x)
        .value("wrap_y", h.wrap_y)
        .end_object();
}

// The handle's definition comes as a separate argument because the state holds just the handle's
// number. The clip is written field by field and not through box_json, so an empty clip stays an
// object with its position and does not turn into null.
void state_json(JsonWriter& j, const GraphicsState& s, const BitmapHandle& h) {
    j.begin_object("state")
        .hex("colour", s.rgb, 6)
        .value("alpha", uint32_t(s.alpha))
        .value("line_width_px", s.line_thickness_16ths / 8.0)
        .value("point_radius_px", s.point_radius_16ths / 16.0)
        .begin_object("clip")
        .value("x", s.clip.x0)
        .value("y", s.clip.y0)
        .value("width", s.clip.x1 - s.clip.x0)
        .value("height", s.clip.y1 - s.clip.y0)
        .end_object()
        .value("primitive", s.primitive ? primitive_name(s.primitive) : "none")
        .value("handle", uint32_t(s.handle))
        .value("cell", uint32_t(s.cell));
    // The "state" object is still open here, so the bitmap lands inside it, between the cell and
    // the transform.
    handle_json(j, "bitmap", h);
    j.begin_object("transform")
        .value("a", s.xform.a_q8 / 256.0)
        .value("b", s.xform.b_q8 / 256.0)
        .value("c", s.xform.c_256ths / 256.0)
        .value("d", s.xform.d_q8 / 256.0)
        .value("e", s.xform.e_q8 / 256.0)
        .value("f", s.xform.f_256ths / 256.0)
        .end_object()
        .value("tag", uint32_t(s.tag))
        .value("tag_mask", s.tag_mask)
        .hex("clear_colour", s.clear_rgb, 6)
        .value("clear_tag", uint32_t(s.clear_tag))
        .value("blend", "source alpha")
        .end_object();
}

// Writes one word as an object without a key, which serves both as an element of the list's array
// and as the whole document of word_json.
void word_object(JsonWriter& j, const Inspector& in, const WordView& w) {
    j.begin_object()
        .value("index", w.index)
        .hex("word", w.word, 8)
        .value("text", w.text)
        .value("group", w.group);
    // Both keys are written as null when the word has no origin, so every word object has the same
    // set of keys.
    if (w.origin == NO_ORIGIN)
        j.null("origin").null("command");
    else
        j.value("origin", uint32_t(w.origin)).value("command", origin_text(in.capture(), w.origin));
    box_json(j, "painted", w.drawn);
    // Set for a word that fetches bitmap data; the handle and cell given here are those of the
    // fetch, which can differ from the ones in the state below.
    if (w.read) {
        j.begin_object("read")
            .value("handle", w.read->handle)
            .value("cell", w.read->cell)
            .hex("address", w.read->address, 5)
            .value("bytes", w.read->bytes)
            .end_object();
    } else {
        j.null("read");
    }
    state_json(j, w.state, w.handle);
    j.end_object();
}

// Writes the "fault" key in either case: null when the capture has no fault, otherwise the fault's
// own fields, then the decoded FIFO entries and the raw words of the unfinished list.
void fault_json(JsonWriter& j, const Inspector& in) {
    const CaptureFile& c = in.capture();
    if (!c.fault) {
        j.null("fault");
        return;
    }
    j.begin_object("fault")
        .value("command", c.fault->command)
        .hex("fifo_offset", c.fault->fifo_offset, 3)
        .value("reason", c.fault->reason)
        .value("frame", c.fault->frame)
        .hex("write_offset", c.fault->write_offset, 3)
        .begin_array("fifo");
    // The entries come from the inspector, which has split the FIFO into commands; the flag marks
    // the one at which the fault arose.
    for (const FifoEntry& e : in.fault_fifo()) {
        j.begin_object()
            .hex("offset", e.offset, 3)
            .value("bytes", e.bytes)
            .value("text", e.text)
            .value("faulting", e.faulting)
            .end_object();
    }
    j.end_array().begin_array("list_building");
    // Elements of an array have no name, hence the null key.
    for (uint32_t w : c.fault->list_building)
        j.hex(nullptr, w, 8);
    j.end_array().end_object();
}

// Returns an empty string when there is no fault, which lets list_text append it unconditionally.
std::string fault_lines(const Inspector& in) {
    const CaptureFile& c = in.capture();
    if (!c.fault)
        return {};
    std::string s = format("fault at frame %llu: %s at FIFO offset 0x%03X: %s\n",
                           static_cast<unsigned long long>(c.fault->frame),
                           c.fault->command.c_str(), c.fault->fifo_offset, c.fault->reason.c_str());
    s += "the FIFO around it:\n";
    for (const FifoEntry& e : in.fault_fifo())
        s += format("  %s 0x%03X  %s\n", e.faulting ? ">>" : "  ", e.offset, e.text.c_str());
    s += format("the list being built: %zu words\n", c.fault->list_building.size());
    return s;
}

std::string summary_line(const Inspector& in) {
    const CaptureFile& c = in.capture();
    return format(
        "capture of frame %llu (written by novixemu %s): %zu words, %zu bytes of memory "
        "in %zu ranges, touch %s%s\n",
        static_cast<unsigned long long>(c.frame.frame), c.release.c_str(), c.frame.list.size(),
        memory_bytes(c), c.frame.memory.size(), touch_text(c.frame.touch).c_str(),
        c.frame.origins.empty() ? ", no command origins (captures were off)" : "");
}

}  // namespace

// A cell vertex names its own handle, and its cell is its field.
std::string state_drawn_with(const WordView& w) {
    // A word that reads no bitmap is described by its state as it stands.
    if (!w.read)
        return describe_state(w.state);
    // The handle is replaced in a copy, so the view keeps the state as recorded. With handle 0 in
    // the state and a cell vertex that names handle 3, the line speaks of handle 3 and of the
    // definition that was read.
    GraphicsState s = w.state;
    s.handle = uint8_t(w.read->handle);
    return describe_state(s, &w.read->definition);
}

// Walks the groups in order and prints their words, repeating the state and the origin only when
// they change. Both memories live outside the group loop, so a new group does not by itself cause
// a repeat.
std::string list_text(const Inspector& in) {
    const ListView& v = in.list();
    std::string s = summary_line(in) + fault_lines(in);
    std::string shown_state;
    uint16_t shown_origin = NO_ORIGIN;
    for (const PrimitiveGroup& g : v.groups) {
        s += format("\n%s, words %u-%u", g.primitive ? primitive_name(g.primitive) : "state",
                    g.first, g.last);
        s += g.drawn.empty() ? std::string("\n") : ", painted " + box_text(g.drawn) + "\n";
        // Both ends of a group are inclusive: first 5 and last 7 print three words.
        for (uint32_t i = g.first; i <= g.last; ++i) {
            const WordView& w = v.words[i];
            const std::string state = state_drawn_with(w);
            // The state is shown just before a vertex that draws with it, not after each state
            // word. Two colour changes ahead of one vertex therefore give a single "in force"
            // line, holding the second colour.
            if (is_vertex(w.word) && state != shown_state) {
                s += "        in force: " + state + "\n";
                shown_state = state;
            }
            s += format("  %4u  %s", w.index, w.text.c_str());
            if (!w.drawn.empty())
                s += "  painted " + box_text(w.drawn);
            // A run of words from one command names it once, at its first word.
            if (w.origin != shown_origin && w.origin != NO_ORIGIN)
                s += "  <- " + origin_text(in.capture(), w.origin);
            // Stored even when the word has no origin, so a command that resumes after such a word
            // is named again: origins 4, 4, none, 4 print the command at the first and the fourth
            // word.
            shown_origin = w.origin;
            s += "\n";
        }
    }
    return s;
}

// Writes the capture's own facts first, then the groups, then the words. A group gives just its
// first and last word index, so a reader joins it to the "words" array by the "index" of each
// word.
std::string list_json(const Inspector& in) {
    const CaptureFile& c = in.capture();
    JsonWriter j;
    j.begin_object()
        .value("frame", c.frame.frame)
        .value("release", c.release)
        .value("memory_bytes", uint64_t(memory_bytes(c)))
        .value("memory_ranges", uint64_t(c.frame.memory.size()))
        .begin_object("touch")
        .value("pressed", c.frame.touch.pressed)
        .value("x", int(c.frame.touch.x))
        .value("y", int(c.frame.touch.y))
        .end_object()
        .value("origins", !c.frame.origins.empty());
    fault_json(j, in);
    j.begin_array("groups");
    for (const PrimitiveGroup& g : in.list().groups) {
        j.begin_object()
            .value("primitive", g.primitive ? primitive_name(g.primitive) : "none")
            .value("first", g.first)
            .value("last", g.last);
        box_json(j, "painted", g.drawn);
        j.end_object();
    }
    j.end_array().begin_array("words");
    for (const WordView& w : in.list().words)
        word_object(j, in, w);
    j.end_array().end_object();
    return j.str();
}

// at() throws std::out_of_range for an index past the list, so a caller that takes the index from
// a user must check it or catch that.
std::string word_text(const Inspector& in, uint32_t word) {
    const WordView& w = in.list().words.at(word);
    std::string s = format("word %u: %s\n", w.index, w.text.c_str());
    s += "in force after it: " + state_drawn_with(w) + "\n";
    // The outline may belong to the whole primitive. If it is empty the word paints nothing; if it
    // is not, the word's own box decides the wording: "paints" when it has one, "its primitive
    // paints" when it has none.
    const PixelBox outlined = in.outline_of(word);
    s += outlined.empty()
             ? std::string("paints nothing\n")
             : (w.drawn.empty() ? "its primitive paints " : "paints ") + box_text(outlined) + "\n";
    if (w.origin != NO_ORIGIN)
        s += "from " + origin_text(in.capture(), w.origin) + "\n";
    return s;
}

// Throws for an index past the list, as word_text does.
std::string word_json(const Inspector& in, uint32_t word) {
    JsonWriter j;
    word_object(j, in, in.list().words.at(word));
    return j.str();
}

// The history must come from the same capture as the inspector, because each event's word index is
// looked up in the inspector's list without a range check.
std::string pixel_text(const Inspector& in, const PixelHistory& h) {
    std::string s = format("pixel %d,%d: colour 0x%06X, tag %u; %zu words reached it\n", h.x, h.y,
                           h.final_rgb, h.final_tag, h.events.size());
    for (size_t i = 0; i < h.events.size(); ++i) {
        const PixelEvent& e = h.events[i];
        const WordView& w = in.list().words[e.word_index];
        // last_writer is a position among the events, not a word index, so it is compared with i.
        s += format("%s %4u  %s\n", int(i) == h.last_writer ? ">>" : "  ", e.word_index,
                    w.text.c_str());
        // One field serves two meanings: for a bitmap, coverage holds the texel's alpha, so it is
        // labelled so and the texel's colour goes with it.
        const std::string what = e.bitmap ? format("texel 0x%06X alpha %u", e.texel_rgb, e.coverage)
                                          : format("coverage %u/255", e.coverage);
        // For a clipped event the coverage or texel is replaced by "outside the clip", since
        // nothing was drawn there.
        s += format("        %s, colour 0x%06X -> 0x%06X (%s), tag %u -> %u (%s)\n",
                    e.clipped ? "outside the clip" : what.c_str(), e.before, e.after,
                    describe_outcome(e.outcome), e.tag_before, e.tag_after,
                    describe_tag_outcome(e.tag));
        s += "        in force: " + state_drawn_with(w) + "\n";
        if (w.origin != NO_ORIGIN)
            s += "        from " + origin_text(in.capture(), w.origin) + "\n";
    }
    // The position is turned into a word index here: if last_writer is 2 and event 2 has word
    // index 57, the line names word 57. With -1 the pixel still has the black that the frame was
    // cleared to.
    if (h.last_writer >= 0)
        s += format("last written by word %u\n", h.events[size_t(h.last_writer)].word_index);
    else
        s += "no word changed it: the panel's black\n";
    return s;
}

std::string pixel_json(const Inspector& in, const PixelHistory& h) {
    JsonWriter j;
    j.begin_object()
        .value("x", h.x)
        .value("y", h.y)
        .hex("colour", h.final_rgb, 6)
        .value("tag", uint32_t(h.final_tag));
    // Unlike the field of the same name in PixelHistory, the JSON value is a word index and not a
    // position in "events"; null means that no event changed the colour.
    if (h.last_writer >= 0)
        j.value("last_writer", h.events[size_t(h.last_writer)].word_index);
    else
        j.null("last_writer");
    j.begin_array("events");
    for (const PixelEvent& e : h.events) {
        const WordView& w = in.list().words[e.word_index];
        j.begin_object()
            .value("word_index", e.word_index)
            .value("text", w.text)
            .value("bitmap", e.bitmap)
            .value("clipped", e.clipped)
            .value("coverage", uint32_t(e.coverage));
        // The key is left out for other shapes, which have no texel.
        if (e.bitmap)
            j.hex("texel", e.texel_rgb, 6);
        j.hex("before", e.before, 6)
            .hex("after", e.after, 6)
            .value("outcome", describe_outcome(e.outcome))
            .value("tag_before", uint32_t(e.tag_before))
            .value("tag_after", uint32_t(e.tag_after))
            .value("tag", describe_tag_outcome(e.tag));
        if (w.origin == NO_ORIGIN)
            j.null("command");
        else
            j.value("command", origin_text(in.capture(), w.origin));
        // The state is the one recorded with the event, while the bitmap definition comes from the
        // word's view.
        state_json(j, e.state, w.handle);
        j.end_object();
    }
    j.end_array().end_object();
    return j.str();
}

// Files are matched to handles by position. A shorter or empty list is allowed: the uses beyond
// its end are printed without a file name.
std::string bitmaps_text(const Inspector& in, const std::vector<std::string>& files) {
    std::string s;
    const std::vector<BitmapUse>& uses = in.bitmaps();
    s += format("%zu bitmap handles drawn\n", uses.size());
    for (size_t i = 0; i < uses.size(); ++i) {
        const BitmapUse& u = uses[i];
        const BitmapHandle& h = u.definition;
        s += format(
            "handle %u: %s at 0x%05X, stride %u bytes, %u x %u texels a cell, draws %ux%u, "
            "%zu cells, %zu words",
            u.handle, bitmap_format_name(h.format), h.address, h.stride_bytes, u.layout_width(),
            h.layout_height, h.draw_width, h.draw_height, u.cells.size(), u.words.size());
        if (i < files.size())
            s += ": " + files[i];
        s += "\n  cells:";
        for (uint32_t c : u.cells)
            s += format(" %u", c);
        s += "\n";
    }
    return s;
}

// Follows the same matching of files by position as bitmaps_text; a use without a picture has no
// "file" key at all, rather than a null.
std::string bitmaps_json(const Inspector& in, const std::vector<std::string>& files) {
    JsonWriter j;
    j.begin_array();
    const std::vector<BitmapUse>& uses = in.bitmaps();
    for (size_t i = 0; i < uses.size(); ++i) {
        const BitmapUse& u = uses[i];
        j.begin_object().value("handle", u.handle);
        handle_json(j, "bitmap", u.definition);
        j.value("layout_width", u.layout_width()).begin_array("cells");
        for (uint32_t c : u.cells)
            j.value(nullptr, c);
        j.end_array().begin_array("words");
        for (uint32_t w : u.words)
            j.value(nullptr, w);
        j.end_array();
        if (i < files.size())
            j.value("file", files[i]);
        j.end_object();
    }
    j.end_array();
    return j.str();
}

std::string commands_text(const Inspector& in) {
    const std::vector<CommandView> commands = in.commands();
    // Returning early keeps "no origins were recorded" apart from a listing that merely has few
    // commands.
    if (commands.empty())
        return "no command origins: the list was built while captures were off\n";
    std::string s;
    for (const CommandView& c : commands) {
        // The blanks are as wide as a three-digit offset with its prefix and two spaces, seven
        // characters, so the command texts line up.
        s += c.from_coprocessor ? format("0x%03X  ", c.fifo_offset) : std::string("       ");
        s += c.text + "\n        words";
        // A command can own several separate ranges, both ends inclusive. A range from 5 to 5
        // prints "5", one from 5 to 9 prints "5-9".
        for (const WordRange& r : c.words)
            s += r.first == r.last ? format(" %u", r.first) : format(" %u-%u", r.first, r.last);
        s += "\n";
    }
    return s;
}

std::string commands_json(const Inspector& in) {
    JsonWriter j;
    j.begin_array();
    for (const CommandView& c : in.commands()) {
        j.begin_object().value("from_coprocessor", c.from_coprocessor);
        // The offset is written only for a command that came from the coprocessor, so a script
        // should test "from_coprocessor" before it reads the key.
        if (c.from_coprocessor)
            j.hex("fifo_offset", c.fifo_offset, 3);
        j.value("text", c.text).begin_array("words");
        for (const WordRange& r : c.words)
            j.begin_object().value("first", r.first).value("last", r.last).end_object();
        j.end_array().end_object();
    }
    j.end_array();
    return j.str();
}

std::string memory_text(const Inspector& in) {
    std::string s;
    for (const MemoryRead& r : in.memory_reads()) {
        // The second address is the last byte read, hence the minus 1: 16 bytes at 0x00100 print
        // as 0x00100..0x0010F. This relies on a read of at least one byte.
        s += format("0x%05X..0x%05X  %6u bytes  handle %u cell %u, words", r.address,
                    r.address + r.bytes - 1, r.bytes, r.handle, r.cell);
        for (uint32_t w : r.words)
            s += format(" %u", w);
        s += "\n";
    }
    return s.empty() ? std::string("the list reads no memory\n") : s;
}

// Gives the start and the length, where the text shows the start and the last address.
std::string memory_json(const Inspector& in) {
    JsonWriter j;
    j.begin_array();
    for (const MemoryRead& r : in.memory_reads()) {
        j.begin_object()
            .hex("address", r.address, 5)
            .value("bytes", r.bytes)
            .value("handle", r.handle)
            .value("cell", r.cell)
            .begin_array("words");
        for (uint32_t w : r.words)
            j.value(nullptr, w);
        j.end_array().end_object();
    }
    j.end_array();
    return j.str();
}

// Sums up the difference first and then lists the words. Handles and memory get lines of their own
// because they can change the picture while the two lists hold the same words.
std::string diff_text(const Inspector& a, const Inspector& b, const CaptureDiff& d) {
    std::string s = format("frame %llu against frame %llu: %zu words differ, %u pixels differ",
                           static_cast<unsigned long long>(a.capture().frame.frame),
                           static_cast<unsigned long long>(b.capture().frame.frame), d.words.size(),
                           d.differing_pixels);
    if (!d.pixels.empty())
        s += " within " + box_text(d.pixels);
    s += "\n";
    if (d.handles_differ)
        s += "the bitmap handles differ as the lists begin\n";
    if (d.memory_differs)
        s += "the memory the lists read differs\n";
    for (const WordDifference& w : d.words) {
        // A negative index means that the word has no partner in that list. Indices 4 and 6 print
        // as a pair with an arrow, 4 and -1 as a "-" line, -1 and 6 as a "+" line. An index past
        // its list's end still prints, with empty text.
        if (w.a_index >= 0 && w.b_index >= 0)
            s += format("  %4d -> %4d  %s  ->  %s\n", w.a_index, w.b_index,
                        a.list().words.size() > size_t(w.a_index)
                            ? a.list().words[size_t(w.a_index)].text.c_str()
                            : "",
                        b.list().words.size() > size_t(w.b_index)
                            ? b.list().words[size_t(w.b_index)].text.c_str()
                            : "");
        else if (w.a_index >= 0)
            s += format("- %4d        %s\n", w.a_index,
                        size_t(w.a_index) < a.list().words.size()
                            ? a.list().words[size_t(w.a_index)].text.c_str()
                            : "");
        else
            s += format("+       %4d  %s\n", w.b_index,
                        size_t(w.b_index) < b.list().words.size()
                            ? b.list().words[size_t(w.b_index)].text.c_str()
                            : "");
    }
    return s;
}

// Takes the inspectors just for their frame numbers; the words come from the diff itself, as raw
// values in hex without their text.
std::string diff_json(const Inspector& a, const Inspector& b, const CaptureDiff& d) {
    JsonWriter j;
    j.begin_object()
        .value("frame_a", a.capture().frame.frame)
        .value("frame_b", b.capture().frame.frame)
        .value("differing_pixels", d.differing_pixels);
    box_json(j, "pixels", d.pixels);
    j.value("handles_differ", d.handles_differ)
        .value("memory_differs", d.memory_differs)
        .begin_array("words");
    for (const WordDifference& w : d.words) {
        j.begin_object();
        // A side without the word has a null index and no word key, so a script should test the
        // index first.
        if (w.a_index >= 0)
            j.value("a_index", w.a_index).hex("a_word", w.a_word, 8);
        else
            j.null("a_index");
        if (w.b_index >= 0)
            j.value("b_index", w.b_index).hex("b_word", w.b_word, 8);
        else
            j.null("b_index");
        j.end_object();
    }
    j.end_array().end_object();
    return j.str();
}

}  // namespace novixemu::inspect
