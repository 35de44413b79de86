// Feeds arbitrary bytes to the archive loader (and through it to the loaders of the entries it
// names): a damaged archive must fail cleanly and leave nothing behind, the serial way and the
// parallel way alike.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "foundation/memory_stream.h"
#include "resource/archive.h"
#include "resource/resource_system.h"

namespace {

// Passes for a file opened for background reads, which the archive loads the parallel way.
class BackgroundMemoryStream : public RkMemoryStream {
public:
    using RkMemoryStream::RkMemoryStream;
    bool isAsync() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two inflate workers, so that entries of one archive load side by side.
    static sResource* system = new sResource(std::filesystem::temp_directory_path().string().c_str(), 2);
    auto* archive = rkCast<rArchive>(rArchive::sClassInfo.newInstance());
    // Inputs of odd length take the parallel way: one byte more or less moves an input across.
    if (size % 2) {
        BackgroundMemoryStream in(data, size);
        archive->load(in);
    } else {
        RkMemoryStream in(data, size);
        archive->load(in);
    }
    delete archive; // gives back every entry it took
    if (system->findResource(sResource::makeKey(&rArchive::sClassInfo, "x")))
        std::abort();
    return 0;
}
