/*
 * Decodes motion lists and single motion files from a byte view into MotionData, returning an
 * empty string on success or a message saying where a check failed. A Reader serves one read.
 * list() walks the list's offset table and decodes each nonzero offset as a record with its
 * tracks, keys and sequence tables, while file() decodes one motion header and its entries. Both
 * share track() for the fields the two layouts have in common and keys() for key data. A budget
 * that starts at the file's size is drawn down by every record, track table, key block and
 * sequence table decoded, so offsets that point many motions or tracks at the same bytes exhaust
 * it instead of multiplying the output.
 */
#include "model/motion_reader.h"

#include "foundation/binary_view.h"

namespace {

std::string n(u64 value) { return rkNumberText(value); }

class Reader {
public:
    // The budget is the file's byte size, the most that all decoded parts together may cost.
    explicit Reader(const RkBinaryView& file) : b(file), budget(file.size()) {}

    std::string list(std::vector<std::unique_ptr<MotionData>>& out)
    {
        if (!b.has(0, lmt::kListHeaderSize) || b.u32At(0) != lmt::kListMagic)
            return "not a motion list";
        if (b.u16At(4) != lmt::kListVersion)
            return "version " + n(b.u16At(4)) + " cannot be read (only " + n(lmt::kListVersion) + ")";
        // The count is a 16-bit field, so a list holds at most 65535 motion numbers.
        const u32 count = b.u16At(6);
        // Checks that all `count` 4-byte offsets after the header lie inside the file before any
        // of them is read.
        if (!b.hasRecords(lmt::kListHeaderSize, count, 4))
            return "the table of " + n(count) + " motions runs past the end of the file";
        // Every number gets a place up front, so `out` is indexed by motion number. On a failure,
        // `out` keeps only the motions decoded before the failing one.
        out.clear();
        out.resize(count);
        for (u32 i = 0; i < count; ++i) {
            const u32 at = b.u32At(lmt::kListHeaderSize + 4 * u64(i));
            // An offset of zero means the list has no motion at this number, and its place stays
            // null.
            if (at == 0)
                continue;
            auto motion = std::make_unique<MotionData>();
            if (std::string why = record(at, *motion); !why.empty())
                return "motion " + n(i) + ": " + why;
            out[i] = std::move(motion);
        }
        return {};
    }

    std::string file(MotionData& m)
    {
        if (!b.has(0, lmt::kMotHeaderSize) || b.u32At(0) != lmt::kMotMagic)
            return "not a motion file";
        if (b.u16At(4) != lmt::kMotVersion)
            return "version " + n(b.u16At(4)) + " cannot be read (only " + n(lmt::kMotVersion) + ")";
        const u32 count = b.u16At(6);
        // Resetting `m` first means no tracks or sequences from an earlier use survive into this
        // read.
        m = MotionData{};
        m.frameCount = b.u32At(8);
        m.loopFrame = b.s32At(12);
        m.rootTrans = {b.f32At(16), b.f32At(20), b.f32At(24)};
        m.rootQuat = {b.f32At(28), b.f32At(32), b.f32At(36), b.f32At(40)};
        // The header values are checked before the entry table is touched, so a bad frame count or
        // loop frame fails before any keys are decoded.
        if (std::string why = rkCheckMotion(m); !why.empty())
            return why;
        if (!b.hasRecords(lmt::kMotHeaderSize, count, lmt::kMotEntrySize))
            return "the table of " + n(count) + " entries runs past the end of the file";
        m.tracks.resize(count);
        for (u32 i = 0; i < count; ++i) {
            const u64 at = lmt::kMotHeaderSize + u64(i) * lmt::kMotEntrySize;
            MotionTrack& t = m.tracks[i];
            track(at, t);
            // MOT entries store no weight, so every track gets full weight.
            t.weight = 1;
            t.end.w = b.f32At(at + 28);
            // The key count is the entry's word at +4; the word pair at +8 gives the size and
            // offset of its key data.
            if (std::string why = keys(t, at + 8, b.u32At(at + 4), m.frameCount); !why.empty())
                return "entry " + n(i) + ": " + why;
        }
        return rkCheckMotion(m);
    }

private:
    // Takes `bytes` of what may still be decoded; false once the file's size is spent.
    bool spend(u64 bytes)
    {
        // The subtraction happens only when it fits, so the budget never wraps below zero.
        if (bytes > budget)
            return false;
        budget -= bytes;
        return true;
    }

    // The fields LMT tracks and MOT entries share: the four bytes and the end value x, y, z.
    void track(u64 at, MotionTrack& t)
    {
        t.format = b.u8At(at);
        t.channel = b.u8At(at + 1);
        t.kind = b.u8At(at + 2);
        t.joint = b.u8At(at + 3);
        t.end = {b.f32At(at + 16), b.f32At(at + 20), b.f32At(at + 24), 0};
    }

    // The key data whose size and offset are at `at`.
    std::string keys(MotionTrack& t, u64 at, u32 keyCount, u32 frameCount)
    {
        if (std::string why = rkDecodeMotionKeys(b, b.u32At(at + 4), b.u32At(at), frameCount, keyCount, t);
            !why.empty())
            return why;
        // The charge is the decoded size (values times the format's key size). Two tracks naming
        // the same key bytes therefore pay twice.
        if (!spend(t.values.size() * lmt::keySize(t.format)))
            return "its keys, with those before them, add up to more than the file holds";
        return {};
    }

    std::string record(u64 at, MotionData& m)
    {
        if (!b.has(at, lmt::kRecordSize))
            return "its record lies outside the file";
        // Records are charged each time they are reached, so list entries that all name one record
        // each pay its size again.
        if (!spend(lmt::kRecordSize))
            return "its record, shared with other motions, adds up to more than the file holds";
        // Converts a record word index into a byte address in the file.
        auto word = [&](u32 w) { return at + 4 * u64(w); };
        m.frameCount = b.u32At(word(lmt::R_FRAMES));
        m.loopFrame = b.s32At(word(lmt::R_LOOP));
        m.rootTrans = {b.f32At(word(lmt::R_ROOT_TRANS)), b.f32At(word(lmt::R_ROOT_TRANS + 1)),
                       b.f32At(word(lmt::R_ROOT_TRANS + 2))};
        m.rootQuat = {b.f32At(word(lmt::R_ROOT_QUAT)), b.f32At(word(lmt::R_ROOT_QUAT + 1)),
                      b.f32At(word(lmt::R_ROOT_QUAT + 2)), b.f32At(word(lmt::R_ROOT_QUAT + 3))};
        if (std::string why = rkCheckMotion(m); !why.empty())
            return why;
        // Read into u64 so that `count * lmt::kTrackSize` below cannot overflow 32 bits.
        const u64 table = b.u32At(word(lmt::R_TRACKS));
        const u64 count = b.u32At(word(lmt::R_TRACK_COUNT));
        // The range check comes before the charge, so a track table outside the file reports as
        // such rather than as overspending.
        if (!b.hasRecords(table, count, lmt::kTrackSize))
            return "its table of " + n(count) + " tracks runs past the end of the file";
        if (!spend(count * lmt::kTrackSize))
            return "its tracks, shared with other motions, add up to more than the file holds";
        m.tracks.resize(count);
        for (u64 i = 0; i < count; ++i) {
            const u64 r = table + i * lmt::kTrackSize;
            MotionTrack& t = m.tracks[i];
            track(r, t);
            t.weight = b.f32At(r + 4);
            t.end.w = b.f32At(r + 28);
            // LMT tracks store no key count, so ~0u is passed in its place.
            if (std::string why = keys(t, r + 8, ~0u, m.frameCount); !why.empty())
                return "track " + n(i) + ": " + why;
        }
        // Each of the lmt::kSequenceTracks tables has its own group of words in the record.
        for (u32 s = 0; s < lmt::kSequenceTracks; ++s)
            if (std::string why = sequence(word(lmt::R_SEQUENCE + s * lmt::kSequenceWords), m.sequences[s]);
                !why.empty())
                return "sequence track " + n(s) + ": " + why;
        // Checked again now that the tracks and sequences are filled in.
        return rkCheckMotion(m);
    }

    std::string sequence(u64 at, std::vector<MotionSequenceEntry>& out)
    {
        const u64 count = b.u32At(at + 4 * lmt::kSequenceCountWord);
        const u64 entries = b.u32At(at + 4 * lmt::kSequenceOffsetWord);
        // An empty table returns before its offset is checked, so its offset word may hold
        // anything.
        if (count == 0)
            return {};
        if (!b.hasRecords(entries, count, lmt::kSequenceEntrySize))
            return "its " + n(count) + " entries run past the end of the file";
        if (!spend(count * lmt::kSequenceEntrySize))
            return "its entries, with those before them, add up to more than the file holds";
        out.resize(count);
        // Entries are two 32-bit words, 8 bytes apart.
        for (u64 i = 0; i < count; ++i)
            out[i] = {b.u32At(entries + i * 8), b.u32At(entries + i * 8 + 4)};
        return {};
    }

    // Held by reference, so a Reader may not outlive the view it was built on.
    const RkBinaryView& b;
    u64 budget;
};

} // namespace

std::string rkReadMotionList(const RkBinaryView& file, std::vector<std::unique_ptr<MotionData>>& out)
{
    // A fresh Reader per call gives each file its own budget.
    return Reader(file).list(out);
}

std::string rkReadMotionFile(const RkBinaryView& file, MotionData& out) { return Reader(file).file(out); }
