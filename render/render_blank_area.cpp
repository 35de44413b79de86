#include "render/render_blank_area.h"

namespace {

bool isEmpty(const RdRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Appends the parts of `r` outside `hole`: the bands above and below it, then the pieces left
// and right of it between them.
void subtract(const RdRect& r, const RdRect& hole, std::vector<RdRect>& out)
{
    const RdRect cut = r.intersected(hole);
    if (isEmpty(cut)) {
        out.push_back(r);
        return;
    }
    const RdRect parts[4] = {{r.left, r.top, r.right, cut.top},
                             {r.left, cut.bottom, r.right, r.bottom},
                             {r.left, cut.top, cut.left, cut.bottom},
                             {cut.right, cut.top, r.right, cut.bottom}};
    for (const RdRect& part : parts)
        if (!isEmpty(part))
            out.push_back(part);
}

} // namespace

void renderUncoveredRects(const RdRect& area, const RdRect* covered, u32 count, std::vector<RdRect>& out)
{
    out.clear();
    if (isEmpty(area))
        return;
    out.push_back(area);
    std::vector<RdRect> next;
    for (u32 i = 0; i < count; ++i) {
        if (isEmpty(covered[i]))
            continue;
        next.clear();
        for (const RdRect& r : out)
            subtract(r, covered[i], next);
        out.swap(next);
    }
}
