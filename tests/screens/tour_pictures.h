// The pictures of the screen tour (screen_tour_pictures.txt): the displayed frame of the tour each
// reviewed picture is taken from, one "frame name" line each, # comments. The screen tests and
// the inspector's replay of the same screens read it alike.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_tour {

struct TourPicture {
    unsigned frame;         // the displayed frame of the tour it is taken from
    std::string reference;  // what it pins: the name of its picture in ref_imgs/
};

inline std::vector<TourPicture> tour_pictures(const std::string& path) {
    std::ifstream in(path);
    std::vector<TourPicture> pictures;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TourPicture p;
        if (line.empty() || line[0] == '#' || !(fields >> p.frame >> p.reference))
            continue;
        pictures.push_back(p);
    }
    return pictures;
}

}  // namespace screen_tour
