/*
 * Serialises an object graph as XML. A class element carries the banner, and the root object's
 * type and id go on it as attributes. Each saved member then becomes a child element named after
 * its property type. ObjectWriter walks each object's property list, skips entries marked no-save
 * or outside the chosen mode, and recurses into embedded objects and object references. A table
 * gives each object met a number, so repeats and references write only type and id, and a member
 * that names another object's property points at it by that number. Errors are collected in mError
 * and reported only after the whole document has been written.
 */
#include <unordered_map>
#include <vector>

#include "foundation/object_file.h"
#include "foundation/property.h"
#include "foundation/property_text.h"
#include "foundation/stream.h"
#include "foundation/xml_writer.h"

namespace {

class ObjectWriter {
public:
    // The mode is kept as an int because rkPropInMode takes an int mode.
    ObjectWriter(RkStream& out, RkObjectFileMode mode) : mXml(out), mMode(int(mode)) {}

    bool write(const char* banner, RkObject* root, std::string* error)
    {
        mXml.declaration();
        mXml.beginElement("class");
        mXml.attribute("name", banner ? banner : "");
        writeObject(root, true);
        mXml.endElement();
        // Errors are checked only after finish. A recorded member error is reported ahead of the
        // stream message, and the stream message is used only when no member error was recorded.
        bool streamOk = mXml.finish();
        if (!mError.empty() || !streamOk) {
            if (error)
                *error = mError.empty() ? "The stream did not take all of the text." : mError;
            return false;
        }
        return true;
    }

private:
    // index is the number written as the id. written tells whether members were emitted, so an
    // object met first through a reference can still get its members when it is met later as an
    // embedded object.
    struct Known {
        u32 index;
        bool written;
    };

    void writeObject(RkObject* object, bool withMembers)
    {
        if (!object) {
            mXml.attribute("type", "null");
            mXml.attribute("id", "0");
            return;
        }
        mXml.attribute("type", object->className());
        // The index is the count of objects already in the table, taken before the insert, so the
        // third distinct object gets 2. An object already present keeps its first index.
        auto [it, added] = mTable.try_emplace(object, Known{u32(mTable.size()), false});
        mXml.attribute("id", rkFormatUnsigned(it->second.index));
        // An object already written, or reached through a reference, gets type and id only.
        if (it->second.written || !withMembers)
            return;
        // Marking before listing members means a member that leads back to this object writes only
        // its id, which stops recursion on cycles.
        it->second.written = true;

        RkPropertyList list;
        object->addProperties(list);
        // The shared entry pool ran out, so the list is incomplete. The error is recorded and no
        // member of this object is written; write() then returns false.
        if (list.overflowed()) {
            mError = std::string("Too many members to list for an object of class ") + object->className() + ".";
            return;
        }
        for (RkProperty* entry = list.first(); entry; entry = RkPropertyList::next(entry)) {
            if ((entry->attr & RK_PA_NOSAVE) || !rkPropInMode(entry->attr, mMode))
                continue;
            if (entry->isArray()) {
                u32 count = entry->count();
                mXml.beginElement("array");
                mXml.attribute("name", entry->name ? entry->name : "");
                mXml.attribute("type", rkPropTypeName(entry->type));
                mXml.attribute("count", rkFormatUnsigned(count));
                for (u32 i = 0; i < count; ++i) {
                    // p4 selects the element that address() and read() reach, so each child
                    // element holds one array element and carries no name attribute.
                    entry->p4 = i;
                    writeValueElement(*entry, false);
                }
                mXml.endElement();
            } else {
                writeValueElement(*entry, true);
            }
        }
    }

    void writeValueElement(RkProperty& entry, bool named)
    {
        mXml.beginElement(rkPropTypeName(entry.type));
        if (named)
            mXml.attribute("name", entry.name ? entry.name : "");
        // A member marked as a reference writes only the target's type and id, never its members.
        bool members = !(entry.attr & RK_PA_REFERENCE);
        switch (entry.type) {
        case RK_PT_CLASS:
            // An embedded object is reached by its own address, not by reading a pointer.
            writeObject(static_cast<RkObject*>(entry.address()), members);
            break;
        case RK_PT_CLASSREF: {
            RkObject* target = nullptr;
            // read() fills target only when the pointer size matches valueSize; otherwise target
            // stays null and the member is written as a null object.
            entry.get(target);
            writeObject(target, members);
            break;
        }
        case RK_PT_PROPERTY:
        case RK_PT_PROPERTYLIST:
            writeDesignation(entry);
            break;
        default:
            // Codes at or above RK_PT_CUSTOM are handler types. Without a registered handler the
            // element gets ctype "custom" and no value attributes.
            if (entry.type >= RK_PT_CUSTOM) {
                RkPropertyTypeHandler* handler = rkPropertyTypeHandler(entry.type);
                std::vector<RkTextPair> pairs;
                mXml.attribute("ctype", handler ? handler->typeName() : "custom");
                if (handler)
                    handler->writeAttributes(entry, pairs);
                for (const RkTextPair& pair : pairs)
                    mXml.attribute(pair.name, pair.value);
            } else {
                std::vector<RkTextPair> pairs;
                rkPropertyValueToText(entry, pairs);
                for (const RkTextPair& pair : pairs)
                    mXml.attribute(pair.name, pair.value);
            }
        }
        mXml.endElement();
    }

    // A "property" value names a member of another object.
    void writeDesignation(const RkProperty& entry)
    {
        RkProperty designated;
        // Only RK_PT_PROPERTY holds an RkProperty value. A property list, a failed read or an
        // ownerless designation is written with class "null" and id 0.
        if (entry.type != RK_PT_PROPERTY || !entry.read(&designated, sizeof designated) || !designated.owner) {
            mXml.attribute("classname", "null");
            mXml.attribute("classid", "0");
            mXml.attribute("ptype", rkFormatUnsigned(entry.type == RK_PT_PROPERTY ? designated.type : 0));
            mXml.attribute("pname", designated.owner && designated.name ? designated.name : "");
            mXml.attribute("index", rkFormatUnsigned(designated.p4));
            return;
        }
        auto it = mTable.find(designated.owner);
        mXml.attribute("classname", designated.owner->className());
        // The id is -1 when the owner has not had its members written earlier in this document, so
        // only owners written before this point can be resolved by number.
        mXml.attribute("classid", it != mTable.end() && it->second.written ? rkFormatUnsigned(it->second.index) : "-1");
        mXml.attribute("ptype", rkFormatUnsigned(designated.type));
        mXml.attribute("pname", designated.name ? designated.name : "");
        mXml.attribute("index", rkFormatUnsigned(designated.p4));
    }

    RkXmlWriter mXml;
    int mMode;
    std::unordered_map<RkObject*, Known> mTable;
    std::string mError;
};

} // namespace

bool rkWriteObjectFile(RkStream& out, const char* banner, RkObject* root, RkObjectFileMode mode, std::string* error)
{
    // Writability is checked before any XML is produced, so an unwritable stream receives nothing.
    if (!out.isWritable()) {
        if (error)
            *error = "The stream cannot be written.";
        return false;
    }
    return ObjectWriter(out, mode).write(banner, root, error);
}
