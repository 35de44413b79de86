// Feeds arbitrary bytes to the archive loader (and through it to the loaders of the entries it
// names): a damaged archive must fail cleanly and leave nothing behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "foundation/memory_stream.h"
#include "resource/archive.h"
#include "resource/resource_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sResource* system = new sResource(std::filesystem::temp_directory_path().string().c_str());
    auto* archive = rkCast<rArchive>(rArchive::sClassInfo.newInstance());
    RkMemoryStream in(data, size);
    archive->load(in);
    delete archive; // gives back every entry it took
    if (system->findResource(sResource::makeKey(&rArchive::sClassInfo, "x")))
        std::abort();
    return 0;
}
