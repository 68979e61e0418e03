#include "core/trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "core/registers.h"
#include "memory/memory_map.h"
#include "render/display_list_words.h"

namespace novixemu {
namespace {

std::string format(const char* fmt, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

const char* primitive_name(uint32_t kind) {
    switch (kind) {
        case PRIM_BITMAPS:
            return "PRIM_BITMAPS";
        case PRIM_POINTS:
            return "PRIM_POINTS";
        case PRIM_LINES:
            return "PRIM_LINES";
        case PRIM_LINE_STRIP:
            return "PRIM_LINE_STRIP";
        case PRIM_EDGE_ABOVE:
            return "PRIM_EDGE_ABOVE";
        case PRIM_RECTANGLES:
            return "PRIM_RECTANGLES";
        default:
            return "unknown kind";
    }
}

std::string hex_bytes(const uint8_t* data, uint32_t n, uint32_t total) {
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        s += format(" %02x", data[i]);
    if (total > n)
        s += " ...";
    return s;
}

std::string place(uint32_t address) {
    Region r = region_of(address);
    switch (r) {
        case Region::Registers:
            if (const RegisterInfo* reg = find_register(address)) {
                uint32_t byte = address - reg->address;
                return byte ? format("%s+%u", reg->name, byte) : std::string(reg->name);
            }
            return format("MEM_REGISTERS+0x%03X (no register)", address - MEM_REGISTERS);
        case Region::CommandFifo:
            return format("MEM_COMMAND_FIFO+0x%03X", address - MEM_COMMAND_FIFO);
        case Region::DisplayList:
            return format("MEM_DISPLAY_LIST+0x%04X", address - MEM_DISPLAY_LIST);
        case Region::General:
            return format("MEM_GENERAL+0x%05X", address);
        case Region::Rom:
            return format("ROM 0x%06X", address);
        case Region::None:
            break;
    }
    return format("0x%06X (unmapped)", address);
}

}  // namespace

std::string describe_display_list_word(uint32_t w) {
    if (is_vertex_cell(w)) {
        return format("dl_vertex_cell x=%d y=%d handle=%u cell=%u", vertex_cell_x(w),
                      vertex_cell_y(w), vertex_cell_handle(w), vertex_cell_cell(w));
    }
    if (is_vertex_fine(w)) {
        int32_t x = vertex_fine_x_16ths(w), y = vertex_fine_y_16ths(w);
        return format("dl_vertex_fine x=%d y=%d (1/16 px; %.4g, %.4g px)", x, y, x / 16.0,
                      y / 16.0);
    }
    const char* name = display_list_opcode_name(opcode_of(w));
    if (!name)
        return format("unknown display-list word 0x%08X", w);
    uint32_t f = w & 0xFFFFFF;
    std::string fields;
    switch (opcode_of(w)) {
        case DL_BITMAP_ADDR:
            fields = format("0x%05X", f & 0xFFFFF);
            break;
        case DL_CLEAR_RGB:
        case DL_RGB:
            fields = format("0x%06X", f);
            break;
        case DL_SET_TAG:
        case DL_CLEAR_ALPHA:
        case DL_ALPHA:
        case DL_CLEAR_TAG:
            fields = format("%u", f & 0xFF);
            break;
        case DL_USE_BITMAP:
            fields = format("%u", f & 0x1F);
            break;
        case DL_CELL:
            fields = format("%u", f & 0x7F);
            break;
        case DL_TAG_MASK:
            fields = format("%u", f & 1);
            break;
        case DL_BITMAP_SHAPE:
            fields =
                format("format=%u stride=%u height=%u", f >> 19 & 0x1F, f >> 9 & 0x3FF, f & 0x1FF);
            break;
        case DL_BITMAP_DRAW_SIZE:
            fields = format("filter=%u wrap_x=%u wrap_y=%u width=%u height=%u", f >> 20 & 1,
                            f >> 19 & 1, f >> 18 & 1, f >> 9 & 0x1FF, f & 0x1FF);
            break;
        case DL_POINT_RADIUS:
        case DL_LINE_THICKNESS:
            fields = format("%d (1/16 px)", radius_16ths(w));
            break;
        case DL_XFORM_A:
        case DL_XFORM_B:
        case DL_XFORM_D:
        case DL_XFORM_E:
            fields = format("%d (1/256)", xform_coefficient_q8(w));
            break;
        case DL_XFORM_C:
        case DL_XFORM_F:
            fields = format("%d (1/256 px)", xform_offset_256ths(w));
            break;
        case DL_CLIP_ORIGIN:
            fields = format("x=%u y=%u", f >> 9 & 0x1FF, f & 0x1FF);
            break;
        case DL_CLIP_SIZE:
            fields = format("width=%u height=%u", f >> 10 & 0x3FF, f & 0x3FF);
            break;
        case DL_BEGIN_PRIMS:
            fields = primitive_name(f & 0xF);
            break;
        case DL_CLEAR_BUFFERS:
            fields = format("colour=%u stencil=%u tag=%u", f >> 2 & 1, f >> 1 & 1, f & 1);
            break;
        default:
            break;
    }
    return fields.empty() ? std::string(name) : std::string(name) + " " + fields;
}

std::string command_name(uint32_t word) {
    switch (word & 0xFF) {
        case 0x00:
            return "CC_LIST_START";
        case 0x01:
            return "CC_LIST_SWAP";
        case 0x0C:
            return "CC_PRINT_TEXT";
        case 0x15:
            return "CC_TOUCH_CALIBRATE";
        case 0x1B:
            return "CC_FILL";
        case 0x1D:
            return "CC_COPY";
        case 0x1E:
            return "CC_APPEND_LIST";
        case 0x22:
            return "CC_DECOMPRESS";
        case 0x2B:
            return "CC_BIND_FONT";
        case 0x2E:
            return "CC_PRINT_NUMBER";
        case 0x31:
            return "CC_PLAY_LOGO";
    }
    return format("unknown command 0x%08X", word);
}

std::string describe_transaction(const BusTransactionRecord& t) {
    if (t.address_bytes < 3) {
        return format("incomplete address phase (%u of 3 bytes), ignored", t.address_bytes);
    }
    const char* dir = t.write ? "write" : "read";
    std::string where = place(t.address);
    uint32_t shown = t.count < TRACE_DATA_BYTES ? t.count : TRACE_DATA_BYTES;
    if (t.count == 0)
        return format("%s %s, no data", dir, where.c_str());
    if (region_of(t.address) == Region::Registers && t.count <= 4) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < t.count; ++i)
            v |= uint32_t(t.data[i]) << (8 * i);
        return format("%s %s %s 0x%0*X (%u-bit)", dir, where.c_str(), t.write ? "=" : "->",
                      int(t.count * 2), v, t.count * 8);
    }
    std::string s = format("%s %s %u bytes:", dir, where.c_str(), t.count);
    return s + hex_bytes(t.data, shown, t.count);
}

bool Trace::open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    // Binary: the same bytes on every system (no CR before each newline on Windows).
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    file_ = f;
    poll_text_.clear();
    history_.clear();
    cycle_.clear();
    enabled_.store(true, std::memory_order_relaxed);
    return true;
}

void Trace::close() {
    std::lock_guard lock(mutex_);
    enabled_.store(false, std::memory_order_relaxed);
    if (!file_)
        return;
    flush_poll();
    std::fclose(file_);
    file_ = nullptr;
}

void Trace::write_line(uint64_t frame, const char* source, const std::string& text) {
    std::fprintf(file_, "%6" PRIu64 " %-5s %s\n", frame, source, text.c_str());
}

void Trace::write_read(const std::string& text) {
    write_line(frame_.load(std::memory_order_relaxed), "bus", text);
    history_.push_back(text);
    if (history_.size() > 4)
        history_.erase(history_.begin());
}

void Trace::end_cycle() {
    if (cycle_.empty())
        return;
    if (cycle_repeats_ > 0) {
        write_line(frame_.load(std::memory_order_relaxed), "bus",
                   format("... the last %zu reads repeated %" PRIu64 " more times", cycle_.size(),
                          cycle_repeats_));
    }
    std::vector<std::string> partial(cycle_.begin(), cycle_.begin() + long(cycle_pos_));
    cycle_.clear();
    history_.clear();
    for (const std::string& line : partial)
        write_read(line);
}

void Trace::flush_poll() {
    end_cycle();
    if (!poll_text_.empty()) {
        if (poll_count_ > 1) {
            write_line(poll_frame_, "bus", poll_text_ + format(" (x%" PRIu64 ")", poll_count_));
        } else {
            write_line(poll_frame_, "bus", poll_text_);
        }
        history_.push_back(poll_text_);
        if (history_.size() > 4)
            history_.erase(history_.begin());
        poll_text_.clear();
    }
}

void Trace::line(const char* source, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    flush_poll();
    history_.clear();
    write_line(frame_.load(std::memory_order_relaxed), source, text);
}

void Trace::bus_transaction(const BusTransactionRecord& t) {
    std::string text = describe_transaction(t);
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    if (t.write || t.address_bytes != 3) {
        flush_poll();
        history_.clear();
        write_line(frame_.load(std::memory_order_relaxed), "bus", text);
        return;
    }
    if (!cycle_.empty()) {
        if (text == cycle_[cycle_pos_]) {
            if (++cycle_pos_ == cycle_.size()) {
                cycle_pos_ = 0;
                ++cycle_repeats_;
            }
            return;
        }
        end_cycle();
    }
    if (!poll_text_.empty()) {
        if (text == poll_text_) {
            ++poll_count_;
            return;
        }
        flush_poll();
    }
    // A read that came 2 to 4 reads ago starts a cycle; it is confirmed read by read.
    for (size_t k = 2; k <= history_.size(); ++k) {
        if (history_[history_.size() - k] == text) {
            cycle_.assign(history_.end() - long(k), history_.end());
            cycle_pos_ = 1;
            cycle_repeats_ = 0;
            return;
        }
    }
    poll_text_ = std::move(text);
    poll_frame_ = frame_.load(std::memory_order_relaxed);
    poll_count_ = 1;
}

}  // namespace novixemu
