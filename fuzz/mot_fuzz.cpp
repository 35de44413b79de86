// Feeds arbitrary bytes to the motion file loader: a file must load or fail cleanly, and a
// motion that loads must play to finite values.
#include <cstdint>

#include "fuzz/motion_fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rMotion motion;
    if (motion.loadBytes(data, size))
        fuzzPlayMotions(motion);
    return 0;
}
