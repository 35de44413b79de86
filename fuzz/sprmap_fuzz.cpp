// Feeds arbitrary bytes to the sprite layout loaders: as a "sprmap" file and as its XML text. A
// file must load or fail cleanly; a layout that loads must convert to a file that loads again
// with the same entries.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "ui/sprite_layout_resource.h"

namespace {

void convertsBack(const rSprLayout& layout)
{
    rSprLayoutXml copy;
    copy.mSprMapHead = layout.mSprMapHead;
    copy.mpSprMap = layout.mpSprMap;
    std::vector<u8> bytes;
    if (!copy.convert(bytes))
        std::abort();
    rSprLayout again;
    RkMemoryStream in(bytes.data(), bytes.size());
    if (!again.load(in) || again.entryCount() != layout.entryCount())
        std::abort();
    for (u32 i = 0; i < layout.entryCount(); ++i)
        if (!(again.entry(i).sprStr == layout.entry(i).sprStr) || again.entry(i).sprId != layout.entry(i).sprId ||
            again.entry(i).isDisp != layout.entry(i).isDisp)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rSprLayout layout;
    RkMemoryStream binary(data, size);
    if (layout.load(binary))
        convertsBack(layout);
    rSprLayoutXml editable;
    RkMemoryStream text(data, size);
    if (editable.load(text))
        convertsBack(editable);
    return 0;
}
