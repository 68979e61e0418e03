/*
 * Turns replayed frames into pictures for viewing: the panel part way through the list, the tag
 * buffer in false colour, and two frames compared. The partial panel is replayed into the caller's
 * scratch frame, and its outline comes from the boxes already stored in the list view, so the view
 * must belong to the same replay.
 */
#include "inspect/panel_views.h"

#include <cmath>

namespace novixemu::inspect {

PixelBox outline_of(const ListView& view, uint32_t word) {
    if (word >= view.words.size())
        return {};
    const WordView& w = view.words[word];
    if (!w.drawn.empty())
        return w.drawn;
    // A begin word paints nothing itself, so it gets the box of its whole primitive. Indexing
    // groups relies on view_list having grouped the words.
    return view.groups[w.group].drawn;
}

Picture panel_after(const Replay& replay, const ListView& view, uint32_t word, Frame& scratch,
                    bool outlined) {
    // The limit is a count, hence the plus one: word 0 runs one word. Widening before adding keeps
    // the largest index from wrapping to 0 where size_t is 64 bits.
    replay.draw(scratch, nullptr, size_t(word) + 1);
    Picture p = picture_of(scratch);
    if (outlined)
        outline(p, outline_of(view, word));
    return p;
}

uint32_t tag_colour(uint8_t tag) {
    if (tag == 0)
        return 0;
    // Hues a golden angle apart, so that neighbouring tags never look alike.
    const double hue = std::fmod(tag * 137.50776, 360.0) / 60.0;
    // c + m is 1, so the strongest channel reaches 255, while m alone keeps the weakest at 38 and
    // so no other tag turns black. Tag 1 has hue 2.29, which selects case 2 with x about 0.248,
    // giving 0x26FF65.
    const double c = 0.85, x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = 0.15;
    double r = 0, g = 0, b = 0;
    switch (int(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto channel = [&](double v) { return uint32_t(std::lround((v + m) * 255)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

Picture tag_picture(const Frame& frame) {
    Picture p(PANEL_WIDTH, PANEL_HEIGHT);
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x)
            p.set(uint32_t(x), uint32_t(y),
                  tag_colour(frame.tag[size_t(y) * PANEL_WIDTH + size_t(x)]));
    }
    return p;
}

Picture difference_picture(const Frame& a, const Frame& b, uint32_t& differing, PixelBox& box) {
    Picture p(PANEL_WIDTH, PANEL_HEIGHT);
    // Both outputs are reset first, because the loop adds to them.
    differing = 0;
    box = {};
    for (int y = 0; y < PANEL_HEIGHT; ++y) {
        for (int x = 0; x < PANEL_WIDTH; ++x) {
            const size_t i = size_t(y) * PANEL_WIDTH + size_t(x);
            // Tags are not compared. For equal pixels the shift moves low bits into the channel
            // below and the mask removes them: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
            if (a.rgb[i] != b.rgb[i]) {
                ++differing;
                box.add(x, y);
                p.set(uint32_t(x), uint32_t(y), 0xFF0000);
            } else {
                // A quarter of the brightness: the differences stand out, the picture stays
                // recognisable.
                p.set(uint32_t(x), uint32_t(y), (a.rgb[i] >> 2) & 0x3F3F3F);
            }
        }
    }
    return p;
}

}  // namespace novixemu::inspect
