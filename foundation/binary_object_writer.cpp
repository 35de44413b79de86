// Writing the "LWS" binary object file: the object stream is written first, discovering the
// classes as it goes; the class table then goes in front of it.
#include <bit>
#include <cstring>
#include <unordered_map>

#include "foundation/binary_object_file.h"
#include "foundation/binary_object_members.h"
#include "foundation/byte_order.h"
#include "foundation/property_text.h"
#include "foundation/string.h"

// Raw member values below are copied byte for byte from memory. The file is therefore
// little-endian only because the host is.
static_assert(std::endian::native == std::endian::little, "raw values are stored as they lie in memory");

namespace {

// One member as the class table records it; only the low byte of type and of attr reaches the
// file.
struct MemberOut {
    std::string name;
    u16 type, attr;
};

// A class record holds its class info and the stored members of the first object of that class met
// while writing, in list order.
struct ClassOut {
    const RkClassInfo* info;
    std::vector<MemberOut> members;
};

// Holds the state of one write. Classes and objects are numbered in the order they are first met,
// and nothing is ever reset, so each instance writes one file.
class Writer {
public:
    // The stream is written first, because the class table is only complete once every object has
    // been visited; assemble then puts the header and table in front of it. On failure `out` is
    // left untouched and `error` gets the first recorded reason.
    bool write(RkObject& root, std::vector<u8>& out, std::string& error)
    {
        if (!writeRecord(&root, 0)) {
            error = mError;
            return false;
        }
        assemble(out);
        return true;
    }

private:
    // Keeps only the first reason, so the cause survives as the failure returns up through nested
    // writeRecord and writeMember calls. It always returns false, so callers can return its
    // result.
    bool fail(std::string why)
    {
        if (mError.empty())
            mError = std::move(why);
        return false;
    }

    // Keeps the entries lws::isStored accepts, in list order. That order fixes both the member
    // list of the class record and the order of values inside each object record.
    static std::vector<RkProperty*> storedEntries(const RkPropertyList& list)
    {
        std::vector<RkProperty*> entries;
        for (RkProperty* entry = list.first(); entry; entry = RkPropertyList::next(entry))
            if (lws::isStored(*entry))
                entries.push_back(entry);
        return entries;
    }

    // The index of the object's class record, made from its first object's list; later objects
    // of the class must list the same members.
    bool classIndex(const RkObject& object, const std::vector<RkProperty*>& entries, u32& index)
    {
        const RkClassInfo* info = object.getClassInfo();
        // try_emplace hands out the next free position as the index, which is where the record is
        // pushed below when the class is new.
        auto [it, added] = mClassIndex.try_emplace(info, u32(mClasses.size()));
        index = it->second;
        if (added) {
            // The class and member limits are checked only when a class is first met.
            if (mClasses.size() >= lws::kMaxClasses)
                return fail("more than " + std::to_string(lws::kMaxClasses) + " classes");
            if (entries.size() > lws::kMaxMembers)
                return fail(std::string("class ") + info->name() + " stores too many members");
            ClassOut out{info, {}};
            for (const RkProperty* entry : entries)
                out.members.push_back({entry->name ? entry->name : "", entry->type, entry->attr});
            mClasses.push_back(std::move(out));
            return true;
        }
        const std::vector<MemberOut>& known = mClasses[index].members;
        // Later objects must match by count, and by type and name at each position. attr is not
        // compared, so the first object's attr is what the file keeps.
        bool same = known.size() == entries.size();
        for (size_t i = 0; same && i < known.size(); ++i)
            same = known[i].type == entries[i]->type && known[i].name == (entries[i]->name ? entries[i]->name : "");
        return same || fail(std::string("two objects of class ") + info->name() + " list different members");
    }

    // An object's first visit is written as a full record: a header with the flag set, a size,
    // then its members. A later visit, or null, is a lone header naming the object by class index
    // and number. Objects are numbered depth first, from 0 for the root.
    bool writeRecord(RkObject* object, u32 depth)
    {
        if (!object) {
            rkAppendU32(mStream, lws::header(false, lws::kNullClass, 0));
            return true;
        }
        // An object already numbered becomes a reference, including one whose record is still
        // being written further up the recursion; that is what stops cycles.
        auto known = mNumbers.find(object);
        if (known != mNumbers.end()) {
            rkAppendU32(mStream, lws::header(false, mClassIndex[object->getClassInfo()], known->second));
            return true;
        }
        // Depth counts only the nesting of new records; references never reach this check.
        if (depth >= lws::kMaxDepth)
            return fail("objects nest more than " + std::to_string(lws::kMaxDepth) + " deep");
        if (mNumbers.size() >= lws::kMaxObjects)
            return fail("more than " + std::to_string(lws::kMaxObjects) + " objects");
        // The number is registered before the members are written, so members referring back to
        // this object find it. For example, the root is 0 and the first new object among its
        // members is 1.
        const u32 number = u32(mNumbers.size());
        mNumbers.emplace(object, number);

        RkPropertyList list;
        object->addProperties(list);
        if (list.overflowed())
            return fail(std::string("too many members to list for an object of class ") + object->className());
        const std::vector<RkProperty*> entries = storedEntries(list);
        u32 index = 0;
        if (!classIndex(*object, entries, index))
            return false;
        rkAppendU32(mStream, lws::header(true, index, number));
        // The size slot is remembered by index rather than by pointer, since appending members may
        // reallocate mStream.
        const size_t sizeAt = mStream.size();
        rkAppendU32(mStream, 0);
        for (RkProperty* entry : entries)
            if (!writeMember(*entry, depth))
                return false;
        // The size counts the member bytes after the slot, nested records of child objects
        // included, but not the slot itself. For example, a single bool member gives 4 for its
        // count plus 1 for its value, so 5.
        const u64 size = mStream.size() - sizeAt - 4;
        if (size > 0xFFFFFFFFu)
            return fail(std::string("an object of class ") + object->className() + " is too large");
        rkStoreU32(&mStream[sizeAt], u32(size));
        return true;
    }

    void appendText(const char* text)
    {
        // Text is stored with its terminating zero, so an empty string takes one byte.
        mStream.insert(mStream.end(), text, text + std::strlen(text));
        mStream.push_back(0);
    }

    // Writes the element count, then each element in the form its type's encoding asks for. A
    // count of 0 writes only the count.
    bool writeMember(RkProperty& entry, u32 depth)
    {
        const u32 count = entry.count();
        rkAppendU32(mStream, count);
        for (u32 i = 0; i < count; ++i) {
            entry.p4 = i;
            switch (lws::encodingOf(entry.type)) {
            case lws::Encoding::Records: {
                RkObject* object = nullptr;
                // A class-typed member holds the object itself at its address. Other record types
                // hold a pointer, fetched with get, that may be null.
                if (entry.type == RK_PT_CLASS)
                    object = static_cast<RkObject*>(entry.address());
                else
                    entry.get(object);
                if (!writeRecord(object, depth + 1))
                    return false;
                break;
            }
            case lws::Encoding::Text: {
                RkString text;
                entry.read(&text, sizeof text);
                appendText(text.c_str());
                break;
            }
            // A designation is written as a header naming the owner object, then a type byte and a
            // name. Only an owner already numbered resolves; any other owner, or none, becomes the
            // null class with number 0, type 0 and an empty name.
            case lws::Encoding::Designation: {
                RkProperty designated;
                entry.read(&designated, sizeof designated);
                auto owner = designated.owner ? mNumbers.find(designated.owner) : mNumbers.end();
                const bool known = owner != mNumbers.end();
                const u32 classIndex = known ? mClassIndex[designated.owner->getClassInfo()] : lws::kNullClass;
                rkAppendU32(mStream, lws::header(false, classIndex, known ? owner->second : 0));
                mStream.push_back(owner != mNumbers.end() ? u8(designated.type) : 0);
                appendText(owner != mNumbers.end() && designated.name ? designated.name : "");
                break;
            }
            case lws::Encoding::Handler: {
                std::vector<RkTextPair> pairs;
                // Only the values of the pairs are written, after a one-byte count, hence the
                // limit of 255. A type with no handler writes a count of 0.
                if (RkPropertyTypeHandler* handler = rkPropertyTypeHandler(entry.type))
                    handler->writeAttributes(entry, pairs);
                if (pairs.size() > 255)
                    return fail(std::string("member ") + entry.name + " gives more than 255 texts");
                mStream.push_back(u8(pairs.size()));
                for (const RkTextPair& pair : pairs)
                    appendText(pair.value.c_str());
                break;
            }
            case lws::Encoding::Raw: {
                // The buffer is zeroed first. Bools are folded to 0 or 1, so any nonzero value
                // reads back as 1.
                u8 value[128] = {};
                const size_t size = rkPropTypeSize(entry.type);
                entry.read(value, size);
                if (entry.type == RK_PT_BOOL)
                    value[0] = value[0] ? 1 : 0;
                mStream.insert(mStream.end(), value, value + size);
                break;
            }
            case lws::Encoding::None: break;
            }
        }
        return true;
    }

    // Builds a 16-byte header (magic, version, second field, class count, block size), then one
    // offset per class, the class records, the name pool padded to 4 bytes, and finally the object
    // stream. Record offsets and name positions count from the start of the offset table.
    void assemble(std::vector<u8>& out) const
    {
        // The class records, then the names, each name once.
        std::vector<u8> records, names;
        std::unordered_map<std::string, u32> nameAt;
        std::vector<u32> offsets;
        // The offset table comes first, so with two classes the first record sits at offset 8.
        const u32 tableSize = u32(mClasses.size()) * 4;
        for (const ClassOut& c : mClasses) {
            offsets.push_back(tableSize + u32(records.size()));
            rkAppendU32(records, c.info->id());
            rkAppendU32(records, u32(c.members.size()));
            for (const MemberOut& m : c.members) {
                // Each distinct name enters the pool once; later members reuse its position.
                auto [it, added] = nameAt.try_emplace(m.name, u32(names.size()));
                if (added) {
                    names.insert(names.end(), m.name.begin(), m.name.end());
                    names.push_back(0);
                }
                rkAppendU32(records, it->second); // relative to the pool for now
                // The packed word holds type in bits 0-7, attr in bits 8-15 and the stored size
                // from bit 16.
                rkAppendU32(records, u32(m.type & 0xFF) | u32(m.attr & 0xFF) << 8 | lws::storedSize(m.type) << 16);
                // Four zero words end each member record, making it 24 bytes together with the
                // name and the packed word.
                for (int w = 0; w < 4; ++w)
                    rkAppendU32(records, 0);
            }
        }
        // Name positions become table-relative once the record size is known. For example, one
        // class with one member named "a" gives a 4-byte table and 32 bytes of records, so the
        // pool starts at 36 and "a" is stored as 36.
        const u32 pool = tableSize + u32(records.size());
        // This walk relies on kClassHeaderSize and kMemberSize matching the 8 and 24 bytes
        // appended per class and per member above.
        for (size_t at = 0; at < records.size();) { // move the name offsets past the records
            const u32 members = rkLoadU32(&records[at + 4]);
            at += lws::kClassHeaderSize;
            for (u32 m = 0; m < members; ++m, at += lws::kMemberSize)
                rkStoreU32(&records[at], rkLoadU32(&records[at]) + pool);
        }
        // Padding keeps the block, and with the 16-byte header also the start of the stream, at a
        // multiple of 4 bytes.
        while (names.size() % 4)
            names.push_back(0);
        // The block size covers the offset table, records and pool, but not the header or the
        // stream; the example above gives 36 + 4 = 40.
        const u32 blockSize = pool + u32(names.size());

        out.clear();
        rkAppendU32(out, lws::kMagic);
        rkAppendU16(out, lws::kVersion);
        rkAppendU16(out, lws::kSecondField);
        rkAppendU32(out, u32(mClasses.size()));
        rkAppendU32(out, blockSize);
        for (u32 offset : offsets)
            rkAppendU32(out, offset);
        out.insert(out.end(), records.begin(), records.end());
        out.insert(out.end(), names.begin(), names.end());
        out.insert(out.end(), mStream.begin(), mStream.end());
    }

    std::vector<ClassOut> mClasses;
    std::unordered_map<const RkClassInfo*, u32> mClassIndex;
    std::unordered_map<RkObject*, u32> mNumbers;
    std::vector<u8> mStream;
    std::string mError;
};

} // namespace

// A fresh Writer is made per call, since its numbering and tables are never cleared.
bool rkWriteBinaryObjectFile(RkObject& root, std::vector<u8>& out, std::string& error)
{
    return Writer().write(root, out, error);
}
