/*
 * Converts one code page 932 code to a Unicode code point. It uses a single iconv converter that
 * is opened on the first call and shared by all callers under a mutex. The converter writes
 * UTF-32LE, and the four output bytes are put together into a 32-bit value.
 */
#include "platform/shift_jis.h"

#include <iconv.h>

#include <mutex>

namespace platform {

bool shiftJisToUnicode(uint16_t code, uint32_t* codePoint)
{
    static std::mutex lock;
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == iconv_t(-1) || !codePoint)
        return false;
    char in[2];
    size_t inLeft;
    // Codes below 0x100 go in as one byte; others are split, so 0x82A0 feeds lead 0x82, then trail
    // 0xA0.
    if (code < 0x100) {
        in[0] = char(code);
        inLeft = 1;
    } else {
        in[0] = char(code >> 8);
        in[1] = char(code & 0xFF);
        inLeft = 2;
    }
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    std::lock_guard<std::mutex> guard(lock); // one conversion state, shared
    // Resets the shared shift state so a byte left over from an earlier call cannot join this
    // code.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
        return false;
    *codePoint = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
    return true;
}

} // namespace platform
