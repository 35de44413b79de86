/*
 * Turns device results into a pass or a stop. kNames gives each RdResult value its Direct3D word
 * by position, and rdSucceeded picks out the three success codes. rdFailureMessage builds the stop
 * text from both. rdCheck and rdCheckLost use that text to end the program through rkFatal.
 */
#include "render/device/device_result.h"

#include <cstdio>

#include "foundation/fatal.h"

namespace {

// Indexed by u32(result), so the entries must stay in the exact order of the RdResult enumerators.
constexpr const char* kNames[] = {
    "D3D_OK",
    "S_FALSE",
    "D3DOK_NOAUTOGEN",
    "E_OUTOFMEMORY",
    "D3DERR_OUTOFVIDEOMEMORY",
    "D3DERR_INVALIDCALL",
    "D3DERR_WRONGTEXTUREFORMAT",
    "D3DERR_UNSUPPORTEDCOLOROPERATION",
    "D3DERR_UNSUPPORTEDCOLORARG",
    "D3DERR_UNSUPPORTEDALPHAOPERATION",
    "D3DERR_UNSUPPORTEDALPHAARG",
    "D3DERR_TOOMANYOPERATIONS",
    "D3DERR_CONFLICTINGTEXTUREFILTER",
    "D3DERR_UNSUPPORTEDFACTORVALUE",
    "D3DERR_CONFLICTINGRENDERSTATE",
    "D3DERR_UNSUPPORTEDTEXTUREFILTER",
    "D3DERR_CONFLICTINGTEXTUREPALETTE",
    "D3DERR_DRIVERINTERNALERROR",
    "D3DERR_NOTFOUND",
    "D3DERR_MOREDATA",
    "D3DERR_DEVICELOST",
    "D3DERR_DEVICENOTRESET",
    "D3DERR_NOTAVAILABLE",
    "D3DERR_INVALIDDEVICE",
    "D3DERR_DRIVERINVALIDCALL",
    "D3DERR_WASSTILLDRAWING",
    "E_INVALIDARG",
    "E_NOTIMPL",
    "E_NOINTERFACE",
    "E_FAIL",
};
// This catches an added or removed enumerator, but not two entries that have swapped places.
static_assert(sizeof kNames / sizeof kNames[0] == size_t(RdResult::Count));

} // namespace

const char* rdResultName(RdResult result)
{
    // Count and any value past it give null, and rdFailureMessage turns null into its UNKNOWN
    // text.
    return u32(result) < u32(RdResult::Count) ? kNames[u32(result)] : nullptr;
}

bool rdSucceeded(RdResult result)
{
    // Only these three pass; DeviceLost and every other value count as failures here.
    return result == RdResult::Ok || result == RdResult::False || result == RdResult::NoAutoGen;
}

bool rdFailureMessage(RdResult result, const char* call, char* out, size_t outSize)
{
    // On success the buffer is left unwritten and false is returned.
    if (rdSucceeded(result))
        return false;
    // A null call text prints as empty, so "%s" is never handed a null pointer.
    if (!call)
        call = "";
    // Memory and invalid-call failures get a fixed ERR text without the call. Every other failure
    // gets "NAME : call", e.g. DeviceLost with "present" gives "D3DERR_DEVICELOST : present".
    switch (result) {
    case RdResult::OutOfMemory:
    case RdResult::OutOfVideoMemory:
        std::snprintf(out, outSize, "%s", kRdErrorMemory);
        return true;
    case RdResult::InvalidCall:
        std::snprintf(out, outSize, "%s", kRdErrorUnsupported);
        return true;
    default:
        break;
    }
    if (const char* name = rdResultName(result))
        std::snprintf(out, outSize, "%s : %s", name, call);
    else // a value no backend should produce is a failure all the same
        std::snprintf(out, outSize, "UNKNOWN(0x%08X) : %s", unsigned(result), call);
    return true;
}

void rdCheck(RdResult result, const char* call)
{
    if (rdSucceeded(result))
        return;
    // Longer texts are cut at 1023 characters by snprintf.
    char message[1024];
    rdFailureMessage(result, call, message, sizeof message);
    // Only these three results produce one of the fixed ERR texts.
    if (result == RdResult::OutOfMemory || result == RdResult::OutOfVideoMemory ||
        result == RdResult::InvalidCall)
        std::fprintf(stderr, "failing device call: %s\n", call ? call : ""); // the fixed text omits it
    rkFatal("%s", message);
}

bool rdCheckLost(RdResult result, const char* call)
{
    // Lost and not-reset results return before rdCheck could stop. Ok and the other successes go
    // through rdCheck and return false.
    if (result == RdResult::DeviceLost || result == RdResult::DeviceNotReset)
        return true;
    rdCheck(result, call);
    return false;
}
