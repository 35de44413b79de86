/*
 * Maps one client coordinate onto the picture's pixels by a linear scale across the present area,
 * with each axis handled on its own.
 */
#include "input/cursor_mapping.h"

#include <algorithm>

namespace {

s32 mapAxis(s32 client, s32 start, s32 end, s32 renderSize)
{
    // 64-bit arithmetic keeps (client - start) x renderSize from overflowing before the division,
    // which truncates towards zero, and the clamp then fits the result into s32.
    s64 span = s64(end) - start;
    if (span == 0)
        return client;
    return s32(std::clamp<s64>((s64(client) - start) * renderSize / span, INT32_MIN, INT32_MAX));
}

} // namespace

void rkCursorToRender(s32 clientX, s32 clientY, const RkPresentArea& area, s32& x, s32& y)
{
    if (area.right == area.left || area.bottom == area.top) {
        x = clientX;
        y = clientY;
        return;
    }
    x = mapAxis(clientX, area.left, area.right, area.renderWidth);
    y = mapAxis(clientY, area.top, area.bottom, area.renderHeight);
}
