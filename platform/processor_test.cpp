/*
 * Checks the cpuinfo parsing on fixed text, and that a query on the running machine gives
 * self-consistent answers.
 */
#include "platform/processor.h"

#include <gtest/gtest.h>

namespace {

const char* kTwoSocketsHyperThreaded =
    "processor\t: 0\nmodel name\t: Example CPU @ 3.00GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 1\nmodel name\t: Example CPU @ 3.00GHz\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 2\nmodel name\t: Example CPU @ 3.00GHz\nphysical id\t: 1\ncore id\t\t: 0\n\n"
    "processor\t: 3\nmodel name\t: Example CPU @ 3.00GHz\nphysical id\t: 1\ncore id\t\t: 1\n\n";

TEST(Processor, ParsesCpuinfoText)
{
    EXPECT_EQ(platform::brandFromCpuinfo(kTwoSocketsHyperThreaded), "Example CPU @ 3.00GHz");
    // The pairs are (0,0), (0,0), (1,0) and (1,1); the duplicate collapses, leaving 3.
    EXPECT_EQ(platform::coresFromCpuinfo(kTwoSocketsHyperThreaded), 3u);
    EXPECT_EQ(platform::brandFromCpuinfo("processor : 0\n"), "");
    // Text with no model name and no core id gives an empty brand and 0 cores.
    EXPECT_EQ(platform::coresFromCpuinfo("processor : 0\n"), 0u);
}

TEST(Processor, QueryOnThisMachineIsConsistent)
{
    platform::ProcessorInfo info = platform::queryProcessor();
    EXPECT_FALSE(info.brand.empty());
    EXPECT_GE(info.logicalProcessors, 1u);
    EXPECT_GE(info.physicalCores, 1u);
    EXPECT_LE(info.physicalCores, info.logicalProcessors);
#if defined(__x86_64__)
    EXPECT_TRUE(info.sse2); // every x86-64 processor has it
#endif
}

} // namespace
