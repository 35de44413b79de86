#pragma once
// The "LWS" binary object file: a self-describing binary form of an object graph, driven by the
// objects' property lists like the XML form (foundation/object_file.h). Sprite layouts are kept
// this way. All values little-endian.
//
//   offset  size  field
//   0       4     "LWS" and a zero byte
//   4       2     version, 6
//   6       2     4
//   8       4     N: the number of class records
//   12      4     T: bytes of the class table block
//   16      T     class table block
//   16 + T        the root object's record
//
// Class table block (offsets from its start): N 32-bit offsets of the class records, the records,
// then the names (zero-terminated), padded to a multiple of 4 bytes. A class record: the class id
// (RkClassInfo::classIdOf), a word whose bits 0-14 count its K stored members, then K descriptors
// of 24 bytes: the name's offset, a type word (bits 0-7 the type code, 8-15 the member's
// attributes, 16-30 the bytes of one value) and four zero words.
//
// An object record starts with a header word: bit 0 set when a body follows, bits 1-15 the index
// of its class record (0x7FFF: a null object), bits 16-31 the object's number (a later record of
// the same number is the same object). A body is a 32-bit byte count of the rest, then for each
// stored member of the class in record order a 32-bit count n and n values:
//   "class", "classref"       n object records
//   "string"                  zero-terminated texts (the first 512 bytes of each are kept)
//   "property", "propertylist" a record header, the member's type code (1 byte) and its name
//   handler types (58 up)     a 1-byte count m and m zero-terminated texts (128 bytes at most)
//   any other type            n values of the stored size ("bool", "u8", "s8": 1 byte; "u16",
//                             "s16": 2; "u32", "s32", "color", "rangeu16": 4; and so on, each the
//                             value's size in memory)
//
// Reading matches the stored members by name and type code against the object's own list; a
// member that matches nothing, a value of a type or size the member does not take, a read-only
// value and an object whose class is not registered are read past. A file that does not hold
// together fails with a message and is never read outside its bytes: counts and offsets past the
// file or their table, a body that overruns its record, objects nested more than kMaxDepth deep,
// a number that names an object of another class, a record whose class the member cannot hold, a
// class record that lists one member (name and type code) twice, and a new count for an array of
// embedded objects that holds an object read already (resizing it would move objects the read
// keeps the addresses of; the count it holds refills them in place).
#include <string>
#include <vector>

#include "foundation/binary_view.h"
#include "foundation/object.h"

namespace lws {
constexpr u32 kMagic = 0x0053574C; // "LWS\0"
constexpr u16 kVersion = 6;
constexpr u16 kSecondField = 4;
constexpr u32 kHeaderSize = 16;
constexpr u32 kClassHeaderSize = 8;
constexpr u32 kMemberSize = 24;
constexpr u32 kNullClass = 0x7FFF;
constexpr u32 kMaxClasses = 0x7FFF; // indexes 0 .. 0x7FFE
constexpr u32 kMaxMembers = 0x7FFF;
constexpr u32 kMaxObjects = 65536;
constexpr u32 kMaxDepth = 64;
constexpr u32 kMaxText = 512;        // bytes of a "string" value kept
constexpr u32 kMaxHandlerText = 128; // bytes of a handler type's text kept

constexpr u32 header(bool body, u32 classIndex, u32 number)
{
    return (body ? 1u : 0u) | (classIndex & 0x7FFF) << 1 | (number & 0xFFFF) << 16;
}
} // namespace lws

// Reads a file into `root`, whose class must be the stored root class or derive from it. False,
// with the reason in `error`, when the file is damaged; the pointers the read set are then put
// back and the objects it made deleted (values it stored before the fault stay).
bool rkReadBinaryObjectFile(RkBinaryView file, RkObject& root, std::string& error);

// Writes `root` and every object it reaches: the stored members are those the XML form saves
// (mode 0) less read-only values and plain-pointer texts ("cstring"), which could not be read back.
// False (with `error`) when the graph holds more than 65536 objects, nests deeper than kMaxDepth,
// or gives two objects of one class different member lists.
bool rkWriteBinaryObjectFile(RkObject& root, std::vector<u8>& out, std::string& error);
