/*
 * Loads random tables from binary "srd" bytes or from their XML object form, and draws weighted
 * picks from them. The binary path reads the bytes with soundReadTableFile and hands them to
 * loadFile, which parses them into entries. The XML path reads the element objects, turns them
 * into entries with describe(), encodes those as binary bytes and sends them through the same
 * loadFile, so both forms pass the same parser. pick() finds an entry by its request number and
 * draws with soundRandomPick, which writes the result back into the entry, so picking changes the
 * table's state.
 */
#include "sound/sound_random.h"

#include "foundation/object_file.h"
#include "foundation/property_object_array.h"
#include "foundation/shared_random.h"
#include "sound/sound_table_resource.h"

RK_REGISTER_CLASS(rSoundRandom, cResource)
RK_REGISTER_CLASS(rSoundRandomXml, rSoundRandom)
RK_REGISTER_CLASS(rSoundRandomXml::ElementData, RkObject)

namespace {

// The pair a draw r (1..100) chooses; srd::kPairs when the percentages never reach r.
u32 pairFor(const SoundRandomEntry& e, u32 r)
{
    // A 64-bit sum cannot overflow, even when all sixteen u32 percentages are large. A pair with 0
    // percent never raises the sum, so it is never chosen: with percents {0, 30, 70} and r = 1,
    // pair 0 gives 0 < 1 and pair 1 gives 30 >= 1, so 1 is returned.
    u64 sum = 0;
    for (u32 k = 0; k < srd::kPairs; ++k) {
        sum += e.percents[k];
        if (sum >= r)
            return k;
    }
    return srd::kPairs;
}

// Whether some draw picks a request number other than `number`.
bool canPickOtherThan(const SoundRandomEntry& e, u32 number)
{
    // Tries every possible draw (100 draws, each walking up to 16 pairs), so the answer covers
    // exactly the pairs some draw can reach.
    for (u32 r = 1; r <= 100; ++r) {
        const u32 k = pairFor(e, r);
        if (k < srd::kPairs && e.requests[k] != number)
            return true;
    }
    return false;
}

} // namespace

u32 soundRandomPick(SoundRandomEntry& e)
{
    // The percentages of a loaded entry add up to more than 0, so some r in 1..100 is reached.
    const bool avoidLast = !e.simple && e.lastPick != srd::kNoPick && canPickOtherThan(e, e.lastPick);
    for (;;) {
        // % 100 + 1 maps the shared generator onto 1..100, the range pairFor expects.
        const u32 k = pairFor(e, rkSharedRandom() % 100 + 1);
        // kPairs comes back when the percentages sum below r; for example, with a total of 60, any
        // draw of 61..100 is thrown away and drawn again.
        if (k == srd::kPairs || (avoidLast && e.requests[k] == e.lastPick))
            continue;
        // The request number is remembered, not the pair index, so two pairs holding the same
        // number both count as a repeat.
        e.lastPick = e.requests[k];
        return e.lastPick;
    }
}

bool rSoundRandom::load(RkStream& stream)
{
    std::vector<u8> bytes;
    // The && short-circuits, so loadFile runs only when the bytes were read.
    return soundReadTableFile(*this, stream, kSoundTableFileLimit, bytes, mError) && loadFile(bytes);
}

bool rSoundRandom::loadFile(const std::vector<u8>& bytes)
{
    std::vector<SoundRandomEntry> entries;
    std::string error;
    // mEntries is replaced only after the parse succeeds, so a failed binary load keeps the
    // previous entries.
    if (!parseSoundRandomFile(RkBinaryView(bytes), entries, error))
        return soundTableRefuse(*this, mError, error);
    mEntries = std::move(entries);
    mError.clear();
    return true;
}

bool rSoundRandom::pick(u32 randomNo, u32& requestNo)
{
    // The first entry with this number wins. The loop takes a non-const reference because
    // soundRandomPick updates the entry's last pick.
    for (SoundRandomEntry& e : mEntries)
        if (e.reqNo == randomNo) {
            requestNo = soundRandomPick(e);
            return true;
        }
    return false;
}

// ---- the XML form

void rSoundRandomXml::ElementData::addProperties(RkPropertyList& list)
{
    // Entry k of each table names member k of the matching array, so both tables must stay
    // srd::kPairs long and in index order.
    static const char* const kRequestNames[srd::kPairs] = {
        "mRandomReqNo00", "mRandomReqNo01", "mRandomReqNo02", "mRandomReqNo03", "mRandomReqNo04", "mRandomReqNo05",
        "mRandomReqNo06", "mRandomReqNo07", "mRandomReqNo08", "mRandomReqNo09", "mRandomReqNo10", "mRandomReqNo11",
        "mRandomReqNo12", "mRandomReqNo13", "mRandomReqNo14", "mRandomReqNo15"};
    static const char* const kPercentNames[srd::kPairs] = {
        "mPercent00", "mPercent01", "mPercent02", "mPercent03", "mPercent04", "mPercent05", "mPercent06", "mPercent07",
        "mPercent08", "mPercent09", "mPercent10", "mPercent11", "mPercent12", "mPercent13", "mPercent14", "mPercent15"};
    for (u32 k = 0; k < srd::kPairs; ++k)
        list.add(kRequestNames[k], RK_PT_U32, &mRandomReqNo[k], this);
    for (u32 k = 0; k < srd::kPairs; ++k)
        list.add(kPercentNames[k], RK_PT_U32, &mPercent[k], this);
    list.add("mReqNo", RK_PT_U32, &mReqNo, this);
    list.add("mNote", RK_PT_STRING, &mNote, this);
    list.add("mComment", RK_PT_STRING, &mComment, this);
    list.add("mTotal", RK_PT_U32, &mTotal, this);
    list.add("mIsSimpleRandomMode", RK_PT_BOOL, &mIsSimpleRandomMode, this);
}

rSoundRandomXml::~rSoundRandomXml() { unload(); }

void rSoundRandomXml::unload()
{
    // The lambda offers mElementList only for this resource itself, so the elements are what gets
    // reached.
    rkDeleteReachedObjects(this, [this](RkObject* o) { return o == this ? &mElementList : nullptr; });
    rSoundRandom::unload();
}

void rSoundRandomXml::addProperties(RkPropertyList& list)
{
    rkAddObjectArray<rSoundRandomXml, &rSoundRandomXml::mElementList>(list, "mElementList", this);
}

std::vector<SoundRandomEntry> rSoundRandomXml::describe() const
{
    std::vector<SoundRandomEntry> entries;
    // Objects that are not ElementData are skipped. mNote, mComment and mTotal are not copied, so
    // they never reach the binary form.
    for (RkObject* object : mElementList)
        if (const auto* element = rkCast<ElementData>(object)) {
            SoundRandomEntry e;
            e.reqNo = element->mReqNo;
            for (u32 k = 0; k < srd::kPairs; ++k) {
                e.requests[k] = element->mRandomReqNo[k];
                e.percents[k] = element->mPercent[k];
            }
            e.simple = element->mIsSimpleRandomMode;
            entries.push_back(e);
        }
    return entries;
}

bool rSoundRandomXml::load(RkStream& stream)
{
    // Unloading first stops freshly read elements from mixing with old ones. The second unload, on
    // failure, drops whatever was partly read.
    unload();
    std::string error;
    if (!rkReadObjectFile(stream, this, RkObjectFileMode::Scene, &error)) {
        unload();
        return soundTableRefuse(*this, mError, "the text cannot be read: " + error);
    }
    return loadFile(encodeSoundRandomFile(describe()));
}

bool rSoundRandomXml::save(RkStream& stream)
{
    return rkWriteObjectFile(stream, "SoundRandom", this, RkObjectFileMode::Scene);
}

bool rSoundRandomXml::convert(RkStream& stream)
{
    const std::vector<SoundRandomEntry> entries = describe();
    std::string error;
    // Entries are checked before encoding. A short write returns false, because the byte count
    // must match in full.
    if (!checkSoundRandomEntries(entries, error))
        return soundTableRefuse(*this, mError, error);
    const std::vector<u8> bytes = encodeSoundRandomFile(entries);
    return stream.write(bytes.data(), bytes.size()) == bytes.size();
}
