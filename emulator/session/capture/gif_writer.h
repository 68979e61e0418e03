// An animated GIF of panel frames (480 x 272), written image by image.
//
// Contract
// - open() creates PATH.partial; finish() completes the file and renames it to PATH, so a GIF
//   that is there is whole. After any failure, or abandon(), the partial file is removed and PATH
//   is left as it was.
// - add() appends one frame shown for `centiseconds` (at least 2: players stretch shorter delays
//   to a tenth of a second). Only the rectangle that differs from the previous frame is stored,
//   with unchanged pixels in it transparent, each image with its own colour table (gif_palette.h).
//   A comment before each image names the displayed frame it shows ("frame N").
// - The animation loops forever.
// - Errors: false, with one line in `error` (the path and what failed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GifFileType;

namespace novixemu {

class GifWriter {
  public:
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter();

    bool open(const std::string& path, std::string& error);
    bool add(const uint32_t* rgb, uint32_t centiseconds, uint64_t frame_number, std::string& error);
    bool finish(std::string& error);
    void abandon();

    uint64_t images() const { return images_; }

  private:
    bool fail(const std::string& what, std::string& error);

    std::string path_, partial_;
    std::FILE* file_ = nullptr;
    GifFileType* gif_ = nullptr;
    std::vector<uint32_t> canvas_;  // what the animation shows after the last image
    uint64_t images_ = 0;
};

}  // namespace novixemu
