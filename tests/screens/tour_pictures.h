// The pictures of the screen tour (screen_tour.txt): each of its `capture NAME` lines takes one,
// NAME the reviewed picture in ref_imgs/ it must match. The tour's times follow the program's
// swaps, so a run captures them with NOVIXEMU_CAPTURE_FRAMES=stages, as frame-NNNNNN-NAME.png
// (and, with NOVIXEMU_INSPECT_CAPTURE=1, frame-NNNNNN-NAME.vcap), NNNNNN the frame it fell on.
// The screen tests and the inspector's replay of the same screens read it alike.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_tour {

// The names of the tour's capture lines, in the tour's order.
inline std::vector<std::string> tour_pictures(const std::string& tour) {
    std::ifstream in(tour);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const size_t at = line.find(" capture ");
        if (at == std::string::npos)
            continue;
        std::istringstream name(line.substr(at + 9));
        std::string word;
        if (name >> word)
            names.push_back(word);
    }
    return names;
}

// The file a run wrote in `dir` for the picture `name` (frame-NNNNNN-NAME`extension`), or "".
inline std::string picture_file(const std::string& dir, const std::string& name,
                                const std::string& extension = ".png") {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("frame-") && file.ends_with("-" + name + extension))
            return entry.path().string();
    }
    return {};
}

// The frame a picture file fell on: the NNNNNN of frame-NNNNNN-NAME; 0 for another name.
inline unsigned picture_frame(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    return name.starts_with("frame-") ? unsigned(std::strtoul(name.c_str() + 6, nullptr, 10)) : 0;
}

}  // namespace screen_tour
