/*
 * Parses the "Resolution" setting into a client size, then shrinks that size to the desktop and
 * places the start-up window. Parsing never keeps a partly read value: any malformed text or any
 * size outside the limits gives the whole default.
 */
#include "app/client_size.h"

#include "foundation/ascii_text.h"

namespace {

// A decimal number of at most five digits; false for anything else.
bool parseDimension(const char* begin, const char* end, s32& value)
{
    // At most five digits caps the value at 99999, so the s32 accumulation below cannot overflow;
    // "4294968576" is refused here by its length.
    if (begin == end || end - begin > 5)
        return false;
    s32 result = 0;
    for (const char* c = begin; c < end; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        result = result * 10 + (*c - '0');
    }
    value = result;
    return true;
}

bool withinLimits(RkClientSize size)
{
    return size.width >= kRkMinimumClientSize.width && size.width <= kRkMaximumClientSize.width &&
           size.height >= kRkMinimumClientSize.height && size.height <= kRkMaximumClientSize.height;
}

} // namespace

// The sum is taken in s64 so values near the s32 maximum do not overflow before the division; 765
// gives (765 + 7) / 8 × 8 = 96 × 8 = 768.
s32 rkRoundUpTo8(s32 value) { return value <= 0 ? value : s32((s64(value) + 7) / 8 * 8); }

RkClientSize rkClientSizeOfResolution(const char* text)
{
    RkClientSize size = kRkDefaultClientSize;
    if (!text || !*text || rkEqualIgnoringCase(text, "Unknown"))
        return size;
    const char* end = text;
    while (*end)
        ++end;
    const char* separator = text;
    while (separator < end && *separator != 'x' && *separator != 'X')
        ++separator;
    // Without a separator the whole text is the width and `second` stays at `end`, so the height
    // keeps the default.
    const char* second = separator < end ? separator + 1 : end;
    // Each part may be absent, but what is there must be a number.
    if (separator > text && !parseDimension(text, separator, size.width))
        return kRkDefaultClientSize;
    if (second < end && !parseDimension(second, end, size.height))
        return kRkDefaultClientSize;
    // Both parts are absent only when the text is nothing but the separator.
    if (separator == text && second == end)
        return kRkDefaultClientSize; // "x" alone
    return withinLimits(size) ? size : kRkDefaultClientSize;
}

RkClientSize rkFitClientSizeToDesktop(RkClientSize client, RkClientSize desktop)
{
    if (desktop.width < client.width) {
        client.width = rkRoundUpTo8(desktop.width);
        // The height is taken from the rounded width: desktop width 1366 gives 1368, 1368 / 16 =
        // 85, 85 × 9 = 765, rounded to 768. Rounding up can leave the width up to 7 pixels wider
        // than the desktop.
        client.height = rkRoundUpTo8(client.width / 16 * 9);
    }
    if (desktop.height < client.height)
        client.height = rkRoundUpTo8(desktop.height);
    return client;
}

RkWindowRect rkStartWindowRect(RkClientSize outer, RkClientSize desktop)
{
    s32 left = (desktop.width - outer.width) / 2;
    s32 top = (desktop.height - outer.height) / 2 + 16;
    return {left, top, left + outer.width, top + outer.height};
}
