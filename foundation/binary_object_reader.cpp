// Reading the "LWS" binary object file. The class table is checked whole before any object is
// read; every count, offset and size is then checked against the body it lies in, so a damaged
// file fails with a message instead of reading past its bytes.
//
// The reader keeps the addresses of the objects it reads (by number, for the records that name
// them later; in the pointers and designations it sets). Some of those objects live in an array
// their owner keeps (a growable array of embedded objects), so the array is never resized once it
// holds an object the read has met: its elements would move, and every kept address would point
// at freed memory.
#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include "foundation/binary_object_file.h"
#include "foundation/binary_object_members.h"
#include "foundation/met_objects.h"
#include "foundation/property.h"
#include "foundation/string.h"

static_assert(std::endian::native == std::endian::little, "raw values are stored as they lie in memory");

namespace {

struct StoredMember {
    std::string name;
    u16 type;
    u32 size; // of one value
};

struct ClassRecord {
    RkClassInfo* info; // null when no class of the stored id is registered
    u32 id;
    std::vector<StoredMember> members;
};

struct Header {
    bool body;
    u32 classIndex;
    u32 number;
    bool null() const { return classIndex == lws::kNullClass; }
};

class Reader {
public:
    explicit Reader(RkBinaryView file) : mFile(file), mNumbers(lws::kMaxObjects, nullptr) {}

    bool read(RkObject& root, std::string& error)
    {
        if (!readTable() || !readRoot(root)) {
            undo();
            error = mError;
            return false;
        }
        return true;
    }

private:
    bool fail(std::string why)
    {
        if (mError.empty())
            mError = std::move(why);
        return false;
    }

    bool readTable()
    {
        if (!mFile.has(0, lws::kHeaderSize))
            return fail("the file is shorter than its " + std::to_string(lws::kHeaderSize) + "-byte header");
        if (mFile.u32At(0) != lws::kMagic)
            return fail("the file does not start with \"LWS\"");
        if (mFile.u16At(4) != lws::kVersion || mFile.u16At(6) != lws::kSecondField)
            return fail("version " + std::to_string(mFile.u16At(4)) + "." + std::to_string(mFile.u16At(6)) +
                        "; only " + std::to_string(lws::kVersion) + "." + std::to_string(lws::kSecondField) +
                        " is read");
        const u32 count = mFile.u32At(8);
        const u32 blockSize = mFile.u32At(12);
        if (!mFile.has(lws::kHeaderSize, blockSize))
            return fail("the class table of " + rkNumberText(blockSize) + " bytes runs past the end of the file");
        const RkBinaryView block = mFile.sub(lws::kHeaderSize, blockSize);
        if (count > lws::kMaxClasses || !block.hasRecords(0, count, 4))
            return fail(rkNumberText(count) + " class records do not fit the class table");
        mClasses.reserve(count);
        for (u32 c = 0; c < count; ++c) {
            const u32 at = block.u32At(u64(c) * 4);
            if (!block.has(at, lws::kClassHeaderSize))
                return fail("class record " + std::to_string(c) + " lies outside the class table");
            const u32 members = block.u32At(at + 4) & lws::kMaxMembers;
            if (!block.hasRecords(at + u64(lws::kClassHeaderSize), members, lws::kMemberSize))
                return fail("the " + std::to_string(members) + " members of class record " + std::to_string(c) +
                            " run past the class table");
            ClassRecord record{RkClassInfo::findClassById(block.u32At(at)), block.u32At(at), {}};
            record.members.reserve(members);
            // A member is found by name and type code, so two descriptors of both alike would fill
            // one member twice (an array sized twice over): no writer makes such a record.
            std::set<std::pair<std::string, u16>> listed;
            for (u32 m = 0; m < members; ++m) {
                const u64 descriptor = at + u64(lws::kClassHeaderSize) + u64(m) * lws::kMemberSize;
                const u32 word = block.u32At(descriptor + 4);
                StoredMember member{{}, u16(word & 0xFF), word >> 16 & 0x7FFF};
                if (!block.textAt(block.u32At(descriptor), member.name))
                    return fail("a member name of class record " + std::to_string(c) + " is not a text in the table");
                if (!listed.emplace(member.name, member.type).second)
                    return fail("class record " + std::to_string(c) + " lists member " + member.name + " twice");
                record.members.push_back(std::move(member));
            }
            mClasses.push_back(std::move(record));
        }
        return true;
    }

    bool readHeader(u64& at, u64 end, Header& h)
    {
        if (at > end || end - at < 4)
            return fail("an object record runs past its body");
        const u32 word = mFile.u32At(at);
        at += 4;
        h = {bool(word & 1), word >> 1 & 0x7FFF, word >> 16};
        if (!h.null() && h.classIndex >= mClasses.size())
            return fail("an object record names class record " + std::to_string(h.classIndex) + " of " +
                        std::to_string(mClasses.size()));
        if (h.null() && h.body)
            return fail("a null object record has a body");
        return true;
    }

    // The end of the body that starts at `at` (its size word), checked to lie inside `end`.
    bool bodyEnd(u64 at, u64 end, u64& out)
    {
        if (at > end || end - at < 4 || mFile.u32At(at) > end - at - 4)
            return fail("an object's body runs past the record that holds it");
        out = at + 4 + mFile.u32At(at);
        return true;
    }

    bool skipBody(u64& at, u64 end)
    {
        u64 stop = 0;
        if (!bodyEnd(at, end, stop))
            return false;
        at = stop;
        return true;
    }

    bool readRoot(RkObject& root)
    {
        u64 at = lws::kHeaderSize + u64(mFile.u32At(12));
        Header h;
        if (!readHeader(at, mFile.size(), h))
            return false;
        if (h.null() || !h.body)
            return fail("the root object has no body");
        const ClassRecord& record = mClasses[h.classIndex];
        if (!record.info)
            return fail("the root object's class (id " + rkHexText(record.id) + ") is not known");
        if (!root.isKindOf(record.info))
            return fail(std::string("the file holds a ") + record.info->name() + ", not a " + root.className());
        mNumbers[h.number] = &root;
        mMet.insert(&root);
        return readBody(at, mFile.size(), root, record, 0);
    }

    bool readBody(u64& at, u64 end, RkObject& object, const ClassRecord& record, u32 depth)
    {
        if (depth >= lws::kMaxDepth)
            return fail("objects nest more than " + std::to_string(lws::kMaxDepth) + " deep");
        if (std::find(mOpen.begin(), mOpen.end(), &object) != mOpen.end())
            return fail(std::string("an object of class ") + object.className() + " is read again inside itself");
        u64 stop = 0;
        if (!bodyEnd(at, end, stop))
            return false;
        at += 4;
        RkPropertyList list;
        object.addProperties(list);
        if (list.overflowed())
            return fail(std::string("too many members to list for an object of class ") + object.className());
        mMet.insert(&object);
        mOpen.push_back(&object);
        for (const StoredMember& member : record.members) {
            if (stop - at < 4) {
                mOpen.pop_back();
                return fail(std::string("the body of a ") + record.info->name() + " ends before its member " +
                            member.name);
            }
            const u32 count = mFile.u32At(at);
            at += 4;
            if (!readMember(at, stop, matching(list, member), member, count, depth)) {
                mOpen.pop_back();
                return false;
            }
        }
        mOpen.pop_back();
        at = stop;
        return true;
    }

    // The object's entry a stored member fills; null when none takes it.
    static RkProperty* matching(const RkPropertyList& list, const StoredMember& member)
    {
        RkProperty* entry = list.findEntry(member.name.c_str(), member.type);
        if (!entry || !rkPropInMode(entry->attr, 0) || lws::encodingOf(entry->type) == lws::Encoding::None)
            return nullptr;
        const lws::Encoding encoding = lws::encodingOf(entry->type);
        if (encoding == lws::Encoding::Raw && member.size != rkPropTypeSize(entry->type))
            return nullptr;
        if (encoding == lws::Encoding::Designation && entry->type != RK_PT_PROPERTY)
            return nullptr;
        return entry;
    }

    // How many of `count` stored values the entry takes: an array the owner can resize is made
    // to hold them all (false when it refuses); a fixed one takes what fits, a single value the first.
    // An array holding an object the read has met is never resized (its objects would move under
    // the addresses kept of them): it takes as many values as it holds already, and no other count.
    bool capacity(RkProperty& entry, u32 count, u32& out)
    {
        out = 0;
        if (!entry.isArray()) {
            out = std::min(count, 1u);
            return true;
        }
        if (entry.isAccessor() && entry.p3 && !(entry.attr & RK_PA_READONLY)) {
            if (mMet.heldIn(entry)) {
                if (count != entry.count())
                    return fail(std::string("member ") + entry.name + " cannot be resized to " + std::to_string(count) +
                                " values: objects in it were read already");
            } else if (!entry.resize(count)) {
                return fail(std::string("member ") + entry.name + " cannot hold " + std::to_string(count) + " values");
            }
        }
        out = std::min(count, entry.count());
        return true;
    }

    bool readMember(u64& at, u64 end, RkProperty* entry, const StoredMember& member, u32 count, u32 depth)
    {
        const u64 room = end - at;
        switch (lws::encodingOf(member.type)) {
        case lws::Encoding::Records:
        case lws::Encoding::Designation:
            if (count > room / 4)
                return fail("member " + member.name + " counts " + std::to_string(count) +
                            " records, more than its body holds");
            break;
        case lws::Encoding::Text:
        case lws::Encoding::Handler:
            if (count > room)
                return fail("member " + member.name + " counts " + std::to_string(count) +
                            " texts, more than its body holds");
            break;
        case lws::Encoding::Raw:
        case lws::Encoding::None:
            if (member.size == 0) // values of no bytes: nothing to read, however many
                return true;
            if (count > room / member.size)
                return fail("member " + member.name + " counts " + std::to_string(count) + " values of " +
                            std::to_string(member.size) + " bytes, more than its body holds");
            break;
        }
        u32 taken = 0;
        if (entry && !capacity(*entry, count, taken))
            return false;
        for (u32 i = 0; i < count; ++i) {
            RkProperty* target = i < taken ? entry : nullptr;
            if (target)
                target->p4 = i;
            if (!readValue(at, end, target, member, depth))
                return false;
        }
        return true;
    }

    bool readValue(u64& at, u64 end, RkProperty* entry, const StoredMember& member, u32 depth)
    {
        switch (lws::encodingOf(member.type)) {
        case lws::Encoding::Records: {
            Header h;
            if (!readHeader(at, end, h))
                return false;
            if (!entry)
                return !h.body || skipBody(at, end);
            return entry->type == RK_PT_CLASS ? readEmbedded(at, end, *entry, h, depth)
                                              : readReference(at, end, *entry, h, depth);
        }
        case lws::Encoding::Text: {
            std::string text;
            if (!textIn(at, end, text, lws::kMaxText))
                return fail("a text of member " + member.name + " runs past its body");
            if (entry && !(entry->attr & RK_PA_READONLY)) {
                const RkString value(text.c_str());
                entry->write(&value, sizeof value);
            }
            return true;
        }
        case lws::Encoding::Designation: {
            Header h;
            std::string name;
            if (!readHeader(at, end, h) || at >= end)
                return fail("a member reference of " + member.name + " runs past its body");
            const u16 type = mFile.u8At(at++);
            if (!textIn(at, end, name, ~u64(0)))
                return fail("a member reference of " + member.name + " runs past its body");
            if (entry && !(entry->attr & RK_PA_READONLY))
                designate(*entry, h, type, name);
            return true;
        }
        case lws::Encoding::Handler: {
            if (at >= end)
                return fail("the texts of member " + member.name + " run past its body");
            const u32 count = mFile.u8At(at++);
            std::vector<std::string> texts(count);
            std::vector<const char*> values;
            for (std::string& text : texts) {
                if (!textIn(at, end, text, lws::kMaxHandlerText))
                    return fail("a text of member " + member.name + " runs past its body");
                values.push_back(text.c_str());
            }
            if (entry && !(entry->attr & RK_PA_READONLY))
                if (RkPropertyTypeHandler* handler = rkPropertyTypeHandler(entry->type))
                    handler->readAttributes(*entry, values.data(), values.size());
            return true;
        }
        case lws::Encoding::Raw:
        case lws::Encoding::None:
            // Counted against the body before the first value.
            if (entry && !(entry->attr & RK_PA_READONLY)) {
                u8 value[128] = {};
                std::memcpy(value, mFile.bytesAt(at, member.size), member.size);
                if (entry->type == RK_PT_BOOL) // a bool holds 0 or 1, whatever the byte says
                    value[0] = value[0] ? 1 : 0;
                entry->write(value, member.size);
            }
            at += member.size;
            return true;
        }
        return true;
    }

    // A zero-terminated text that ends inside the body; the first `keep` bytes of it are kept.
    bool textIn(u64& at, u64 end, std::string& out, u64 keep)
    {
        const char* text = nullptr;
        if (at >= end || !mFile.sub(at, end - at).textAt(0, text))
            return false;
        const size_t length = std::strlen(text);
        out.assign(text, std::min<u64>(length, keep));
        at += length + 1;
        return true;
    }

    // The number a record gives an object: one number, one object.
    bool enter(const Header& h, RkObject& object)
    {
        RkObject*& slot = mNumbers[h.number];
        if (slot && slot != &object)
            return fail("object number " + std::to_string(h.number) + " names both a " + slot->className() +
                        " and a " + object.className());
        slot = &object;
        mMet.insert(&object);
        return true;
    }

    // An object that is the member itself: its record fills it.
    bool readEmbedded(u64& at, u64 end, RkProperty& entry, const Header& h, u32 depth)
    {
        auto* object = static_cast<RkObject*>(entry.address());
        if (!h.body)
            return true;
        const ClassRecord& record = mClasses[h.classIndex];
        if (!object || !record.info)
            return skipBody(at, end);
        if (!object->isKindOf(record.info))
            return fail(std::string("a ") + record.info->name() + " record cannot fill member " + entry.name +
                        ", a " + object->className());
        return enter(h, *object) && readBody(at, end, *object, record, depth + 1);
    }

    bool setPointer(RkProperty& entry, RkObject* object)
    {
        RkObject* previous = nullptr;
        if (!entry.get(previous))
            return false;
        if (previous != object && entry.set(object))
            mRestore.push_back({entry, previous});
        return true;
    }

    // A pointer member: the record names an object read before or brings a new one.
    bool readReference(u64& at, u64 end, RkProperty& entry, const Header& h, u32 depth)
    {
        const bool readOnly = entry.attr & RK_PA_READONLY;
        if (h.null()) {
            if (!readOnly)
                setPointer(entry, nullptr);
            return true;
        }
        const ClassRecord& record = mClasses[h.classIndex];
        RkObject* object = mNumbers[h.number];
        if (object && (!record.info || !object->isKindOf(record.info)))
            return fail("object number " + std::to_string(h.number) + " is a " + object->className() +
                        ", not the " + (record.info ? record.info->name() : "unknown class") + " its record says");
        if (readOnly) { // never re-pointed: only the object it holds is filled
            RkObject* current = nullptr;
            entry.get(current);
            if (!h.body || !record.info || !current || !current->isKindOf(record.info) || (object && object != current))
                return !h.body || skipBody(at, end);
            return enter(h, *current) && readBody(at, end, *current, record, depth + 1);
        }
        if (!object && record.info && h.body) {
            object = record.info->newInstance(); // null for abstract classes
            if (object) {
                mCreated.push_back(object);
                mNumbers[h.number] = object;
                mMet.insert(object);
            }
        }
        const auto* expected = entry.isAccessor() ? nullptr : static_cast<const RkClassInfo*>(entry.p3);
        if (object && expected && !object->isKindOf(expected))
            return fail(std::string("member ") + entry.name + " cannot refer to a " + object->className());
        setPointer(entry, object);
        if (!h.body)
            return true;
        if (!object)
            return skipBody(at, end);
        return readBody(at, end, *object, record, depth + 1);
    }

    void designate(RkProperty& entry, const Header& h, u16 type, const std::string& name)
    {
        RkProperty designated;
        if (RkObject* owner = h.null() ? nullptr : mNumbers[h.number]) {
            RkPropertyList list;
            owner->addProperties(list);
            if (RkProperty* target = list.findEntry(name.c_str(), type)) {
                designated = *target;
                designated.newer = designated.older = nullptr;
                designated.p4 = 0;
            }
        }
        entry.write(&designated, sizeof designated);
    }

    // A failed read leaves no pointer to an object it made, and no object it made behind.
    void undo()
    {
        for (auto it = mRestore.rbegin(); it != mRestore.rend(); ++it)
            it->entry.set(it->previous);
        mRestore.clear();
        for (RkObject* object : mCreated)
            delete object;
        mCreated.clear();
    }

    struct Restore {
        RkProperty entry; // a copy: the list it came from is gone when a read fails
        RkObject* previous;
    };

    RkBinaryView mFile;
    std::vector<ClassRecord> mClasses;
    std::vector<RkObject*> mNumbers;
    std::vector<RkObject*> mOpen; // objects whose bodies are being read, outermost first
    std::vector<RkObject*> mCreated;
    // Every object the read has numbered, filled or made: the addresses it keeps (in mNumbers,
    // mOpen and mRestore, and in the pointers and designations it sets) are all of these.
    RkMetObjects mMet;
    std::vector<Restore> mRestore;
    std::string mError;
};

} // namespace

bool rkReadBinaryObjectFile(RkBinaryView file, RkObject& root, std::string& error)
{
    return Reader(file).read(root, error);
}
