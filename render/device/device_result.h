#pragma once
// Results of device calls and the one check every result goes through.
#include "foundation/types.h"

// The Direct3D 9 result words the content and the stop messages are written against. A backend
// never invents other values; a value outside this list is an unknown failure.
enum class RdResult : u32 {
    Ok,
    False,      // success, nothing to report yet (an event query still pending)
    NoAutoGen,  // success, but mipmaps will not be generated
    OutOfMemory,
    OutOfVideoMemory,
    InvalidCall,
    WrongTextureFormat,
    UnsupportedColorOperation,
    UnsupportedColorArg,
    UnsupportedAlphaOperation,
    UnsupportedAlphaArg,
    TooManyOperations,
    ConflictingTextureFilter,
    UnsupportedFactorValue,
    ConflictingRenderState,
    UnsupportedTextureFilter,
    ConflictingTexturePalette,
    DriverInternalError,
    NotFound,
    MoreData,
    DeviceLost,
    DeviceNotReset,
    NotAvailable,
    InvalidDevice,
    DriverInvalidCall,
    WasStillDrawing,
    InvalidArg,
    NotImplemented,
    NoInterface,
    Fail,
    Count
};

inline constexpr const char* kRdErrorInit = "ERR05 : Failed to initialize DirectX9.";
inline constexpr const char* kRdErrorMemory = "ERR08 : Memory overrun.";
inline constexpr const char* kRdErrorUnsupported = "ERR09 : Unsupported function.";

// The result's word ("D3DERR_DEVICELOST"), or null for a value outside the list.
const char* rdResultName(RdResult result);
bool rdSucceeded(RdResult result);

// The stop message for `result` of the call whose text is `call`, written to `out`; false when
// the result passes. Success passes; everything else stops, unknown values included.
bool rdFailureMessage(RdResult result, const char* call, char* out, size_t outSize);

// The one check: a failure stops the program through rkFatal with the message above.
void rdCheck(RdResult result, const char* call);

// For present and reset, where a lost device is expected: true when the device is lost (lost or
// not yet reset), which the caller handles by skipping frames; every other failure stops.
bool rdCheckLost(RdResult result, const char* call);

// Checks a call and names it by its own text.
#define RD_CHECK(call) rdCheck((call), #call)
