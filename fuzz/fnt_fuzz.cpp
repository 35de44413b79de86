// Feeds arbitrary bytes to the font file loader: a file must load or fail cleanly, and one that
// loads must write back to a file that reads the same.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory_stream.h"
#include "ui/font_format.h"
#include "ui/font_resource.h"

namespace {

bool same(const std::vector<FontEntry>& a, const std::vector<FontEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const FontEntry &x = a[i], &y = b[i];
        if (x.texturePath != y.texturePath || x.groupFlag != y.groupFlag || x.storageType != y.storageType ||
            x.codeType != y.codeType || x.textureWidth != y.textureWidth || x.textureHeight != y.textureHeight ||
            x.cellWidth != y.cellWidth || x.cellHeight != y.cellHeight || x.proportional != y.proportional ||
            x.glyphs.size() != y.glyphs.size())
            return false;
        for (size_t g = 0; g < x.glyphs.size(); ++g)
            if (x.glyphs[g].code != y.glyphs[g].code || x.glyphs[g].cell != y.glyphs[g].cell ||
                x.glyphs[g].width != y.glyphs[g].width || x.glyphs[g].page != y.glyphs[g].page)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a resource system or a font system the loader reads and checks the file only.
    rFont font;
    RkMemoryStream in(data, size);
    const bool loaded = font.load(in);

    std::vector<FontEntry> entries;
    std::string error;
    if (fontReadFile(data, size, entries, error) != loaded)
        std::abort();
    if (!loaded)
        return 0;
    for (const FontEntry& entry : entries)
        if (entry.glyphs.size() > entry.capacity())
            std::abort();
    std::vector<u8> written;
    std::vector<FontEntry> again;
    if (!fontWriteFile(entries, written, error) || !fontReadFile(written.data(), written.size(), again, error) ||
        !same(entries, again))
        std::abort();
    return 0;
}
