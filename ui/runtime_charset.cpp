/*
 * Builds, on first use, the table of Shift-JIS codes with their Unicode code points. Every
 * candidate code goes through platform::shiftJisToUnicode, and only those converting into 16 bits
 * are kept.
 */
#include "ui/runtime_charset.h"

#include <vector>

#include "platform/shift_jis.h"

namespace {

std::vector<RuntimeCharacter> make()
{
    std::vector<RuntimeCharacter> set;
    set.reserve(7915);
    auto add = [&](u16 code) {
        u32 unicode = 0;
        // Codes the converter rejects, and results above 0xFFFF that would not fit u16, are
        // skipped.
        if (platform::shiftJisToUnicode(code, &unicode) && unicode <= 0xFFFF)
            set.push_back({code, u16(unicode)});
    };
    for (u32 b = 0x00; b <= 0x7F; ++b)
        add(u16(b));
    for (u32 b = 0xA1; b <= 0xDF; ++b)
        add(u16(b));
    for (u32 code = 0x8140; code <= 0xFC4B; ++code) {
        const u32 lead = code >> 8, trail = code & 0xFF;
        const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        // Trail bytes run 0x40-0xFC without 0x7F, and lead bytes 0xF0-0xF9 are left out.
        if (!leadOk || (lead >= 0xF0 && lead <= 0xF9) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
            continue;
        add(u16(code));
    }
    return set;
}

} // namespace

std::span<const RuntimeCharacter> runtimeCharacterSet()
{
    // A function-local static, built on the first call; the span views it for the rest of the
    // program.
    static const std::vector<RuntimeCharacter> set = make();
    return set;
}
