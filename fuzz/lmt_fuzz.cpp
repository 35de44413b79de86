// Feeds arbitrary bytes to the motion list loader: a file must load or fail cleanly, and every
// motion of a list that loads must play to finite values.
#include <cstdint>

#include "fuzz/motion_fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rMotionList list;
    if (list.loadBytes(data, size))
        fuzzPlayMotions(list);
    return 0;
}
