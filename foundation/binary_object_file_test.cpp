#include "foundation/binary_object_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "foundation/byte_order.h"
#include "foundation/property.h"
#include "foundation/string.h"

namespace {

class tLwsLeaf : public RkObject {
    RK_CLASS(tLwsLeaf)
public:
    u32 mValue = 0;
    RkString mName;
    void addProperties(RkPropertyList& list) override
    {
        list.add("mValue", RK_PT_U32, &mValue, this);
        list.add("mName", RK_PT_STRING, &mName, this);
    }
};

class tLwsOther : public RkObject {
    RK_CLASS(tLwsOther)
public:
    f32 mReal = 0;
    void addProperties(RkPropertyList& list) override { list.add("mReal", RK_PT_F32, &mReal, this); }
};

class tLwsRoot : public RkObject {
    RK_CLASS(tLwsRoot)
public:
    ~tLwsRoot() override
    {
        delete mpRef; // mpSame points at it too
        delete mpOther;
    }
    bool mFlag = false;
    u8 mByte = 0;
    s16 mShort = 0;
    u32 mWord = 0;
    s64 mLong = 0;
    f32 mReal = 0;
    f64 mDouble = 0;
    RkString mText;
    u32 mColor = 0;
    s32 mPoint[2] = {};
    f32 mVector[4] = {};
    u16 mFixed[4] = {};
    u32 mReadOnly = 0;
    tLwsLeaf mEmbedded;
    std::vector<tLwsLeaf> mLeaves;
    tLwsLeaf* mpRef = nullptr;
    tLwsLeaf* mpSame = nullptr;
    tLwsLeaf* mpNull = nullptr;
    RkObject* mpOther = nullptr;

    void addProperties(RkPropertyList& list) override
    {
        list.add("mFlag", RK_PT_BOOL, &mFlag, this);
        list.add("mByte", RK_PT_U8, &mByte, this);
        list.add("mShort", RK_PT_S16, &mShort, this);
        list.add("mWord", RK_PT_U32, &mWord, this);
        list.add("mLong", RK_PT_S64, &mLong, this);
        list.add("mReal", RK_PT_F32, &mReal, this);
        list.add("mDouble", RK_PT_F64, &mDouble, this);
        list.add("mText", RK_PT_STRING, &mText, this);
        list.add("mColor", RK_PT_COLOR, &mColor, this);
        list.add("mPoint", RK_PT_POINT, &mPoint, this);
        list.add("mVector", RK_PT_VECTOR4, &mVector, this);
        list.addArray("mFixed", RK_PT_U16, 0, this, mFixed, 4);
        list.add("mReadOnly", RK_PT_U32, &mReadOnly, this, RK_PA_READONLY);
        list.addGroup("Objects");
        list.addObject("mEmbedded", &mEmbedded, this);
        list.addObjectArray(
            "mLeaves", 0, this,
            [](RkObject* o, u32 i, void* out) { *static_cast<RkObject**>(out) = &static_cast<tLwsRoot*>(o)->mLeaves[i]; },
            [](RkObject* o) { return u32(static_cast<tLwsRoot*>(o)->mLeaves.size()); },
            [](RkObject* o, u32 n) {
                if (n <= 100)
                    static_cast<tLwsRoot*>(o)->mLeaves.resize(n);
            });
        list.addRef("mpRef", &mpRef, this);
        list.addRef("mpSame", &mpSame, this);
        list.addRef("mpNull", &mpNull, this);
        list.addRef("mpOther", &mpOther, this);
        list.addGroupEnd();
    }
};

// A chain of nodes, each owning the next.
class tLwsNode : public RkObject {
    RK_CLASS(tLwsNode)
public:
    ~tLwsNode() override { delete mpNext; }
    RkObject* mpNext = nullptr;
    void addProperties(RkPropertyList& list) override { list.addRef("mpNext", &mpNext, this); }
};

// Two objects of any class, owned (one object named by both is deleted once).
class tLwsPair : public RkObject {
    RK_CLASS(tLwsPair)
public:
    ~tLwsPair() override
    {
        if (mpSecond != mpFirst)
            delete mpSecond;
        delete mpFirst;
    }
    RkObject* mpFirst = nullptr;
    RkObject* mpSecond = nullptr;
    void addProperties(RkPropertyList& list) override
    {
        list.addRef("mpFirst", &mpFirst, this);
        list.addRef("mpSecond", &mpSecond, this);
    }
};

} // namespace

RK_REGISTER_CLASS(tLwsLeaf, RkObject)
RK_REGISTER_CLASS(tLwsOther, RkObject)
RK_REGISTER_CLASS(tLwsRoot, RkObject)
RK_REGISTER_CLASS(tLwsNode, RkObject)
RK_REGISTER_CLASS(tLwsPair, RkObject)

namespace {

void fill(tLwsRoot& root)
{
    root.mFlag = true;
    root.mByte = 200;
    root.mShort = -1234;
    root.mWord = 0xDEADBEEF;
    root.mLong = -(s64(1) << 40);
    root.mReal = 1.5f;
    root.mDouble = -2.25;
    root.mText = "text with \"quotes\" & <signs>";
    root.mColor = 0x80FF4020;
    root.mPoint[0] = -7, root.mPoint[1] = 9;
    for (u32 i = 0; i < 4; ++i) {
        root.mVector[i] = f32(i + 1);
        root.mFixed[i] = u16(10 * (i + 1));
    }
    root.mReadOnly = 77;
    root.mEmbedded.mValue = 5;
    root.mEmbedded.mName = "embedded";
    root.mLeaves.resize(3);
    for (u32 i = 0; i < 3; ++i)
        root.mLeaves[i].mValue = 100 + i;
    root.mpRef = new tLwsLeaf();
    root.mpRef->mValue = 42;
    root.mpSame = root.mpRef;
    auto* other = new tLwsOther();
    other->mReal = 0.5f;
    root.mpOther = other;
}

std::vector<u8> written(RkObject& root)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(rkWriteBinaryObjectFile(root, bytes, error)) << error;
    return bytes;
}

std::vector<u8> sampleFile()
{
    tLwsRoot root;
    fill(root);
    return written(root);
}

// Where a byte string first lies in the file.
size_t find(const std::vector<u8>& bytes, const std::string& what)
{
    const std::vector<u8> wanted(what.begin(), what.end());
    const auto at = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
    EXPECT_NE(at, bytes.end()) << what;
    return size_t(at - bytes.begin());
}

size_t findWord(const std::vector<u8>& bytes, u32 word)
{
    u8 b[4];
    rkStoreU32(b, word);
    return find(bytes, std::string(reinterpret_cast<char*>(b), 4));
}

u32 classIndexOf(const std::vector<u8>& bytes, const RkClassInfo& info)
{
    const u32 count = rkLoadU32(&bytes[8]);
    for (u32 c = 0; c < count; ++c)
        if (rkLoadU32(&bytes[16 + rkLoadU32(&bytes[16 + 4 * c])]) == info.id())
            return c;
    ADD_FAILURE() << "no class record of " << info.name();
    return 0;
}

u32 rootAt(const std::vector<u8>& bytes) { return 16 + rkLoadU32(&bytes[12]); }

// Where a record header first lies in the object stream (past the class table).
size_t findRecord(const std::vector<u8>& bytes, u32 header)
{
    u8 b[4];
    rkStoreU32(b, header);
    const auto at = std::search(bytes.begin() + rootAt(bytes), bytes.end(), b, b + 4);
    EXPECT_NE(at, bytes.end()) << "no record " << std::hex << header;
    return size_t(at - bytes.begin());
}

// Where the descriptor of member `name` lies in class record `c`.
size_t descriptorAt(const std::vector<u8>& bytes, u32 c, const std::string& name)
{
    const size_t record = 16 + rkLoadU32(&bytes[16 + 4 * c]);
    for (u32 m = 0, count = rkLoadU32(&bytes[record + 4]); m < count; ++m) {
        const size_t at = record + 8 + 24 * size_t(m);
        if (reinterpret_cast<const char*>(&bytes[16 + rkLoadU32(&bytes[at])]) == name)
            return at;
    }
    ADD_FAILURE() << "class record " << c << " has no member " << name;
    return 0;
}

TEST(BinaryObjectFile, AGraphReadsBackAsItWasWritten)
{
    const std::vector<u8> bytes = sampleFile();
    tLwsRoot back;
    back.mReadOnly = 3;
    std::string error;
    ASSERT_TRUE(rkReadBinaryObjectFile(RkBinaryView(bytes), back, error)) << error;
    EXPECT_TRUE(back.mFlag);
    EXPECT_EQ(back.mByte, 200);
    EXPECT_EQ(back.mShort, -1234);
    EXPECT_EQ(back.mWord, 0xDEADBEEFu);
    EXPECT_EQ(back.mLong, -(s64(1) << 40));
    EXPECT_EQ(back.mReal, 1.5f);
    EXPECT_EQ(back.mDouble, -2.25);
    EXPECT_EQ(back.mText, "text with \"quotes\" & <signs>");
    EXPECT_EQ(back.mColor, 0x80FF4020u);
    EXPECT_EQ(back.mPoint[0], -7);
    EXPECT_EQ(back.mPoint[1], 9);
    EXPECT_EQ(back.mVector[3], 4.0f);
    EXPECT_EQ(back.mFixed[2], 30);
    EXPECT_EQ(back.mReadOnly, 3u); // never stored, never overwritten
    EXPECT_EQ(back.mEmbedded.mValue, 5u);
    EXPECT_EQ(back.mEmbedded.mName, "embedded");
    ASSERT_EQ(back.mLeaves.size(), 3u);
    EXPECT_EQ(back.mLeaves[2].mValue, 102u);
    ASSERT_NE(back.mpRef, nullptr);
    EXPECT_EQ(back.mpRef->mValue, 42u);
    EXPECT_EQ(back.mpSame, back.mpRef); // one object, met twice
    EXPECT_EQ(back.mpNull, nullptr);
    ASSERT_NE(rkCast<tLwsOther>(back.mpOther), nullptr);
    EXPECT_EQ(rkCast<tLwsOther>(back.mpOther)->mReal, 0.5f);
    EXPECT_EQ(written(back), bytes);
}

TEST(BinaryObjectFile, UnknownMembersAndUnregisteredClassesAreReadPast)
{
    std::vector<u8> bytes = sampleFile();
    // A member the class no longer has, and a class nobody registered.
    bytes[find(bytes, std::string("mWord", 6)) + 4] = 'X';
    rkStoreU32(&bytes[16 + rkLoadU32(&bytes[16 + 4 * classIndexOf(bytes, tLwsLeaf::sClassInfo)])], 0x12345678);
    tLwsRoot back;
    std::string error;
    ASSERT_TRUE(rkReadBinaryObjectFile(RkBinaryView(bytes), back, error)) << error;
    EXPECT_EQ(back.mWord, 0u);
    EXPECT_EQ(back.mLong, -(s64(1) << 40)); // the members after it still read
    EXPECT_EQ(back.mEmbedded.mValue, 0u);
    EXPECT_EQ(back.mLeaves.size(), 3u); // resized, its records skipped
    EXPECT_EQ(back.mLeaves[0].mValue, 0u);
    EXPECT_EQ(back.mpRef, nullptr);
    EXPECT_NE(back.mpOther, nullptr);
}

TEST(BinaryObjectFile, DamagedFilesFailWithTheirReason)
{
    const std::vector<u8> good = sampleFile();
    const u32 root = rootAt(good);
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
        const char* message;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "shorter than its 16-byte header"},
        {"magic", [](auto& b) { b[0] = 'X'; }, "does not start with \"LWS\""},
        {"version", [](auto& b) { b[4] = 7; }, "version 7.4"},
        {"second field", [](auto& b) { b[6] = 5; }, "version 6.5"},
        {"class table past the end", [](auto& b) { rkStoreU32(&b[12], u32(b.size())); }, "runs past the end of the file"},
        {"more class records than the table holds", [](auto& b) { rkStoreU32(&b[8], 0x7000); }, "class records do not fit"},
        {"a class record outside the table", [](auto& b) { rkStoreU32(&b[16], 0xFFFF0); }, "lies outside the class table"},
        {"members past the table", [](auto& b) { rkStoreU32(&b[16 + rkLoadU32(&b[16]) + 4], 0x7FFF); },
         "run past the class table"},
        {"a name outside the table", [](auto& b) { rkStoreU32(&b[16 + rkLoadU32(&b[16]) + 8], 0xFFFFFF); },
         "is not a text in the table"},
        {"a record of a class the table lacks", [root](auto& b) { rkStoreU32(&b[root], lws::header(true, 99, 0)); },
         "names class record 99"},
        {"a root without a body", [root](auto& b) { b[root] &= 0xFE; }, "the root object has no body"},
        {"a body past the file", [root](auto& b) { rkStoreU32(&b[root + 4], u32(b.size())); },
         "body runs past the record"},
        {"cut short", [](auto& b) { b.resize(b.size() - 6); }, "runs past"},
        {"a count past the body", [root](auto& b) { rkStoreU32(&b[root + 8], 0x10000000); },
         "counts 268435456 values of 1 bytes, more than its body holds"},
        {"a text without its end",
         [](auto& b) { std::fill(b.begin() + ptrdiff_t(find(b, "text with")), b.end(), u8('x')); },
         "a text of member mText runs past its body"},
        {"a null record with a body", [](auto& b) { b[findWord(b, lws::header(false, lws::kNullClass, 0))] |= 1; },
         "a null object record has a body"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        c.damage(bytes);
        tLwsRoot back;
        std::string error;
        EXPECT_FALSE(rkReadBinaryObjectFile(RkBinaryView(bytes), back, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(back.mpRef, nullptr) << c.name; // what the read made is gone again
    }
    tLwsLeaf wrongRoot;
    std::string error;
    EXPECT_FALSE(rkReadBinaryObjectFile(RkBinaryView(good), wrongRoot, error));
    EXPECT_EQ(error, "the file holds a tLwsRoot, not a tLwsLeaf");
}

TEST(BinaryObjectFile, ANumberNamesOneObjectOfOneClass)
{
    const std::vector<u8> good = sampleFile();
    // Objects are numbered as they are met: the root 0, the embedded leaf 1, the three leaves of
    // the array 2-4, the referenced leaf 5, the other object 6.
    const u32 leaf = classIndexOf(good, tLwsLeaf::sClassInfo), other = classIndexOf(good, tLwsOther::sClassInfo);
    struct Case {
        const char* name;
        u32 record, becomes;
        const char* message;
    } cases[] = {
        {"a later record of another class takes a leaf's number", lws::header(true, other, 6),
         lws::header(true, other, 5), "object number 5 is a tLwsLeaf, not the tLwsOther its record says"},
        {"a reference with a body names the root, which is being read", lws::header(true, other, 6),
         lws::header(true, classIndexOf(good, tLwsRoot::sClassInfo), 0), "is read again inside itself"},
        {"two embedded objects take one number", lws::header(true, leaf, 3), lws::header(true, leaf, 2),
         "object number 2 names both a tLwsLeaf and a tLwsLeaf"},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        rkStoreU32(&bytes[findWord(bytes, c.record)], c.becomes);
        tLwsRoot back;
        std::string error;
        EXPECT_FALSE(rkReadBinaryObjectFile(RkBinaryView(bytes), back, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(back.mpRef, nullptr) << c.name;
        EXPECT_EQ(back.mpOther, nullptr) << c.name;
    }
}

// A file of one class whose members are (name, type word), its object stream given.
std::vector<u8> handMade(const RkClassInfo& info, const std::vector<std::pair<std::string, u32>>& members,
                         const std::vector<u8>& stream)
{
    std::vector<u8> names;
    std::vector<u32> nameAt;
    const u32 pool = 4 + 8 + 24 * u32(members.size());
    for (const auto& member : members) {
        nameAt.push_back(pool + u32(names.size()));
        names.insert(names.end(), member.first.begin(), member.first.end());
        names.push_back(0);
    }
    while (names.size() % 4)
        names.push_back(0);
    std::vector<u8> bytes;
    rkAppendU32(bytes, lws::kMagic);
    rkAppendU16(bytes, lws::kVersion);
    rkAppendU16(bytes, lws::kSecondField);
    rkAppendU32(bytes, 1);
    rkAppendU32(bytes, pool + u32(names.size()));
    rkAppendU32(bytes, 4);
    rkAppendU32(bytes, info.id());
    rkAppendU32(bytes, u32(members.size()));
    for (size_t m = 0; m < members.size(); ++m) {
        rkAppendU32(bytes, nameAt[m]);
        rkAppendU32(bytes, members[m].second);
        for (int i = 0; i < 4; ++i)
            rkAppendU32(bytes, 0);
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// A chain of `length` nodes as the file stores it, built from the innermost record out.
std::vector<u8> chainFile(u32 length)
{
    std::vector<u8> record;
    rkAppendU32(record, lws::header(false, lws::kNullClass, 0));
    for (u32 n = length; n-- > 0;) {
        std::vector<u8> outer;
        rkAppendU32(outer, lws::header(true, 0, n));
        rkAppendU32(outer, u32(4 + record.size()));
        rkAppendU32(outer, 1);
        outer.insert(outer.end(), record.begin(), record.end());
        record = std::move(outer);
    }
    return handMade(tLwsNode::sClassInfo, {{"mpNext", RK_PT_CLASSREF | 4u << 16}}, record);
}

TEST(BinaryObjectFile, ValuesOfNoBytesAreReadPastHoweverManyTheFileCounts)
{
    std::vector<u8> stream;
    rkAppendU32(stream, lws::header(true, 0, 0));
    rkAppendU32(stream, 16);
    rkAppendU32(stream, 0xFFFFFFFF); // four billion markers of no size
    rkAppendU32(stream, 1);
    rkAppendU32(stream, 0x3E800000); // 0.25
    rkAppendU32(stream, 0);          // a member the class does not store
    const std::vector<u8> bytes = handMade(
        tLwsOther::sClassInfo, {{"mGroup", RK_PT_GROUP}, {"mReal", RK_PT_F32 | 4u << 16}, {"mGone", RK_PT_U32 | 4u << 16}},
        stream);
    tLwsOther other;
    std::string error;
    ASSERT_TRUE(rkReadBinaryObjectFile(RkBinaryView(bytes), other, error)) << error;
    EXPECT_EQ(other.mReal, 0.25f);
}

TEST(BinaryObjectFile, NestingIsBoundedBothWays)
{
    std::string error;
    tLwsNode root;
    ASSERT_TRUE(rkReadBinaryObjectFile(RkBinaryView(chainFile(lws::kMaxDepth)), root, error)) << error;
    u32 length = 0;
    for (RkObject* n = &root; n; n = static_cast<tLwsNode*>(n)->mpNext)
        ++length;
    EXPECT_EQ(length, lws::kMaxDepth);
    EXPECT_EQ(written(root), chainFile(lws::kMaxDepth));

    tLwsNode deeper;
    EXPECT_FALSE(rkReadBinaryObjectFile(RkBinaryView(chainFile(lws::kMaxDepth + 1)), deeper, error));
    EXPECT_EQ(error, "objects nest more than 64 deep");
    EXPECT_EQ(deeper.mpNext, nullptr);

    auto* last = static_cast<tLwsNode*>(&root);
    while (last->mpNext)
        last = static_cast<tLwsNode*>(last->mpNext);
    last->mpNext = new tLwsNode();
    std::vector<u8> bytes;
    EXPECT_FALSE(rkWriteBinaryObjectFile(root, bytes, error));
    EXPECT_EQ(error, "objects nest more than 64 deep");
}

// A pair whose first object has one leaf in its array and whose second has `leaves`, each leaf
// holding 7 in the first and 9 in the second. Numbers: the pair 0; the first object 1, its
// embedded leaf 2, its leaf 3; the second object 4, its embedded leaf 5, its leaves 6 on.
std::vector<u8> pairFile(u32 leaves)
{
    tLwsPair pair;
    auto* first = new tLwsRoot();
    auto* second = new tLwsRoot();
    pair.mpFirst = first;
    pair.mpSecond = second;
    first->mLeaves.resize(1);
    first->mLeaves[0].mValue = 7;
    second->mLeaves.resize(leaves);
    for (tLwsLeaf& leaf : second->mLeaves)
        leaf.mValue = 9;
    return written(pair);
}

// The reader keeps the address of every object it reads, some of them elements of an array their
// owner keeps (mLeaves, as a sprite layout keeps its entries). The first two files ask for that
// array to be resized after a leaf in it was read, which would move the leaves from under the kept
// addresses, and then have a record reach a moved leaf by its number (a reader that resized there
// reached freed memory); the last asks for the count the array holds, which refills it in place.
TEST(BinaryObjectFile, AnArrayIsNeverResizedUnderObjectsReadFromIt)
{
    // The root's class record lists mLeaves twice (in place of mEmbedded, one record that now
    // fills one leaf), and the array's first leaf of the second list takes the number of that leaf.
    std::vector<u8> twice = sampleFile();
    const u32 rootClass = classIndexOf(twice, tLwsRoot::sClassInfo), leaf = classIndexOf(twice, tLwsLeaf::sClassInfo);
    std::copy_n(twice.begin() + ptrdiff_t(descriptorAt(twice, rootClass, "mLeaves")), 24,
                twice.begin() + ptrdiff_t(descriptorAt(twice, rootClass, "mEmbedded")));
    rkStoreU32(&twice[findRecord(twice, lws::header(true, leaf, 2))], lws::header(true, leaf, 1));

    // The second object's record takes the first object's number: a second body for the first
    // object, whose one leaf (number 3) is kept, and whose array that body sizes to three leaves.
    // The second body's first leaf takes the number 3 again.
    std::vector<u8> grown = pairFile(3);
    const u32 objectClass = classIndexOf(grown, tLwsRoot::sClassInfo), pairLeaf = classIndexOf(grown, tLwsLeaf::sClassInfo);
    rkStoreU32(&grown[findRecord(grown, lws::header(true, objectClass, 4))], lws::header(true, objectClass, 1));
    rkStoreU32(&grown[findRecord(grown, lws::header(true, pairLeaf, 6))], lws::header(true, pairLeaf, 3));

    // The same second body with as many leaves as the array holds: they are refilled in place.
    std::vector<u8> refilled = pairFile(1);
    rkStoreU32(&refilled[findRecord(refilled, lws::header(true, objectClass, 4))], lws::header(true, objectClass, 1));

    struct Case {
        const char* name;
        const std::vector<u8>& bytes;
        const RkClassInfo& root;
        std::string message; // empty: the file loads
    } cases[] = {
        {"a class record lists the array twice", twice, tLwsRoot::sClassInfo,
         "class record " + std::to_string(rootClass) + " lists member mLeaves twice"},
        {"a second body for an object grows its array", grown, tLwsPair::sClassInfo,
         "member mLeaves cannot be resized to 3 values: objects in it were read already"},
        {"a second body for an object refills its array", refilled, tLwsPair::sClassInfo, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RkObject> root(c.root.newInstance());
        ASSERT_NE(root, nullptr) << c.name;
        std::string error;
        const bool loaded = rkReadBinaryObjectFile(RkBinaryView(c.bytes), *root, error);
        if (c.message.empty()) {
            ASSERT_TRUE(loaded) << c.name << ": " << error;
            auto* pair = rkCast<tLwsPair>(root.get());
            ASSERT_NE(pair, nullptr);
            EXPECT_EQ(pair->mpSecond, pair->mpFirst) << c.name; // one object, read twice
            auto* object = rkCast<tLwsRoot>(pair->mpFirst);
            ASSERT_NE(object, nullptr) << c.name;
            ASSERT_EQ(object->mLeaves.size(), 1u) << c.name;
            EXPECT_EQ(object->mLeaves[0].mValue, 9u) << c.name;
            continue;
        }
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        if (auto* pair = rkCast<tLwsPair>(root.get())) { // what the read made is gone again
            EXPECT_EQ(pair->mpFirst, nullptr) << c.name;
            EXPECT_EQ(pair->mpSecond, nullptr) << c.name;
        } else {
            EXPECT_EQ(static_cast<tLwsRoot*>(root.get())->mpRef, nullptr) << c.name;
        }
    }
}

} // namespace
