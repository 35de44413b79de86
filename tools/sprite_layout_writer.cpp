/*
 * Parses the layout XML from a memory stream and converts it to the loadable bytes, reporting the
 * layout's last error if either step fails.
 */
#include "tools/sprite_layout_writer.h"

#include "foundation/memory_stream.h"
#include "ui/sprite_layout_resource.h"

bool buildSpriteLayout(const std::string& xml, std::vector<u8>& out, std::string& error)
{
    rSprLayoutXml layout;
    RkMemoryStream in(xml.data(), xml.size());
    if (!layout.load(in) || !layout.convert(out)) {
        error = layout.lastError();
        return false;
    }
    return true;
}
