#pragma once
// What the screens say about the machine: the processor's name and count, and its vendor.
#include <string>

#include "foundation/types.h"

struct MachineInfo {
    std::string processorName; // as the processor reports it
    u32 processors = 1;        // logical processors
    u32 vendor = 0;            // index in the vendor table below, 0 for an unknown one
};

// 1 "GenuineIntel", 2 "AuthenticAMD", 3 "CyrixInstead", 4 "CentaurHauls", 5 "NexGenDriven",
// 6 "GenuineTMx86", 7 "RiseRiseRise", 8 "UMC UMC UMC ", 9 "SiS SiS SiS ", 10 "Geode by NSC";
// 0 for any other text.
u32 machineVendorIndex(const std::string& vendorText);
constexpr u32 kVendorIntel = 1;

// Read once, on first use.
const MachineInfo& machineInfo();
