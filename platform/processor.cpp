/*
 * Gathers processor facts from CPUID where the compiler offers it, then fills gaps from
 * /proc/cpuinfo and sysconf. CPUID supplies vendor, feature flags and brand. cpuinfo gives a brand
 * only when CPUID gave none, and a core count kept only when it lies between 1 and the number of
 * online processors.
 */
#include "platform/processor.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QT_HAVE_CPUID 1
#endif

namespace platform {

namespace {

std::string readWholeFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string valueOf(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    size_t begin = line.find_first_not_of(" \t", colon + 1);
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

// True when the line begins with `key` and its first non-blank character after the key is the
// colon. So "model name\t: X" matches "model name" but "model names: X" does not. The test is
// case-sensitive, so "Model" misses x86 "model name" lines.
bool keyIs(const std::string& line, const char* key)
{
    size_t n = std::strlen(key);
    return line.compare(0, n, key) == 0 && line.find_first_not_of(" \t", n) == line.find(':');
}

#ifdef QT_HAVE_CPUID
void fillFromCpuid(ProcessorInfo& info)
{
    unsigned a, b, c, d;
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf == 0)
        return;
    __cpuid(0, a, b, c, d);
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    info.vendor = vendor;
    if (maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        info.mmx = d & (1u << 23);
        info.sse = d & (1u << 25);
        // SSE2 is set only with SSE, and SSE3 only with SSE2, so the flags form a chain.
        info.sse2 = info.sse && (d & (1u << 26));
        info.sse3 = info.sse2 && (c & 1u);
        info.hyperThreading = d & (1u << 28);
    }
    unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
    // The extended leaf is read for these flags only on AMD; other vendors keep the leaf-1 MMX
    // answer.
    if (maxExt >= 0x80000001u && info.vendor == "AuthenticAMD") {
        __cpuid(0x80000001u, a, b, c, d);
        info.mmx = info.mmx || (d & (1u << 23));
        info.mmxExt = d & (1u << 22);
        info.now3d = d & (1u << 31);
        info.now3dExt = info.now3d && (d & (1u << 30));
    }
    if (maxExt >= 0x80000004u) {
        char brand[49] = {};
        // Three leaves of 16 bytes give 48 bytes; the 49th stays zero as the terminator.
        for (unsigned i = 0; i < 3; ++i) {
            __cpuid(0x80000002u + i, a, b, c, d);
            std::memcpy(brand + 16 * i, &a, 4);
            std::memcpy(brand + 16 * i + 4, &b, 4);
            std::memcpy(brand + 16 * i + 8, &c, 4);
            std::memcpy(brand + 16 * i + 12, &d, 4);
        }
        info.brand = brand;
    }
}
#endif

} // namespace

std::string brandFromCpuinfo(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // "model name" on x86, "Model" or "Processor" on some ARM kernels.
        if (keyIs(line, "model name") || keyIs(line, "Model") || keyIs(line, "Processor"))
            return valueOf(line);
    }
    return {};
}

uint32_t coresFromCpuinfo(const std::string& text)
{
    std::istringstream in(text);
    // Blank lines separate processors, so a block without a physical id falls back to "0". The set
    // makes hyper-threads sharing one core count once.
    std::string line, physical = "0";
    std::set<std::pair<std::string, std::string>> cores;
    while (std::getline(in, line)) {
        if (keyIs(line, "physical id"))
            physical = valueOf(line);
        else if (keyIs(line, "core id"))
            cores.emplace(physical, valueOf(line));
        else if (line.empty())
            physical = "0";
    }
    return uint32_t(cores.size());
}

ProcessorInfo queryProcessor()
{
    ProcessorInfo info;
#ifdef QT_HAVE_CPUID
    fillFromCpuid(info);
#endif
    std::string cpuinfo = readWholeFile("/proc/cpuinfo");
    if (info.brand.empty())
        info.brand = brandFromCpuinfo(cpuinfo);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    info.logicalProcessors = online > 0 ? uint32_t(online) : 1;
    uint32_t cores = coresFromCpuinfo(cpuinfo);
    // A count of 0 (no core ids) or above the logical count falls back to the logical count. For
    // example, 3 cores of 4 online gives 3, and 0 gives 4.
    info.physicalCores = cores > 0 && cores <= info.logicalProcessors ? cores : info.logicalProcessors;
    return info;
}

} // namespace platform
