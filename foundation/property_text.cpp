/*
 * Converts a reflected entry's value to and from named text attributes. rkPropertyValueToText
 * reads the value through RkProperty::read into a local byte buffer and emits one (name, text)
 * pair per field; rkPropertyValueFromText parses texts in that same order into the buffer and
 * writes it back with RkProperty::write. Scalars, strings, colour and time have their own cases,
 * while geometric, range and matrix types are described by field tables (name, kind, byte offset)
 * that fieldsOf picks by type code. Number parsing never reports bad digits: missing or malformed
 * text becomes zero or the digits it starts with, and values are clamped or narrowed to fit.
 */
#include "foundation/property_text.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>

#include "foundation/string.h"

namespace {

enum class Kind : u8 { F32, S32, U16 };

// One part of a compound value: its attribute name, how its bytes are read, and its byte offset
// from the start of the value; a table's order is the text order both ways.
struct Field {
    const char* name;
    Kind kind;
    u8 offset;
};

#define F(n, o) {n, Kind::F32, o}
#define I(n, o) {n, Kind::S32, o}

constexpr Field kPoint[] = {I("x", 0), I("y", 4)};
constexpr Field kSize[] = {I("w", 0), I("h", 4)};
constexpr Field kRect[] = {I("l", 0), I("t", 4), I("r", 8), I("b", 12)};
constexpr Field kXyz[] = {F("x", 0), F("y", 4), F("z", 8)};
constexpr Field kXyzw[] = {F("x", 0), F("y", 4), F("z", 8), F("w", 12)};
constexpr Field kXy[] = {F("x", 0), F("y", 4)};
constexpr Field kEase[] = {F("p1", 0), F("p2", 4)};
// Offsets jump from 8 to 16 in the point-based tables, so each point takes 16 bytes and its fourth
// slot is unused or, in kCone and kTorus, holds a radius.
constexpr Field kLine[] = {F("x0", 0), F("y0", 4), F("z0", 8), F("dirx", 16), F("diry", 20), F("dirz", 24)};
constexpr Field kSegment[] = {F("x0", 0), F("y0", 4), F("z0", 8), F("x1", 16), F("y1", 20), F("z1", 24)};
constexpr Field kCapsule[] = {F("x0", 0), F("y0", 4), F("z0", 8), F("x1", 16), F("y1", 20), F("z1", 24), F("r", 32)};
constexpr Field kRay[] = {F("x", 0), F("y", 4), F("z", 8), F("dirx", 16), F("diry", 20), F("dirz", 24)};
constexpr Field kPlane[] = {F("nx", 0), F("ny", 4), F("nz", 8), F("dist", 12)};
constexpr Field kSphere[] = {F("x", 0), F("y", 4), F("z", 8), F("r", 12)};
constexpr Field kAabb[] = {F("minx", 0), F("miny", 4), F("minz", 8), F("maxx", 16), F("maxy", 20), F("maxz", 24)};
constexpr Field kTriangle[] = {F("x0", 0), F("y0", 4), F("z0", 8), F("x1", 16), F("y1", 20),
                               F("z1", 24), F("x2", 32), F("y2", 36), F("z2", 40)};
// r0 and r1 sit in the fourth slot of each point (offsets 12 and 28) but are listed last, so the
// text order differs from the memory order.
constexpr Field kCone[] = {F("x0", 0), F("y0", 4), F("z0", 8), F("x1", 16), F("y1", 20), F("z1", 24), F("r0", 12), F("r1", 28)};
constexpr Field kTorus[] = {F("x", 0), F("y", 4), F("z", 8), F("ax", 16), F("ay", 20), F("az", 24), F("r", 12), F("cr", 28)};
constexpr Field kEllipsoid[] = {F("x", 0), F("y", 4), F("z", 8), F("rx", 16), F("ry", 20), F("rz", 24)};
constexpr Field kRange[] = {I("s", 0), I("r", 4)};
constexpr Field kRangeF[] = {F("s", 0), F("r", 4)};
// The only table with 16-bit parts, packed two bytes apart.
constexpr Field kRangeU16[] = {{"s", Kind::U16, 0}, {"r", Kind::U16, 2}};

#undef F
#undef I

// Square matrices and the curve have generated names: "m00".."m33", "x0","y0",...
struct Generated {
    // Four bytes per name: up to three characters plus the terminator left by zero-initialising
    // the whole struct.
    char names[16][4];
    Field fields[16];
};

// Element (r, c) lies at (r * stride + c) * 4 bytes, stride being the memory row length: float4x3
// uses stride 3, so m21 is at (2 * 3 + 1) * 4 = 28. Name pointers stay null here until Named sets
// them.
constexpr Generated matrix(int rows, int columns, int stride)
{
    Generated g{};
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c, ++n) {
            g.names[n][0] = 'm';
            g.names[n][1] = char('0' + r);
            g.names[n][2] = char('0' + c);
            g.fields[n] = {nullptr, Kind::F32, u8((r * stride + c) * 4)};
        }
    return g;
}

// Eight points interleaved x then y, eight bytes apart: x3 is at 24 and y3 at 28.
constexpr Generated hermite()
{
    Generated g{};
    for (int i = 0; i < 8; ++i) {
        g.names[2 * i][0] = 'x';
        g.names[2 * i][1] = char('0' + i);
        g.names[2 * i + 1][0] = 'y';
        g.names[2 * i + 1][1] = char('0' + i);
        g.fields[2 * i] = {nullptr, Kind::F32, u8(8 * i)};
        g.fields[2 * i + 1] = {nullptr, Kind::F32, u8(8 * i + 4)};
    }
    return g;
}

struct Named {
    Generated g;
    int count;
    // Points the field names at this object's own copy of the name arrays; a copy of a Named would
    // still point into the original, so each one is kept in a function-local static that lives for
    // the program.
    Named(Generated from, int n) : g(from), count(n)
    {
        for (int i = 0; i < n; ++i)
            g.fields[i].name = g.names[i];
    }
    std::span<const Field> span() const { return {g.fields, size_t(count)}; }
};

const Named& matrix44() { static const Named m(matrix(4, 4, 4), 16); return m; }
const Named& float3x3() { static const Named m(matrix(3, 3, 3), 9); return m; }
const Named& float4x3() { static const Named m(matrix(4, 3, 3), 12); return m; }
const Named& hermiteCurve() { static const Named m(hermite(), 16); return m; }

// The box's extent first, then its matrix, kept after the 64-byte matrix in memory.
struct ObbFields {
    Field fields[19];
    // Copies the named matrix44 fields after the extent, so the matrix names are already set when
    // they are taken over.
    ObbFields()
    {
        fields[0] = {"x", Kind::F32, 64};
        fields[1] = {"y", Kind::F32, 68};
        fields[2] = {"z", Kind::F32, 72};
        for (int i = 0; i < 16; ++i)
            fields[3 + i] = matrix44().g.fields[i];
    }
};

// An empty span means the type has no field table, and both converters then return false. Capsule
// and cylinder share one layout, as do the vector and float types of the same width.
std::span<const Field> fieldsOf(u16 type)
{
    static const ObbFields obb;
    switch (type) {
    case RK_PT_POINT: return kPoint;
    case RK_PT_SIZE: return kSize;
    case RK_PT_RECT: return kRect;
    case RK_PT_VECTOR3:
    case RK_PT_FLOAT3: return kXyz;
    case RK_PT_VECTOR4:
    case RK_PT_FLOAT4:
    case RK_PT_QUATERNION: return kXyzw;
    case RK_PT_FLOAT2: return kXy;
    case RK_PT_MATRIX44:
    case RK_PT_FLOAT4X4: return matrix44().span();
    case RK_PT_FLOAT3X3: return float3x3().span();
    case RK_PT_FLOAT4X3: return float4x3().span();
    case RK_PT_EASECURVE: return kEase;
    case RK_PT_HERMITECURVE: return hermiteCurve().span();
    case RK_PT_LINE: return kLine;
    case RK_PT_LINESEGMENT: return kSegment;
    case RK_PT_CAPSULE:
    case RK_PT_CYLINDER: return kCapsule;
    case RK_PT_RAY: return kRay;
    case RK_PT_PLANE: return kPlane;
    case RK_PT_SPHERE: return kSphere;
    case RK_PT_AABB: return kAabb;
    case RK_PT_OBB: return obb.fields;
    case RK_PT_TRIANGLE: return kTriangle;
    case RK_PT_CONE: return kCone;
    case RK_PT_TORUS: return kTorus;
    case RK_PT_ELLIPSOID: return kEllipsoid;
    case RK_PT_RANGE: return kRange;
    case RK_PT_RANGEF: return kRangeF;
    case RK_PT_RANGEU16: return kRangeU16;
    default: return {};
    }
}

// Decimal conversions that ignore the locale and never fail loudly: bad text reads as the
// digits it starts with, as the C library would.
s64 parseSigned(const char* text)
{
    // std::from_chars skips neither blanks nor a leading '+', so both are stripped first; on text
    // with no digits or beyond the s64 range it leaves value at 0, so "12abc" gives 12 and "abc"
    // gives 0.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    s64 value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

u64 parseUnsigned64(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    // A leading '-' goes through the signed parser and wraps modulo 2^64, so "-1" gives
    // 0xFFFFFFFFFFFFFFFF.
    if (*text == '-')
        return u64(parseSigned(text));
    u64 value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

double parseReal(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    // As with the integer forms, a failed or out-of-range parse leaves 0.
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// "u32" takes every character as a digit, without checking: stored files rely on the exact
// value this gives.
u32 parseU32Loose(const char* text)
{
    u32 value = 0;
    // Each character's code minus '0' is added, so "12a" gives 12 * 10 + 49 = 169 rather than
    // stopping at the letter.
    for (; *text; ++text)
        value = value * 10 + u32(u8(*text) - u8('0'));
    return value;
}

// A double beyond the float range would be undefined to narrow.
f32 toF32(double v)
{
    // kMax is the largest finite float; larger doubles, infinity included, clamp to it.
    constexpr double kMax = 3.4028234663852886e38;
    return v > kMax ? f32(kMax) : v < -kMax ? f32(-kMax) : f32(v);
}

// Reals are clamped before narrowing, so no text can make an out-of-range conversion.
s32 clampToS32(s64 v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : s32(v); }

// memcpy keeps the access within the language rules at any offset into the byte buffer, aligned or
// not.
template <class T> T readAt(const u8* base, size_t offset)
{
    T v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}

template <class T> void writeAt(u8* base, size_t offset, T v) { std::memcpy(base + offset, &v, sizeof v); }

} // namespace

size_t rkPropertyValueFieldCount(u16 type)
{
    // Strings count as one field, colour as four channels and time as six calendar parts; other
    // types take their table size, which is 0 for types without one.
    switch (type) {
    case RK_PT_BOOL: case RK_PT_U8: case RK_PT_U16: case RK_PT_U32: case RK_PT_U64: case RK_PT_S8:
    case RK_PT_S16: case RK_PT_S32: case RK_PT_S64: case RK_PT_F32: case RK_PT_F64: case RK_PT_STRING:
    case RK_PT_CSTRING: return 1;
    case RK_PT_COLOR: return 4;
    case RK_PT_TIME: return 6;
    default: return fieldsOf(type).size();
    }
}

std::string rkFormatInteger(s64 value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string rkFormatUnsigned(u64 value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string rkFormatReal(double value, bool single)
{
    char buffer[512];
    // Fixed notation with six decimals is kept when it parses back to the same value (compared as
    // float for single), so 1.5 gives "1.500000"; otherwise the shortest round-trip form is used,
    // so 1e-7f gives "1e-07". 512 bytes hold the fixed form of the largest doubles.
    auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (fixed.ec == std::errc()) {
        double back = 0;
        std::from_chars(buffer, fixed.ptr, back);
        if (single ? float(back) == float(value) : back == value)
            return std::string(buffer, fixed.ptr);
    }
    auto shortest = single ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                           : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, shortest.ptr);
}

void rkSecondsToCalendar(s64 seconds, s64 fields[6])
{
    // Floors toward negative infinity so rest stays in 0..86399: seconds = -1 gives days = -1 and
    // rest = 86399, which is 23:59:59 on 1969-12-31.
    s64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    s64 rest = seconds - days * 86400;
    // Days since 1970-01-01 to a civil date.
    s64 z = days + 719468;
    // Eras are 400-year Gregorian cycles of 146097 days; years inside one start in March (mp 0 is
    // March), so the leap day ends the year and months 1 and 2 belong to the next civil year.
    s64 era = (z >= 0 ? z : z - 146096) / 146097;
    s64 doe = z - era * 146097;
    s64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    s64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    s64 mp = (5 * doy + 2) / 153;
    s64 day = doy - (153 * mp + 2) / 5 + 1;
    s64 month = mp < 10 ? mp + 3 : mp - 9;
    fields[0] = yoe + era * 400 + (month <= 2);
    fields[1] = month;
    fields[2] = day;
    fields[3] = rest / 3600;
    fields[4] = rest / 60 % 60;
    fields[5] = rest % 60;
}

s64 rkCalendarToSeconds(const s64 f[6])
{
    // Out-of-range fields from a file are clamped rather than trusted.
    auto clamp = [](s64 v, s64 lo, s64 hi) { return v < lo ? lo : v > hi ? hi : v; };
    // The day is clamped only to 1..31, so a day past the month's end rolls over: 2001-02-31
    // becomes 2001-03-03. A second of 60 likewise becomes the next minute.
    s64 y = clamp(f[0], -1000000, 1000000);
    s64 m = clamp(f[1], 1, 12);
    s64 d = clamp(f[2], 1, 31);
    // Counting years from March puts February last, so January and February take the previous
    // year.
    y -= m <= 2;
    s64 era = (y >= 0 ? y : y - 399) / 400;
    s64 yoe = y - era * 400;
    s64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    s64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    s64 days = era * 146097 + doe - 719468;
    return days * 86400 + clamp(f[3], 0, 23) * 3600 + clamp(f[4], 0, 59) * 60 + clamp(f[5], 0, 60);
}

bool rkPropertyValueToText(const RkProperty& entry, std::vector<RkTextPair>& out)
{
    const u16 type = entry.type;
    u8 value[128] = {};
    // Strings are read as whole objects of their own size rather than through the byte buffer; a
    // null C string is written as empty text.
    if (type == RK_PT_STRING) {
        RkString text;
        if (!entry.read(&text, sizeof text))
            return false;
        out.push_back({"value", text.c_str()});
        return true;
    }
    if (type == RK_PT_CSTRING) {
        const char* text = nullptr;
        if (!entry.read(&text, sizeof text))
            return false;
        out.push_back({"value", text ? text : ""});
        return true;
    }
    size_t size = entry.valueSize();
    // read fails unless size matches the entry's value size, and values larger than the 128-byte
    // buffer are refused before reading.
    if (size == 0 || size > sizeof value || !entry.read(value, size))
        return false;

    switch (type) {
    case RK_PT_BOOL: out.push_back({"value", value[0] ? "true" : "false"}); return true;
    case RK_PT_U8: out.push_back({"value", rkFormatUnsigned(readAt<u8>(value, 0))}); return true;
    case RK_PT_U16: out.push_back({"value", rkFormatUnsigned(readAt<u16>(value, 0))}); return true;
    case RK_PT_U32: out.push_back({"value", rkFormatUnsigned(readAt<u32>(value, 0))}); return true;
    case RK_PT_U64: out.push_back({"value", rkFormatUnsigned(readAt<u64>(value, 0))}); return true;
    case RK_PT_S8: out.push_back({"value", rkFormatInteger(readAt<s8>(value, 0))}); return true;
    case RK_PT_S16: out.push_back({"value", rkFormatInteger(readAt<s16>(value, 0))}); return true;
    case RK_PT_S32: out.push_back({"value", rkFormatInteger(readAt<s32>(value, 0))}); return true;
    case RK_PT_S64: out.push_back({"value", rkFormatInteger(readAt<s64>(value, 0))}); return true;
    case RK_PT_F32: out.push_back({"value", rkFormatReal(readAt<f32>(value, 0), true)}); return true;
    case RK_PT_F64: out.push_back({"value", rkFormatReal(readAt<f64>(value, 0), false)}); return true;
    case RK_PT_COLOR: {
        // Colour is packed with a in the top byte, then r, g, b: 0x80FF0000 gives r 255, g 0, b 0,
        // a 128; the text order is r, g, b, a.
        u32 c = readAt<u32>(value, 0);
        out.push_back({"r", rkFormatUnsigned((c >> 16) & 0xFF)});
        out.push_back({"g", rkFormatUnsigned((c >> 8) & 0xFF)});
        out.push_back({"b", rkFormatUnsigned(c & 0xFF)});
        out.push_back({"a", rkFormatUnsigned(c >> 24)});
        return true;
    }
    case RK_PT_TIME: {
        static const char* const names[6] = {"year", "month", "day", "hour", "minute", "second"};
        s64 fields[6];
        // Time is stored as s64 seconds from 1970-01-01 and written as calendar fields, so 86399
        // gives 1970, 1, 1, 23, 59, 59.
        rkSecondsToCalendar(readAt<s64>(value, 0), fields);
        for (int i = 0; i < 6; ++i)
            out.push_back({names[i], rkFormatInteger(fields[i])});
        return true;
    }
    default: break;
    }
    // Compound types emit one pair per table field in table order, which is the order
    // rkPropertyValueFromText expects.
    std::span<const Field> fields = fieldsOf(type);
    if (fields.empty())
        return false;
    for (const Field& f : fields) {
        switch (f.kind) {
        case Kind::F32: out.push_back({f.name, rkFormatReal(readAt<f32>(value, f.offset), true)}); break;
        case Kind::S32: out.push_back({f.name, rkFormatInteger(readAt<s32>(value, f.offset))}); break;
        case Kind::U16: out.push_back({f.name, rkFormatUnsigned(readAt<u16>(value, f.offset))}); break;
        }
    }
    return true;
}

bool rkPropertyValueFromText(RkProperty& entry, const char* const* values, size_t count)
{
    const u16 type = entry.type;
    // Missing or null texts read as empty, which every parser below turns into 0, and bool into
    // false.
    auto text = [&](size_t i) { return i < count && values[i] ? values[i] : ""; };
    if (type == RK_PT_STRING) {
        RkString value(text(0));
        return entry.write(&value, sizeof value);
    }
    u8 value[128] = {};
    size_t size = entry.valueSize();
    if (size == 0 || size > sizeof value)
        return false;
    switch (type) {
    // Only the exact text "true" gives true; "True" or "1" give false.
    case RK_PT_BOOL: value[0] = std::strcmp(text(0), "true") == 0; break;
    // Small types narrow the s64 modulo their width: "300" as u8 gives 44, "-1" as u16 gives
    // 65535.
    case RK_PT_U8: writeAt<u8>(value, 0, u8(parseSigned(text(0)))); break;
    case RK_PT_U16: writeAt<u16>(value, 0, u16(parseSigned(text(0)))); break;
    case RK_PT_U32: writeAt<u32>(value, 0, parseU32Loose(text(0))); break;
    case RK_PT_U64: writeAt<u64>(value, 0, parseUnsigned64(text(0))); break;
    case RK_PT_S8: writeAt<s8>(value, 0, s8(parseSigned(text(0)))); break;
    case RK_PT_S16: writeAt<s16>(value, 0, s16(parseSigned(text(0)))); break;
    // s32 clamps instead of wrapping: "3000000000" stores 2147483647.
    case RK_PT_S32: writeAt<s32>(value, 0, clampToS32(parseSigned(text(0)))); break;
    case RK_PT_S64: writeAt<s64>(value, 0, parseSigned(text(0))); break;
    case RK_PT_F32: writeAt<f32>(value, 0, toF32(parseReal(text(0)))); break;
    case RK_PT_F64: writeAt<f64>(value, 0, parseReal(text(0))); break;
    case RK_PT_COLOR: {
        auto channel = [&](size_t i) { return u32(parseSigned(text(i))) & 0xFF; };
        // Each channel is masked to 8 bits before packing, so "256" gives 0; the texts come in r,
        // g, b, a order and land in the layout the writer reads.
        writeAt<u32>(value, 0, channel(0) << 16 | channel(1) << 8 | channel(2) | channel(3) << 24);
        break;
    }
    case RK_PT_TIME: {
        s64 fields[6];
        for (size_t i = 0; i < 6; ++i)
            fields[i] = parseSigned(text(i));
        writeAt<s64>(value, 0, rkCalendarToSeconds(fields));
        break;
    }
    default: {
        std::span<const Field> fields = fieldsOf(type);
        if (fields.empty())
            return false;
        // Start from the current value so padding and unlisted parts keep their contents.
        entry.read(value, size);
        // Text i goes to table field i, so the texts must come in the order the writer emits them.
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            switch (f.kind) {
            case Kind::F32: writeAt<f32>(value, f.offset, toF32(parseReal(text(i)))); break;
            case Kind::S32: writeAt<s32>(value, f.offset, clampToS32(parseSigned(text(i)))); break;
            case Kind::U16: writeAt<u16>(value, f.offset, u16(parseSigned(text(i)))); break;
            }
        }
        break;
    }
    }
    // The whole value is written back in one call of its full size, not once per field.
    return entry.write(value, size);
}
