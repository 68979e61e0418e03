// The capture queue: frames written on worker threads come out complete, in order and exact, and
// a folder that cannot be written gives one error and no file at all.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bus_helpers.h"
#include "session/capture/png_capture.h"

namespace {

using namespace novixemu;
namespace fs = std::filesystem;

// Frame k: a gradient that differs in every pixel from frame k - 1.
std::unique_ptr<Frame> numbered_frame(uint32_t k) {
    auto f = std::make_unique<Frame>();
    for (uint32_t i = 0; i < f->rgb.size(); ++i)
        f->rgb[i] = (i * 2654435761u + k * 0x010203u) & 0xFFFFFF;
    return f;
}

// The pixels of a PNG file as 0xRRGGBB, or nothing if libpng cannot read it whole.
std::vector<uint32_t> read_png(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (image.width != PANEL_WIDTH || image.height != PANEL_HEIGHT ||
        !png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint32_t> rgb(bytes.size() / 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return rgb;
}

fs::path fresh_folder(const std::string& name) {
    fs::path dir = emulator_test::temp_path(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(PngCapture, QueuedFramesAreWrittenWholeExactAndInOrder) {
    const fs::path dir = fresh_folder("png_capture_order");
    constexpr uint32_t FRAMES = 40;  // five times the queue, so queue() has to wait for room
    {
        PngCaptureQueue queue;
        for (uint32_t k = 0; k < FRAMES; ++k) {
            ASSERT_TRUE(queue.queue((dir / ("frame-" + std::to_string(k) + ".png")).string(),
                                    *numbered_frame(k)));
        }
        queue.finish();
        EXPECT_FALSE(queue.failed()) << queue.error();
        EXPECT_EQ(queue.files_written(), FRAMES);
    }
    fs::file_time_type previous = fs::file_time_type::min();
    for (uint32_t k = 0; k < FRAMES; ++k) {
        const fs::path file = dir / ("frame-" + std::to_string(k) + ".png");
        std::vector<uint32_t> pixels = read_png(file);
        const auto expected = numbered_frame(k);
        ASSERT_EQ(pixels.size(), expected->rgb.size()) << file;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected->rgb.begin())) << file;
        // Renamed into place one after another.
        EXPECT_GE(fs::last_write_time(file), previous) << file;
        previous = fs::last_write_time(file);
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    fs::remove_all(dir);
}

// A file where the folder should be: no folder can be made there, for root neither.
fs::path file_in_the_way(const fs::path& dir) {
    const fs::path blocker = dir / "blocker";
    std::ofstream(blocker) << "not a folder";
    return blocker;
}

TEST(PngCapture, AFolderThatCannotBeWrittenFailsOnceAndLeavesNoFile) {
    const fs::path dir = fresh_folder("png_capture_unwritable");
    const fs::path blocked = file_in_the_way(dir) / "frames";
    PngCaptureQueue queue;
    for (uint32_t k = 0; k < 20; ++k)
        queue.queue((blocked / ("frame-" + std::to_string(k) + ".png")).string(),
                    *numbered_frame(k));
    queue.finish();
    ASSERT_TRUE(queue.failed());
    EXPECT_EQ(queue.files_written(), 0u);
    // What, the first frame's path and the system's reason, on one line.
    const std::string error = queue.error();
    EXPECT_EQ(error.rfind("cannot write the captured frame ", 0), 0u) << error;
    EXPECT_NE(error.find("frame-0.png: "), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(queue.queue((blocked / "late.png").string(), *numbered_frame(0)));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"blocker"});
    fs::remove_all(dir);
}

TEST(PngCapture, AScreenshotIsWrittenUnderItsNameOnly) {
    const fs::path dir = fresh_folder("png_capture_screenshot");
    std::string error;
    ASSERT_TRUE(write_frame_png("the screenshot", (dir / "new" / "shot.png").string(),
                                *numbered_frame(7), error))
        << error;
    EXPECT_EQ(read_png(dir / "new" / "shot.png").size(), size_t(PANEL_WIDTH * PANEL_HEIGHT));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new"), fs::directory_iterator()), 1);
    const fs::path blocked = file_in_the_way(dir) / "shot.png";
    EXPECT_FALSE(write_frame_png("the screenshot", blocked.string(), *numbered_frame(7), error));
    EXPECT_EQ(error.rfind("cannot write the screenshot " + blocked.string() + ": ", 0), 0u)
        << error;
    fs::remove_all(dir);
}

}  // namespace
