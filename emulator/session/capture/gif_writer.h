// An animated GIF of panel frames (480 x 272), written image by image.
//
// Contract
// - The file goes through the one file writer (file_writer.h): open() starts it, finish()
//   completes it under its name, so a GIF that is there is whole. After any failure, or
//   abandon(), nothing is left and PATH is as it was.
// - add() appends one frame shown for `centiseconds` (at least 2: players stretch shorter delays
//   to a tenth of a second). Only the rectangle that differs from the previous frame is stored,
//   with unchanged pixels in it transparent, each image with its own colour table (gif_palette.h).
//   A comment before each image names the displayed frame it shows ("frame N").
// - The animation loops forever.
// - Errors: false, with one line in `error`: "cannot write the recording PATH: REASON".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/capture/file_writer.h"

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
    static int write_to_file(GifFileType* gif, const unsigned char* bytes, int length);

    FileWriter file_{"the recording"};
    GifFileType* gif_ = nullptr;
    std::vector<uint32_t> canvas_;  // what the animation shows after the last image
    uint64_t images_ = 0;
};

}  // namespace novixemu
