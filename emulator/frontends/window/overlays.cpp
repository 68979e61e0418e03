/*
 * Builds the window's overlays as small pixel images and draws them over the panel through SDL
 * textures. Images are laid out in panel pixels and scaled to the panel's rectangle only when
 * copied to the renderer, so the layout does not depend on the zoom. Notices live in a queue
 * ordered by expiry, are wrapped into rows and stand above the inspector's line. Overlays keeps
 * one texture per kind of image and reuses it while the size stays the same.
 */
#include "frontends/window/overlays.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "frontends/window/key_table.h"
#include "frontends/window/overlay_font.h"

namespace novixemu {
namespace {

// Black at alpha 0xC0, about three quarters opaque.
constexpr uint32_t BACKGROUND = 0xC0000000;
constexpr uint32_t TEXT = 0xFFFFFFFF;
constexpr uint32_t KEY_TEXT = 0xFFFFE060;
constexpr uint32_t FAILURE_TEXT = 0xFFFF7070;
constexpr int MARGIN = 2;
constexpr int LINE_HEIGHT = GLYPH_HEIGHT + 2;
// Seven character cells, 28 pixels; the longest key names, such as SPACE, take five and leave a
// gap before the description.
constexpr int KEY_COLUMN = 7 * GLYPH_ADVANCE;
constexpr int CROSSHAIR_ARM = 6;  // panel pixels from the centre

OverlayImage blank_image(int width, int height) {
    return {width, height, std::vector<uint32_t>(size_t(width) * size_t(height), BACKGROUND)};
}

}  // namespace

std::string status_text(const RunStatus& s) {
    // Labels, three 20-digit counters and all three suffixes come to 108 characters, which leaves
    // 51 for the rate; a longer text is cut.
    char text[160];
    std::snprintf(text, sizeof text,
                  "FPS %.1f  FRAME %" PRIu64 "  SWAPS %" PRIu64 "  FAULTS %" PRIu64 "%s%s%s",
                  s.frames_per_second, s.frame, s.swaps, s.faults, s.paused ? "  PAUSED" : "",
                  s.fast_forward ? "  FAST" : "", s.recording ? "  REC" : "");
    return text;
}

OverlayImage status_image(const std::string& text) {
    // text_width() already includes a blank column after the last character, so one is taken off
    // to make the margins equal: 10 characters give 40 + 4 - 1 = 43 pixels.
    OverlayImage image = blank_image(text_width(text) + 2 * MARGIN - 1, LINE_HEIGHT);
    draw_text(image.pixels, image.width, MARGIN, 1, text, TEXT);
    return image;
}

std::vector<HelpLine> help_lines() {
    std::vector<HelpLine> lines;
    for (const KeyBinding& b : key_table())
        lines.push_back({b.name, b.what});
    lines.push_back({"MOUSE", "LEFT BUTTON TOUCHES THE PANEL"});
    return lines;
}

OverlayImage help_image() {
    const std::vector<HelpLine> lines = help_lines();
    int width = 0;
    for (const HelpLine& l : lines)
        width = std::max(width, KEY_COLUMN + text_width(l.what));
    const std::string title = "KEYS";
    // One extra row holds the title: 17 keys and the mouse line make 19 rows, 19 * 7 + 4 = 137
    // pixels high.
    OverlayImage image =
        blank_image(width + 2 * MARGIN, int(lines.size() + 1) * LINE_HEIGHT + 2 * MARGIN);
    draw_text(image.pixels, image.width, MARGIN, MARGIN, title, KEY_TEXT);
    int y = MARGIN + LINE_HEIGHT;
    for (const HelpLine& l : lines) {
        draw_text(image.pixels, image.width, MARGIN, y, l.key, KEY_TEXT);
        draw_text(image.pixels, image.width, MARGIN + KEY_COLUMN, y, l.what, TEXT);
        y += LINE_HEIGHT;
    }
    return image;
}

void NoticeBoard::show(std::string line, NoticeKind kind,
                       std::chrono::steady_clock::time_point now) {
    // A line said again moves to the end with its time started anew, so that the notices stay in
    // the order their times run out.
    std::erase_if(notices_,
                  [&](const Notice& shown) { return shown.line == line && shown.kind == kind; });
    notices_.push_back({std::move(line), kind, now + NOTICE_TIME});
    // Each call adds at most one notice, so dropping a single one, the oldest, restores the limit.
    if (notices_.size() > NOTICES_SHOWN)
        notices_.pop_front();
}

// Checking only the front is enough because every notice gets the same lifetime and new ones join
// at the back, provided the times passed in never go backwards. The result tells whether any
// notice remains.
bool NoticeBoard::update(std::chrono::steady_clock::time_point now) {
    while (!notices_.empty() && notices_.front().until <= now)
        notices_.pop_front();
    return !notices_.empty();
}

std::vector<std::string> notice_rows(const std::string& line) {
    // The widest row whose image still fits, the reverse of the width sum in notice_image(): a
    // panel 480 pixels wide gives 477 / 4 = 119 columns, an image of 479 pixels.
    const size_t columns = size_t((WINDOW_PANEL_WIDTH - 2 * MARGIN + 1) / GLYPH_ADVANCE);
    std::vector<std::string> rows;
    size_t at = 0;
    while (line.size() - at > columns) {
        // Break after the last '/' or space that leaves at least half a row, else anywhere.
        size_t cut = line.find_last_of("/ ", at + columns - 1);
        // The separator stays at the end of its row. With 119 columns from position 0, a space at
        // 100 cuts at 101, while one at 40 lies before 59 and the row is cut at 119. The cut
        // always lies beyond the row's start, so the loop advances.
        cut = cut == std::string::npos || cut < at + columns / 2 ? at + columns : cut + 1;
        rows.push_back(line.substr(at, cut - at));
        at = cut;
    }
    // The remainder always forms a row, so an empty line still yields one empty row.
    rows.push_back(line.substr(at));
    return rows;
}

OverlayImage notice_image(const std::deque<Notice>& notices) {
    std::vector<std::pair<std::string, uint32_t>> rows;
    int width = 0;
    for (const Notice& n : notices) {
        for (std::string& row : notice_rows(n.line)) {
            // Measured before the row is moved from on the next line.
            width = std::max(width, text_width(row));
            rows.emplace_back(std::move(row), n.kind == NoticeKind::Failed ? FAILURE_TEXT : TEXT);
        }
    }
    OverlayImage image = blank_image(width + 2 * MARGIN - 1, int(rows.size()) * LINE_HEIGHT);
    int y = 1;
    for (const auto& [row, colour] : rows) {
        draw_text(image.pixels, image.width, MARGIN, y, row, colour);
        y += LINE_HEIGHT;
    }
    return image;
}

// Must run while the renderer still exists, since destroying the renderer frees its textures too.
Overlays::~Overlays() {
    if (notice_texture_)
        SDL_DestroyTexture(notice_texture_);
    if (status_texture_)
        SDL_DestroyTexture(status_texture_);
    if (help_texture_)
        SDL_DestroyTexture(help_texture_);
    if (bottom_texture_)
        SDL_DestroyTexture(bottom_texture_);
}

// Later images cover earlier ones: the crosshair lies on top, then the help, then the status line.
void Overlays::draw(const PanelRectangle& panel, const OverlaySwitches& on, const RunStatus& status,
                    std::optional<PanelPoint> mouse, bool pressed, const NoticeBoard& notices,
                    const OverlayImage* bottom) {
    // The inspector's line at the panel's foot, the notices above it.
    int foot = WINDOW_PANEL_HEIGHT;
    if (bottom && bottom->height > 0) {
        foot -= bottom->height;
        draw_image(bottom_texture_, *bottom, panel, 0, foot);
    }
    if (!notices.notices().empty()) {
        const OverlayImage image = notice_image(notices.notices());
        draw_image(notice_texture_, image, panel, 0, foot - image.height);
    }
    if (on.status)
        draw_image(status_texture_, status_image(status_text(status)), panel, 0, 0);
    if (on.help) {
        // Built on first use and kept, as the key table does not change during a run.
        if (!help_)
            help_ = help_image();
        draw_image(help_texture_, *help_, panel, (WINDOW_PANEL_WIDTH - help_->width) / 2,
                   (WINDOW_PANEL_HEIGHT - help_->height) / 2);
    }
    if (on.crosshair && mouse)
        draw_crosshair(panel, *mouse, pressed);
}

// The texture is made again whenever the image's size changes (the status line grows with its
// numbers); otherwise only its pixels are replaced.
void Overlays::draw_image(SDL_Texture*& texture, const OverlayImage& image,
                          const PanelRectangle& panel, int x, int y) {
    int w = 0, h = 0;
    if (texture)
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (!texture || w != image.width || h != image.height) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
        // The pointer is null after a failure, so this image is left out now and creation is tried
        // again on the next draw.
        if (!texture)
            return;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    const double sx = double(panel.width) / WINDOW_PANEL_WIDTH;
    const double sy = double(panel.height) / WINDOW_PANEL_HEIGHT;
    // The position is rounded down and the size to the nearest pixel: at a scale of 1.5, an image
    // 43 wide is drawn 65 wide.
    const SDL_Rect at{panel.x + int(x * sx), panel.y + int(y * sy), int(image.width * sx + 0.5),
                      int(image.height * sy + 0.5)};
    SDL_RenderCopy(renderer_, texture, nullptr, &at);
}

void Overlays::draw_crosshair(const PanelRectangle& panel, PanelPoint at, bool pressed) {
    const double sx = double(panel.width) / WINDOW_PANEL_WIDTH;
    const double sy = double(panel.height) / WINDOW_PANEL_HEIGHT;
    // One panel pixel thick, through the middle of the pixel the touch lands on.
    const int thick_x = std::max(1, int(sx)), thick_y = std::max(1, int(sy));
    // The added half aims at the pixel's middle: panel x 10 at scale 2 lies 21 window pixels from
    // the panel's left edge.
    const int cx = panel.x + int((at.x + 0.5) * sx), cy = panel.y + int((at.y + 0.5) * sy);
    const int arm_x = int(CROSSHAIR_ARM * sx), arm_y = int(CROSSHAIR_ARM * sy);
    if (pressed)
        SDL_SetRenderDrawColor(renderer_, 0xFF, 0xE0, 0x20, 0xFF);
    else
        SDL_SetRenderDrawColor(renderer_, 0xFF, 0xFF, 0xFF, 0xFF);
    const SDL_Rect across{cx - arm_x, cy - thick_y / 2, 2 * arm_x + 1, thick_y};
    const SDL_Rect down{cx - thick_x / 2, cy - arm_y, thick_x, 2 * arm_y + 1};
    SDL_RenderFillRect(renderer_, &across);
    SDL_RenderFillRect(renderer_, &down);
    // SDL_RenderClear() fills with the current draw colour, so it is set back to black for
    // whatever clears next.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0xFF);
}

}  // namespace novixemu
