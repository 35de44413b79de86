/*
 * Loads and saves sprite layouts in two forms. The binary form is read whole and filled through
 * the property list that addProperties declares, and the XML form goes through the object-file
 * reader. Both then end in checkCount, so a head whose entry count disagrees with the entries
 * fails. Failures store their reason, print it when the resource has a path, and unload. The XML
 * class converts to the binary form by copying its head and entries into a plain rSprLayout.
 */
#include "ui/sprite_layout_resource.h"

#include <cstdio>

#include "foundation/binary_object_file.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "foundation/stream.h"

RK_REGISTER_CLASS(rSprLayout, cResource)
RK_REGISTER_CLASS(rSprLayoutXml, rSprLayout)

namespace {
constexpr const char* kBanner = "rSprLayout";
}

bool rSprLayout::fail(std::string why)
{
    mError = std::move(why);
    if (mPath[0]) // loaded for the resource system; other callers read lastError()
        std::fprintf(stderr, "Sprite layout %s: %s\n", mPath, mError.c_str());
    unload();
    return false;
}

bool rSprLayout::checkCount()
{
    // Failing here also unloads, so a mismatched layout ends with no entries and a zero count.
    if (mSprMapHead.sprNum != mpSprMap.size())
        return fail("the head counts " + std::to_string(mSprMapHead.sprNum) + " entries but the layout holds " +
                    std::to_string(mpSprMap.size()));
    mError.clear();
    return true;
}

bool rSprLayout::load(RkStream& stream)
{
    unload();
    std::vector<u8> bytes;
    std::string error;
    if (!rkReadWholeStream(stream, kMaxFileSize, bytes, error))
        return fail(error);
    if (!rkReadBinaryObjectFile(RkBinaryView(bytes), *this, error))
        return fail(error);
    return checkCount();
}

void rSprLayout::unload()
{
    mSprMapHead = sprMapHead();
    mpSprMap.clear();
}

sprMap& rSprLayout::addEntry(const sprMap& entry)
{
    mpSprMap.push_back(entry);
    // Keeps the head's count equal to the entries, so a layout built this way passes checkCount
    // after a round trip.
    mSprMapHead.sprNum = u32(mpSprMap.size());
    return mpSprMap.back();
}

void rSprLayout::addProperties(RkPropertyList& list)
{
    cResource::addProperties(list);
    list.addObject("mSprMapHead", &mSprMapHead, this);
    // The array is reached through three accessors: one for element i, one for the current size,
    // and a resize that the reader calls with the count it found.
    list.addObjectArray(
        "mpSprMap", 0, this,
        [](RkObject* o, u32 i, void* out) {
            *static_cast<RkObject**>(out) = &static_cast<rSprLayout*>(o)->mpSprMap[i];
        },
        [](RkObject* o) { return u32(static_cast<rSprLayout*>(o)->mpSprMap.size()); },
        [](RkObject* o, u32 n) {
            if (n <= kMaxEntries) // a larger count is refused: readers then fail
                static_cast<rSprLayout*>(o)->mpSprMap.resize(n);
        });
}

bool rSprLayoutXml::load(RkStream& stream)
{
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error))
        return fail(error);
    return checkCount();
}

bool rSprLayoutXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, kBanner, this, RkObjectFileMode::Scene);
}

bool rSprLayoutXml::convert(std::vector<u8>& out)
{
    // The file's root is the binary class, which this one derives from.
    rSprLayout binary;
    binary.mSprMapHead = mSprMapHead;
    binary.mpSprMap = mpSprMap;
    return rkWriteBinaryObjectFile(binary, out, mError);
}

bool rSprLayoutXml::convert(RkStream& stream)
{
    std::vector<u8> bytes;
    // Writes nothing if conversion fails, and reports failure unless every byte was written.
    return convert(bytes) && stream.write(bytes.data(), bytes.size()) == bytes.size();
}
