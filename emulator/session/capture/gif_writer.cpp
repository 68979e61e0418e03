/*
 * Writes an animated GIF through giflib, image by image, into a file it manages itself. canvas_
 * holds the colours of the frame added last, so add() can cut each later image to the rectangle
 * that changed and make unchanged pixels inside it transparent. open() comes first, then add() for
 * each image, then finish(). A failure in giflib or in the file goes through fail(), which
 * abandons the recording, so after one no further add() may follow.
 */
#include "session/capture/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>

#include "core/chip_face.h"
#include "session/capture/gif_palette.h"

namespace novixemu {
namespace {

struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs from the canvas.
Rectangle changed_rectangle(const uint32_t* rgb, const std::vector<uint32_t>& canvas) {
    int left = PANEL_WIDTH, right = -1, top = PANEL_HEIGHT, bottom = -1;
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        const uint32_t* row = rgb + size_t(y) * PANEL_WIDTH;
        const uint32_t* old = canvas.data() + size_t(y) * PANEL_WIDTH;
        int first = 0;
        while (first < PANEL_WIDTH && row[first] == old[first])
            ++first;
        if (first == PANEL_WIDTH)
            continue;
        int last = PANEL_WIDTH - 1;
        // Needs no bound: the row differs at `first`, so the scan stops there at the latest.
        while (row[last] == old[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {0, 0, 1, 1};  // nothing changed: one transparent pixel keeps the frame's time
    // Both edges are inclusive, hence the + 1: changes at columns 10 and 20 give a width of 11.
    return {left, top, right - left + 1, bottom - top + 1};
}

int table_size(size_t colours) {
    int size = 2;  // GIF tables hold 2, 4, ... 256 entries
    while (size_t(size) < colours)
        size *= 2;
    return size;
}

}  // namespace

// giflib's output callback. UserData is the writer given to EGifOpen(), and a return value other
// than `length` tells giflib that the write failed.
int GifWriter::write_to_file(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    return writer->file_.write(bytes, size_t(length)) ? length : 0;
}

GifWriter::~GifWriter() {
    abandon();
}

// giflib's own complaint, unless the file's write failed first: then the system's reason.
bool GifWriter::fail(const std::string& what, std::string& error) {
    // The message is built before abandon(), while file_ still holds the state of the failure.
    error = file_.error().empty() ? cannot_write_line("the recording", file_.path(), what)
                                  : file_.error();
    abandon();
    return false;
}

bool GifWriter::open(const std::string& path, std::string& error) {
    if (!file_.open(path)) {
        error = file_.error();
        return false;
    }
    int code = 0;
    gif_ = EGifOpen(this, write_to_file, &code);
    if (!gif_)
        return fail(GifErrorString(code), error);
    // Selects GIF89a, which the extension blocks written below belong to.
    EGifSetGifVersion(gif_, true);
    // No global colour table: every image brings its own.
    if (EGifPutScreenDesc(gif_, PANEL_WIDTH, PANEL_HEIGHT, 8, 0, nullptr) == GIF_ERROR)
        return fail(GifErrorString(gif_->Error), error);
    // The application extension that makes players loop: "NETSCAPE2.0", sub-block 1, count 0.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return fail(GifErrorString(gif_->Error), error);
    }
    // The contents do not matter yet, since the first image is written whole; add() fills it in.
    canvas_.assign(size_t(PANEL_WIDTH) * PANEL_HEIGHT, 0);
    images_ = 0;
    return true;
}

bool GifWriter::add(const uint32_t* rgb, uint32_t centiseconds, uint64_t frame_number,
                    std::string& error) {
    // The first image covers the whole panel, so the animation never shows a background.
    const Rectangle r =
        images_ == 0 ? Rectangle{0, 0, PANEL_WIDTH, PANEL_HEIGHT} : changed_rectangle(rgb, canvas_);
    std::vector<uint32_t> pixels(size_t(r.width) * size_t(r.height));
    std::vector<uint8_t> same(pixels.size());  // 1: the canvas already shows this pixel
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            size_t from = size_t(r.top + y) * PANEL_WIDTH + size_t(r.left + x);
            size_t to = size_t(y) * size_t(r.width) + size_t(x);
            pixels[to] = rgb[from] & 0xFFFFFF;
            // Nothing counts as unchanged in the first image, so a black pixel is drawn even
            // though the canvas starts at 0.
            same[to] = images_ != 0 && pixels[to] == (canvas_[from] & 0xFFFFFF);
            // The canvas takes the frame's own colour, also where the palette will draw a near
            // one.
            canvas_[from] = pixels[to];
        }
    }
    // Unchanged pixels take no part in the count, which leaves more of the 255 places to colours
    // that are really drawn.
    const GifPalette palette(pixels, same);
    // Room for the transparent entry after the colours; it sits at the table's last index.
    const int entries = table_size(palette.colours().size() + 1);
    // The + 1 above keeps this index clear of the colours: 3 colours give 4 entries and index 3, 4
    // colours give 8 entries and index 7, 255 give 256 and index 255.
    const uint8_t transparent = uint8_t(entries - 1);
    ColorMapObject* map = GifMakeMapObject(entries, nullptr);
    if (!map)
        return fail("out of memory", error);
    for (size_t i = 0; i < palette.colours().size(); ++i) {
        uint32_t c = palette.colours()[i];
        map->Colors[i] = {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    }
    std::vector<GifPixelType> line(size_t(r.width));
    GraphicsControlBlock control{};
    // Leaves the image on screen, which the next image's transparent pixels and smaller rectangle
    // rely on.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = int(centiseconds);
    control.TransparentColor = transparent;
    GifByteType control_bytes[4];
    EGifGCBToExtension(&control, control_bytes);
    const std::string comment = "frame " + std::to_string(frame_number);
    bool ok = EGifPutComment(gif_, comment.c_str()) != GIF_ERROR &&
              EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control_bytes) != GIF_ERROR &&
              EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, map) != GIF_ERROR;
    // Rows go out from top to bottom, as the image is not interlaced. The first error ends the
    // loop, so that the table is still freed below.
    for (int y = 0; ok && y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            size_t i = size_t(y) * size_t(r.width) + size_t(x);
            line[size_t(x)] = same[i] ? transparent : palette.index_of(pixels[i]);
        }
        ok = EGifPutLine(gif_, line.data(), r.width) != GIF_ERROR;
    }
    // giflib made its own copy of the table in EGifPutImageDesc(), so this one is freed on success
    // and failure alike.
    GifFreeMapObject(map);
    if (!ok)
        return fail(GifErrorString(gif_->Error), error);
    ++images_;
    return true;
}

bool GifWriter::finish(std::string& error) {
    if (!gif_)
        return fail("the recording was not open", error);
    int code = 0;
    // Closing writes the trailer; the file itself is closed below, where its errors are seen.
    GifFileType* gif = gif_;
    // Cleared before closing, so that abandon() cannot close the same handle again if this fails.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &code) == GIF_ERROR)
        return fail(GifErrorString(code), error);
    if (!file_.finish())
        return fail("", error);
    return true;
}

// Does nothing to giflib when no handle is open, so it also serves the destructor after finish().
void GifWriter::abandon() {
    if (gif_) {
        int code = 0;
        // Closing still sends the trailer through write_to_file(), so file_ must not be discarded
        // before it. The result is ignored because the output is given up anyway.
        EGifCloseFile(gif_, &code);
        gif_ = nullptr;
    }
    file_.discard();
}

}  // namespace novixemu
