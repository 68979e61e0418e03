/*
 * Replays an animated GIF onto one screen buffer and keeps a copy of that screen after each image,
 * so a test compares whole pictures even where an image covers only part. A failed decode returns
 * early with the error set and no pictures. PNG files are read back into the same 0x00RRGGBB form.
 */
#include "gif_decoder.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

namespace emulator_test {

DecodedGif decode_gif(const std::string& path) {
    DecodedGif out;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) {
        out.error = GifErrorString(code);
        return out;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Lives outside the loop, so each image is drawn over what the earlier ones left.
    std::vector<uint32_t> screen(size_t(out.width) * size_t(out.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifPicture picture;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == COMMENT_EXT_FUNC_CODE) {
                std::string text(reinterpret_cast<const char*>(b.Bytes), size_t(b.ByteCount));
                // The prefix is six characters, so "frame 12" yields 12; rfind from position 0
                // matches only at the start.
                if (text.rfind("frame ", 0) == 0)
                    picture.frame_number = std::stoull(text.substr(6));
            }
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                out.loops = true;
            }
        }
        GraphicsControlBlock control{};
        // Zero would make colour index 0 transparent; this value is -1, which no raster index
        // equals.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        picture.centiseconds = uint32_t(control.DelayTime);
        const GifImageDesc& d = image.ImageDesc;
        // An image's own colour table takes precedence over the file's shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                int index = image.RasterBits[y * d.Width + x];
                // A skipped pixel keeps the colour already on the screen.
                if (index == control.TransparentColor || !map || index >= map->ColorCount)
                    continue;
                const GifColorType c = map->Colors[index];
                screen[size_t(d.Top + y) * size_t(out.width) + size_t(d.Left + x)] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        }
        // Copied, not moved: the next image still draws on this buffer.
        picture.rgb = screen;
        out.pictures.push_back(std::move(picture));
    }
    DGifCloseFile(gif, &code);
    return out;
}

std::vector<uint32_t> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // Row stride 0 means packed rows, so pixel i starts at byte 3 * i.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint32_t> rgb(bytes.size() / 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return rgb;
}

}  // namespace emulator_test
