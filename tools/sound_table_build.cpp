/*
 * Converts one XML sound table under resource/ into its binary form under nativePC/, with the kind
 * chosen by the file's suffix from kKinds. Before the table loads, build runs checkReferences,
 * which parses the same text with pugixml and makes sure every resource the XML names is known,
 * has a built file on disk and actually loads. The table is then loaded through the builder's own
 * resource system as the kind's XML class and converted to bytes in a memory stream. The resource
 * system is rooted at the data tree being built, so it is shared across calls and sees files
 * written by earlier builds.
 */
#include "tools/sound_table_build.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "foundation/memory_stream.h"
#include "resource/resource_system.h"
#include "sound/sound_curve_xml.h"
#include "sound/sound_directional_xml.h"
#include "sound/sound_package.h"
#include "sound/sound_random.h"
#include "sound/sound_request.h"
#include "sound/sound_stream_request.h"

namespace {

// One row per table kind. A row's index in kKinds is the number that soundTableOrder returns.
struct TableKind {
    const char* suffix;       // of the XML source
    const char* extension;    // of the binary form
    const RkClassInfo* type;  // the XML class
};

// The row order is the order that soundTableOrder reports to its callers.
const TableKind kKinds[] = {
    {".spc.xml", "spc", &rSoundPackageXml::sClassInfo},
    {".srd.xml", "srd", &rSoundRandomXml::sClassInfo},
    {".scs.xml", "scs", &rSoundCurveSetXml::sClassInfo},
    {".sds.xml", "sds", &rSoundDirectionalSetXml::sClassInfo},
    {".srq.xml", "srq", &rSoundRequestXml::sClassInfo},
    {".stq.xml", "stq", &rSoundStreamRequestXml::sClassInfo},
};

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first, so the offset text.size() - suffix.size() cannot wrap below zero.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every resource the text names must load: the object reader would otherwise leave a "none".
bool checkReferences(sResource& resources, const std::string& text, std::string& error)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        error = "not XML";
        return false;
    }
    // The XPath query matches every element, at any depth, whose ctype attribute is "resource".
    for (pugi::xpath_node found : document.select_nodes("//*[@ctype='resource']")) {
        const pugi::xml_node node = found.node();
        const std::string type = node.attribute("rtype").value(), path = node.attribute("path").value();
        // A null type with an empty path is a deliberately empty reference and is not checked.
        if (type == "null" && path.empty())
            continue;
        // Looks the type name up among classes under cResource. The result is null for a name it
        // does not know.
        const RkClassInfo* info = RkClassInfo::findClassByName(&cResource::sClassInfo, type.c_str());
        char file[1024];
        if (!info || !resources.getFilePath(info, path.c_str(), file, sizeof file)) {
            error = std::string(node.attribute("name").value()) + " names \"" + path + "\" of an unknown class " + type;
            return false;
        }
        std::string native = file;
        // The path is made of forward slashes before the existence check, so both separators work.
        std::replace(native.begin(), native.end(), '\\', '/');
        if (!std::filesystem::exists(native)) { // the resource system would stop the build
            error = std::string(node.attribute("name").value()) + " names " + type + " \"" + path + "\", but " + native +
                    " has not been built";
            return false;
        }
        cResource* resource = resources.getResource(info, path.c_str(), sResource::REQ_LOAD);
        if (!resource) {
            error = std::string(node.attribute("name").value()) + " names " + type + " \"" + path +
                    "\", which cannot be loaded";
            return false;
        }
        // The resource is loaded only to prove that it loads, and it is released straight away.
        resources.release(resource);
    }
    return true;
}

} // namespace

int soundTableOrder(const std::string& relative)
{
    // The first matching suffix wins. The six suffixes are distinct and none ends another, so at
    // most one can match.
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (endsWith(relative, kKinds[i].suffix))
            return int(i);
    return -1;
}

SoundTableBuilder::SoundTableBuilder(const std::string& dataRoot)
    : mDataRoot(dataRoot), mResources(std::make_unique<sResource>(dataRoot.c_str()))
{
}

SoundTableBuilder::~SoundTableBuilder() = default;

bool SoundTableBuilder::build(const std::string& relative, std::vector<u8>& out, std::string& outputRelative,
                              std::string& error)
{
    const int order = soundTableOrder(relative);
    const std::string folder = "resource/";
    // Both a known suffix and the resource/ prefix are required. For example, "sound/a.spc.xml" is
    // refused.
    if (order < 0 || relative.compare(0, folder.size(), folder) != 0) {
        error = "sound tables live under resource/";
        return false;
    }
    const TableKind& kind = kKinds[order];
    // Example: "resource/se/foo.spc.xml" gives the base "se/foo", the resource path "se\foo" and
    // the output "nativePC/se/foo.spc".
    const std::string base = relative.substr(folder.size(), relative.size() - folder.size() - std::string(kind.suffix).size());
    std::string path = base;
    std::replace(path.begin(), path.end(), '/', '\\');
    outputRelative = "nativePC/" + base + "." + kind.extension;

    std::ifstream in(mDataRoot + "/" + relative, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file is refused as unreadable, the same as a read error.
    if (in.bad() || text.empty()) {
        error = "cannot be read";
        return false;
    }
    // Runs first, so a bad reference gets a message naming its node before the table load could
    // hide it.
    if (!checkReferences(*mResources, text, error))
        return false;
    cResource* table = mResources->getResource(kind.type, path.c_str(), sResource::REQ_LOAD);
    if (!table) {
        error = "does not load (the message above says why)";
        return false;
    }
    RkMemoryStream bytes;
    const bool converted = table->convert(bytes);
    // The table is released before the result is checked, so it is released on both the success
    // and the failure path.
    mResources->release(table);
    if (!converted) {
        error = "cannot be converted (the message above says why)";
        return false;
    }
    out.assign(bytes.data(), bytes.data() + bytes.getSize());
    return true;
}
