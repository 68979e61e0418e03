/*
 * Keeps a set of disjoint rectangles whose clear has not reached the buffers, and recuts it as
 * clears, paints and writes arrive. remove() is the shared step, taking an area out of the set and
 * writing it first if asked; hold() puts rectangles in. A clear discards what it covers, a write
 * flushes it, and a paint replaces it with the blended result.
 */
#include "render/pending_clears.h"

#include <algorithm>

namespace novixemu {

namespace {

ClipRect intersection(const ClipRect& a, const ClipRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

void PendingClears::clear(const ClipRect& rect, uint32_t rgb, uint8_t tag) {
    if (rect.empty())
        return;
    // Dropped unwritten because the new clear hides these pixels; removing first also keeps the
    // held rectangles disjoint.
    remove(rect, false);
    hold({rect, rgb, tag});
}

void PendingClears::write(const ClipRect& rect) {
    remove(rect, true);
}

bool PendingClears::paint_over(const ClipRect& rect, const Paint& paint) {
    if (rect.empty())
        return false;
    const auto holds = [&](const Pending& p) {
        return p.rect.x0 <= rect.x0 && p.rect.y0 <= rect.y0 && rect.x1 <= p.rect.x1 &&
               rect.y1 <= p.rect.y1;
    };
    const Pending* under = std::find_if(pending_, pending_ + count_, holds);
    if (under == pending_ + count_)
        return false;
    // What a fully covered span of the paint leaves over the clear's colour (blend.h).
    const uint32_t a = paint.alpha;
    // Worked out before remove(), which rewrites the array that `under` points into.
    const uint32_t rgb =
        a == 255 ? paint.rgb : (a == 0 ? under->rgb : blend_rgb(paint.rgb, under->rgb, a));
    const uint8_t tag = paint.tag_enabled ? paint.tag : under->tag;
    remove(rect, false);
    hold({rect, rgb, tag});
    return true;
}

void PendingClears::remove(const ClipRect& rect, bool keep) {
    const auto meets = [&](const Pending& p) { return !intersection(p.rect, rect).empty(); };
    if (std::none_of(pending_, pending_ + count_, meets))
        return;
    // The set is rebuilt from a copy, since hold() refills pending_ while the old entries are
    // still being read and one entry can become four.
    Pending before[CAPACITY];
    const int before_count = count_;
    std::copy(pending_, pending_ + count_, before);
    count_ = 0;
    for (int i = 0; i < before_count; ++i) {
        const Pending& p = before[i];
        const ClipRect cut = intersection(p.rect, rect);
        if (cut.empty()) {
            hold(p);
            continue;
        }
        if (keep)
            clear_rect(target_, cut, true, p.rgb, true, p.tag);
        // What is left of p: the rows above and below the cut at p's width, and the columns
        // beside it in the cut's rows.
        const ClipRect& r = p.rect;
        // A 480 x 272 clear cut by x 100..200, y 50..150 leaves rows 0..50 and 150..272 at full
        // width, then x 0..100 and 200..480 in rows 50..150.
        const ClipRect parts[] = {{r.x0, r.y0, r.x1, cut.y0},
                                  {r.x0, cut.y1, r.x1, r.y1},
                                  {r.x0, cut.y0, cut.x0, cut.y1},
                                  {cut.x1, cut.y0, r.x1, cut.y1}};
        for (const ClipRect& part : parts) {
            if (!part.empty())
                hold({part, p.rgb, p.tag});
        }
    }
}

void PendingClears::hold(const Pending& p) {
    if (count_ < CAPACITY) {
        pending_[count_++] = p;
        return;
    }
    clear_rect(target_, p.rect, true, p.rgb, true, p.tag);
}

}  // namespace novixemu
