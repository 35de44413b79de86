/*
 * Gives streams a clamped offset helper and a default skip. The skip seeks when it can; otherwise
 * it reads into a scratch buffer and drops the bytes.
 */
#include "foundation/stream.h"

#include <algorithm>
#include <limits>

RK_REGISTER_CLASS(RkStream, RkObject)

u64 rkOffsetBy(u64 base, s64 offset)
{
    constexpr u64 kMax = u64(std::numeric_limits<s64>::max());
    if (offset < 0) {
        // Negating offset+1 cannot overflow. For INT64_MIN, -(offset+1) is INT64_MAX, and adding 1
        // gives 2^63.
        u64 back = u64(-(offset + 1)) + 1;
        return back > base ? 0 : base - back;
    }
    // Clamping base first keeps kMax - base from wrapping below zero.
    base = std::min(base, kMax);
    return u64(offset) > kMax - base ? kMax : base + u64(offset);
}

void RkStream::skip(s64 count)
{
    if (count <= 0)
        return;
    if (canSeek()) {
        seek(count, kFromCurrent);
        return;
    }
    u8 scratch[1024];
    while (count > 0) {
        size_t piece = size_t(std::min<s64>(count, s64(sizeof scratch)));
        size_t got = read(scratch, piece);
        // A zero read means the end or an unreadable stream, and without this break the loop would
        // never finish.
        if (got == 0)
            break;
        count -= s64(got);
    }
}
