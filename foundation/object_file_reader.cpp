// Reading the XML object form. The reader keeps the addresses of the objects it reads: by id, for
// the elements that name them later; on its stack of open objects; in the pointers and
// designations it sets. Some of those objects live in an array their owner keeps (a growable
// array of embedded objects), so such an array is never resized once it holds an object the read
// has met: its elements would move, and every kept address would point at freed memory.
#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/met_objects.h"
#include "foundation/object_file.h"
#include "foundation/property.h"
#include "foundation/property_text.h"
#include "foundation/stream.h"

namespace {

// 256 << 20 = 268435456 bytes; rkReadObjectFile refuses the file once one more chunk would pass
// this, before anything is parsed.
constexpr size_t kMaxTextBytes = size_t(256) << 20;

// One reader serves one read. It walks the parsed tree depth first with one Level per open object
// or array, and records each object it makes and each pointer it changes so that undo can reverse
// a failed read; on success nothing is deleted.
class ObjectReader {
public:
    ObjectReader(RkObject* root, RkObjectFileMode mode) : mRoot(root), mMode(int(mode)) {}

    // A null result or any recorded message is a failure. undo runs before the message is handed
    // out, so the caller gets its pointers back and none of the objects this read made.
    RkObject* read(const pugi::xml_document& document, std::string* error)
    {
        pugi::xml_node top = document.document_element();
        RkObject* result = top ? readRoot(top) : fail("The text holds no element.");
        if (!result || !mError.empty()) {
            undo();
            if (error)
                *error = mError.empty() ? "The object file could not be read." : mError;
            return nullptr;
        }
        return result;
    }

private:
    // An object level owns the list of the object being filled. An array level points at the
    // array's entry in the list of the object level below it, which stays alive because that level
    // is popped only after the array element ends. An invalid level skips everything under it.
    struct Level {
        std::unique_ptr<RkPropertyList> list; // null for array levels and invalid levels
        RkProperty* array = nullptr;
        // Each element child of an array level takes the next index, matched or not, so a stray
        // element leaves a gap instead of shifting later ones onto the wrong indices.
        u32 nextIndex = 0;
        bool valid = false;
    };

    // Only the first message is kept, so failures reported while unwinding do not hide the cause;
    // object paths return fail(...), bool paths return !fail(...).
    RkObject* fail(std::string message)
    {
        if (mError.empty())
            mError = std::move(message);
        return nullptr;
    }

    // Values only, in document order: members are read by attribute position, so the attribute
    // names in the text are never checked.
    static std::vector<const char*> attributesOf(const pugi::xml_node& node)
    {
        std::vector<const char*> values;
        for (pugi::xml_attribute a : node.attributes())
            values.push_back(a.value());
        return values;
    }

    // Decimal, below kRkObjectFileMaxObjects: "70000" and "-1" fail, as does text with no digits.
    // Trailing characters are not checked, so "5x" reads as 5.
    bool parseId(const char* text, u32& id)
    {
        char* end = nullptr;
        unsigned long long value = std::strtoull(text, &end, 10);
        if (end == text || *text == '-' || value >= kRkObjectFileMaxObjects) {
            fail(std::string("Object id \"") + text + "\" is out of range.");
            return false;
        }
        id = u32(value);
        return true;
    }

    // The new level owns a fresh list of the object's members, whose entries refer into the
    // object; an overflowing list ends the read before any member is filled.
    bool pushObject(RkObject* object)
    {
        Level level;
        level.list = std::make_unique<RkPropertyList>();
        object->addProperties(*level.list);
        if (level.list->overflowed()) {
            fail(std::string("Too many members to list for an object of class ") + object->className() + ".");
            return false;
        }
        level.valid = true;
        mLevels.push_back(std::move(level));
        mMet.insert(object);
        return true;
    }

    // The object an id names from now on.
    void remember(u32 id, RkObject* object)
    {
        mIds[id] = object;
        mMet.insert(object);
    }

    void pushInvalid() { mLevels.push_back(Level{}); }

    // The root must be "class" with at least three attributes, by position the banner, the class
    // name and the id. A caller's root must be of that class or a subclass; otherwise the object
    // is created, listed in mCreated so a failure deletes it, and left to the caller on success.
    RkObject* readRoot(const pugi::xml_node& node)
    {
        std::vector<const char*> attrs = attributesOf(node);
        if (std::strcmp(node.name(), "class") != 0 || attrs.size() < 3)
            return fail("The text does not start with an object element (\"class\" with name, type and id).");
        RkClassInfo* cls = RkClassInfo::findClassByName(attrs[1]);
        if (!cls)
            return fail(std::string("The text names the unknown class ") + attrs[1] + ".");
        u32 id = 0;
        if (!parseId(attrs[2], id))
            return nullptr;
        RkObject* object = mRoot;
        if (object) {
            if (!object->isKindOf(cls))
                return fail(std::string("The text describes a ") + attrs[1] + ", not a " + object->className() + ".");
        } else {
            object = RkClassInfo::createByName(attrs[1]);
            if (!object)
                return fail(std::string("An object of class ") + attrs[1] + " cannot be created.");
            mCreated.push_back(object);
        }
        remember(id, object);
        if (!pushObject(object))
            return nullptr;
        if (!children(node, 1))
            return nullptr;
        return object;
    }

    bool children(const pugi::xml_node& node, u32 depth)
    {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue; // text is not part of any value
            if (!element(child, depth))
                return false;
        }
        return true;
    }

    // The depth is tested first, so an element at depth 64 fails, counting the root's children as
    // depth 1. On success the levels this element pushed are popped, so its siblings see the
    // parent's level again; on failure undo clears them.
    bool element(const pugi::xml_node& node, u32 depth)
    {
        if (depth >= kRkObjectFileMaxDepth) {
            fail("The objects are nested more than " + std::to_string(kRkObjectFileMaxDepth) + " levels deep.");
            return false;
        }
        size_t levelsBefore = mLevels.size();
        if (!start(node))
            return false;
        if (!children(node, depth + 1))
            return false;
        while (mLevels.size() > levelsBefore)
            mLevels.pop_back();
        return true;
    }

    // One start tag: find the member it fills and store its value.
    bool start(const pugi::xml_node& node)
    {
        const char* tag = node.name();
        const bool isArrayTag = std::strcmp(tag, "array") == 0;
        const bool structural = isArrayTag || std::strcmp(tag, "class") == 0 || std::strcmp(tag, "classref") == 0;
        Level& level = mLevels.back();
        if (!level.valid) {
            if (structural)
                pushInvalid();
            return true;
        }
        std::vector<const char*> attrs = attributesOf(node);
        RkProperty* entry = nullptr;
        size_t first = 0;
        // Elements of an array carry no name and match by position: only when the index is below
        // the array's count, the tag's type code is the array's type and the element is not an
        // array itself; p4 takes the index. In an object level the first attribute is the name and
        // the values follow it.
        if (level.array) {
            u32 index = level.nextIndex++;
            if (index < level.array->count() && rkPropTypeCode(tag) == level.array->type && !isArrayTag) {
                entry = level.array;
                entry->p4 = index;
            }
        } else {
            if (attrs.empty())
                return !fail(std::string("Element <") + tag + "> has no member name.");
            first = 1;
            // An array matches by name and the type code in its type attribute, a value by name
            // and its tag's type code; whether the member is an array must agree too.
            if (isArrayTag) {
                if (attrs.size() < 3)
                    return !fail(std::string("Array ") + attrs[0] + " lacks its type or count.");
                entry = level.list->findEntry(attrs[0], rkPropTypeCode(attrs[1]));
                if (entry && !entry->isArray())
                    entry = nullptr;
            } else {
                entry = level.list->findEntry(attrs[0], rkPropTypeCode(tag));
                if (entry && entry->isArray())
                    entry = nullptr;
                if (entry)
                    entry->p4 = 0;
            }
            // Members outside the read's mode are skipped without error: a Config text read in
            // Scene mode drops its configuration-only entries.
            if (entry && !rkPropInMode(entry->attr, mMode))
                entry = nullptr;
            // Read-only members are computed or kept consistent by their owner (an array's
            // length, a measured rate): text never overwrites them.
            if (entry && (entry->attr & RK_PA_READONLY) && !structural)
                entry = nullptr;
        }
        // No match: unknown tags, names and types are dropped without error, and a structural tag
        // also skips its whole subtree.
        if (!entry) {
            if (structural)
                pushInvalid();
            return true;
        }
        const char* member = entry->name ? entry->name : "";
        // needed counts values after the name: a classref needs type and id, so three attributes
        // in an object level and two inside an array.
        auto lacking = [&](size_t needed) {
            if (attrs.size() >= first + needed)
                return false;
            fail(std::string("Element <") + tag + "> for member " + member + " lacks attributes.");
            return true;
        };

        const bool readOnly = entry->attr & RK_PA_READONLY;
        if (isArrayTag) {
            char* end = nullptr;
            unsigned long long count = std::strtoull(attrs[2], &end, 10);
            // A read-only array keeps its length; its elements are matched as far as they go. A
            // count beyond the elements written is refused before anything is sized by it. An
            // array holding an object the read has met (listed again, or its owner's members read
            // again) keeps its length too: as many elements as it holds refill them, and another
            // count is refused.
            if (!readOnly) {
                // elementCount counts only this element's element children, so count="4" with no
                // children fails before any resize; a non-numeric or negative count fails too.
                if (end == attrs[2] || attrs[2][0] == '-' || count > elementCount(node))
                    return !fail(std::string("Array ") + member + " cannot hold " + attrs[2] + " elements.");
                // heldIn tells whether an object in mMet lies in this array; a resize would move
                // it away from the addresses kept for it.
                if (mMet.heldIn(*entry)) {
                    if (count != entry->count())
                        return !fail(std::string("Array ") + member + " cannot be resized to " + attrs[2] +
                                     " elements: objects in it were read already.");
                } else if (!entry->resize(u32(count))) {
                    return !fail(std::string("Array ") + member + " cannot hold " + attrs[2] + " elements.");
                }
            }
            Level array;
            array.array = entry;
            array.valid = true;
            mLevels.push_back(std::move(array));
            return true;
        }
        switch (entry->type) {
        case RK_PT_CLASS: {
            if (lacking(2))
                return false;
            u32 id = 0;
            if (!parseId(attrs[first + 1], id))
                return false;
            // The embedded object lives at the entry's address (for an array element, the one p4
            // names) and is never made or deleted here; taking the id lets later references reach
            // it in place. A null address skips the subtree.
            RkObject* embedded = static_cast<RkObject*>(entry->address());
            if (!embedded) {
                pushInvalid();
                return true;
            }
            remember(id, embedded);
            return pushObject(embedded);
        }
        case RK_PT_CLASSREF:
            if (lacking(2))
                return false;
            if (readOnly)
                return followReadOnly(*entry, attrs[first], attrs[first + 1]);
            return reference(*entry, attrs[first], attrs[first + 1]);
        case RK_PT_PROPERTY:
            if (lacking(5))
                return false;
            // Five values after the name: a type that may be "null", an id, a type code, a member
            // name and an index.
            designation(*entry, attrs.data() + first);
            return true;
        default:
            break;
        }
        // At least one value after the name is required; the handler receives the attributes after
        // that first one, and without a handler the element is dropped.
        if (entry->type >= RK_PT_CUSTOM) {
            if (lacking(1))
                return false;
            RkPropertyTypeHandler* handler = rkPropertyTypeHandler(entry->type);
            if (handler)
                handler->readAttributes(*entry, attrs.data() + first + 1, attrs.size() - first - 1);
            return true;
        }
        if (lacking(rkPropertyValueFieldCount(entry->type)))
            return false;
        rkPropertyValueFromText(*entry, attrs.data() + first, attrs.size() - first);
        return true;
    }

    static unsigned long long elementCount(const pugi::xml_node& node)
    {
        unsigned long long count = 0;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            count += child.type() == pugi::node_element;
        return count;
    }

    // The old value is read first; when get or set fails nothing is recorded. Only real changes
    // are recorded, in order, so undo puts a pointer set twice back to its value before the read.
    bool setPointer(RkProperty& entry, RkObject* object)
    {
        RkObject* previous = nullptr;
        if (!entry.get(previous) || !entry.set(object))
            return false;
        if (previous != object)
            mRestore.push_back({entry, previous});
        return true;
    }

    // A read-only pointer is never changed: the text can only fill the object it already holds.
    bool followReadOnly(RkProperty& entry, const char* type, const char* idText)
    {
        RkObject* current = nullptr;
        entry.get(current);
        const RkClassInfo* cls = RkClassInfo::findClassByName(type);
        u32 id = 0;
        // A null pointer, an unknown class, a held object of another kind or a bad id skips the
        // subtree without a message, since nothing would be changed anyway.
        if (!current || !cls || !current->isKindOf(cls) || !parseIdQuiet(idText, id)) {
            pushInvalid();
            return true;
        }
        remember(id, current);
        return pushObject(current);
    }

    bool reference(RkProperty& entry, const char* type, const char* idText)
    {
        if (std::strcmp(type, "null") == 0) {
            setPointer(entry, nullptr);
            pushInvalid();
            return true;
        }
        u32 id = 0;
        if (!parseId(idText, id))
            return false;
        RkClassInfo* cls = RkClassInfo::findClassByName(type);
        if (!cls) { // an unknown class reads as a null reference
            setPointer(entry, nullptr);
            pushInvalid();
            return true;
        }
        // For a plain entry p3 holds the class the pointer accepts; an accessor entry is not
        // checked here.
        const RkClassInfo* expected = entry.isAccessor() ? nullptr : static_cast<const RkClassInfo*>(entry.p3);
        if (expected && !cls->isKindOf(expected))
            return !fail(std::string("Member ") + (entry.name ? entry.name : "") + " cannot refer to a " + type + ".");
        RkObject* current = nullptr;
        entry.get(current);
        // An object already held of the named class takes the id, so reading into an existing
        // graph refills it instead of making another; any earlier mapping of that id is replaced.
        if (current && current->isKindOf(cls))
            remember(id, current);
        RkObject* object = nullptr;
        // A known id shares its object, so two references with id 1 end at one object; an unknown
        // id makes a new one, deleted if the read fails.
        auto known = mIds.find(id);
        if (known != mIds.end()) {
            object = known->second;
        } else {
            object = RkClassInfo::createByName(type);
            if (object) {
                mCreated.push_back(object);
                remember(id, object);
            }
        }
        if (!object) {
            setPointer(entry, nullptr);
            pushInvalid();
            return true;
        }
        // The kind is checked again for an id seen before: once id 1 is a tNode made through
        // mpNext, a tLeaf reference with id 1 fails with "Member mpLeaf cannot refer to a tNode as
        // a tLeaf."
        if (!object->isKindOf(cls) || (expected && !object->isKindOf(expected)))
            return !fail(std::string("Member ") + (entry.name ? entry.name : "") + " cannot refer to a " +
                         object->className() + (object->isKindOf(cls) ? "." : std::string(" as a ") + type + "."));
        if (!setPointer(entry, object))
            return !fail(std::string("Member ") + (entry.name ? entry.name : "") + " could not be set.");
        return pushObject(object);
    }

    // Describes another object's member: the object an earlier element gave this id is listed
    // afresh and its entry found by name and type code. A "null" type, an unknown id or an unknown
    // member writes a default RkProperty; an id first given later in the text does not resolve.
    void designation(RkProperty& entry, const char* const* values)
    {
        RkProperty designated;
        if (std::strcmp(values[0], "null") != 0) {
            u32 id = 0;
            auto found = parseIdQuiet(values[1], id) ? mIds.find(id) : mIds.end();
            if (found != mIds.end()) {
                RkPropertyList list;
                found->second->addProperties(list);
                if (RkProperty* target = list.findEntry(values[3], u16(std::strtoul(values[2], nullptr, 10)))) {
                    designated = *target;
                    designated.newer = designated.older = nullptr;
                    designated.p4 = u32(std::strtoul(values[4], nullptr, 10));
                }
            }
        }
        entry.write(&designated, sizeof designated);
    }

    static bool parseIdQuiet(const char* text, u32& id)
    {
        char* end = nullptr;
        unsigned long long value = std::strtoull(text, &end, 10);
        if (end == text || *text == '-' || value >= kRkObjectFileMaxObjects)
            return false;
        id = u32(value);
        return true;
    }

    // A failed read leaves no pointer to an object it made, and no object it made behind.
    void undo()
    {
        // Pointers are restored newest first and before anything is deleted, since a restored
        // entry may lie in an object this read made; the levels go next, as their lists refer into
        // those objects.
        for (auto it = mRestore.rbegin(); it != mRestore.rend(); ++it)
            it->entry.set(it->previous);
        mRestore.clear();
        mLevels.clear();
        for (RkObject* object : mCreated)
            delete object;
        mCreated.clear();
    }

    // A copy of the entry: the list it came from is gone by the time a read fails.
    struct Restore {
        RkProperty entry;
        RkObject* previous;
    };

    RkObject* mRoot;
    int mMode;
    std::vector<Level> mLevels;
    std::unordered_map<u32, RkObject*> mIds;
    // Every object the read has named by id, filled or made: the addresses it keeps are all of these.
    RkMetObjects mMet;
    std::vector<RkObject*> mCreated;
    std::vector<Restore> mRestore;
    std::string mError;
};

} // namespace

// Gathers the stream in 4096-byte chunks until read returns 0, parses it as UTF-8 with pugixml and
// hands the tree to a fresh reader, so stream and parse failures touch no object.
RkObject* rkReadObjectFile(RkStream& in, RkObject* root, RkObjectFileMode mode, std::string* error)
{
    auto refuse = [error](const char* message) -> RkObject* {
        if (error)
            *error = message;
        return nullptr;
    };
    if (!in.isReadable())
        return refuse("The stream cannot be read.");
    std::string text;
    char chunk[4096];
    for (size_t got; (got = in.read(chunk, sizeof chunk)) > 0;) {
        if (text.size() + got > kMaxTextBytes)
            return refuse("The object file is too large.");
        text.append(chunk, got);
    }
    pugi::xml_document document;
    // Values keep their tabs and line breaks exactly as written.
    unsigned options = pugi::parse_default & ~(pugi::parse_wconv_attribute | pugi::parse_eol);
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        if (error)
            *error = std::string("The object file is not well-formed XML: ") + parsed.description() + " at byte " +
                     std::to_string(parsed.offset) + ".";
        return nullptr;
    }
    return ObjectReader(root, mode).read(document, error);
}
