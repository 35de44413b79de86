/*
 * Gathers the machine description once from the platform's processor query and maps the vendor
 * text to a small index.
 */
#include "app/machine_info.h"

#include "platform/processor.h"

u32 machineVendorIndex(const std::string& vendorText)
{
    static const char* const kVendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls",
                                           "NexGenDriven", "GenuineTMx86", "RiseRiseRise", "UMC UMC UMC ",
                                           "SiS SiS SiS ", "Geode by NSC"};
    // Returns the table position plus one, so the first entry gives 1 and 0 is left for an unknown
    // vendor.
    for (u32 i = 0; i < sizeof kVendors / sizeof kVendors[0]; ++i)
        if (vendorText == kVendors[i])
            return i + 1;
    return 0;
}

const MachineInfo& machineInfo()
{
    static const MachineInfo info = [] {
        const platform::ProcessorInfo processor = platform::queryProcessor();
        MachineInfo m;
        m.processorName = processor.brand;
        // A reported count of zero is taken as one processor.
        m.processors = processor.logicalProcessors ? processor.logicalProcessors : 1;
        m.vendor = machineVendorIndex(processor.vendor);
        return m;
    }();
    return info;
}
