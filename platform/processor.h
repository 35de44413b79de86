#pragma once
// What the machine's processor is and can do.
#include <cstdint>
#include <string>

namespace platform {

struct ProcessorInfo {
    std::string vendor;       // "GenuineIntel", "AuthenticAMD", ... (empty when unknown)
    std::string brand;        // as the processor or the kernel reports it, unedited
    bool mmx = false, mmxExt = false, sse = false, sse2 = false, sse3 = false;
    bool now3d = false, now3dExt = false, hyperThreading = false;
    uint32_t logicalProcessors = 1;
    uint32_t physicalCores = 1;
};

ProcessorInfo queryProcessor();

// Pieces of queryProcessor(), exposed for testing the parsing on canned text.
std::string brandFromCpuinfo(const std::string& procCpuinfoText);
// Number of distinct (physical id, core id) pairs; 0 when the text names none.
uint32_t coresFromCpuinfo(const std::string& procCpuinfoText);

} // namespace platform
