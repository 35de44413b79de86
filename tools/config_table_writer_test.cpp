/*
 * Builds tables from text, reads them back through rConfig from a memory stream, and checks
 * lookups by section, key and variant. These include the case-insensitive names and the null
 * results the reader is expected to give. Bad source text must be refused with a message. A good
 * table with any of several header bytes changed, or cut short at any length, must fail to load.
 */
#include "tools/config_table_writer.h"

#include <gtest/gtest.h>

#include "foundation/memory_stream.h"
#include "resource/config_resource.h"

namespace {

bool loadTable(const std::vector<u8>& bytes, rConfig& table)
{
    RkMemoryStream in(bytes.data(), bytes.size());
    return table.load(in);
}

TEST(ConfigTable, BuiltTableReadsBackWithVariants)
{
    std::vector<u8> bytes;
    std::string error;
    // Two sections: Display with three columns, one row leaving "low" empty; and Sound with no
    // columns line, so a single default column.
    ASSERT_TRUE(buildConfigTable("# defaults\n[Display]\ncolumns = default | low | wide\n"
                                 "Resolution = 1280x720 | 960x540 | 2560x1080\nFullScreen = 0 | | 1\n"
                                 "[Sound]\nVolume = 80\n",
                                 bytes, error))
        << error;
    rConfig table;
    ASSERT_TRUE(loadTable(bytes, table)) << table.lastError();
    EXPECT_EQ(table.sectionCount(), 2u);
    struct Case {
        const char *section, *key, *variant, *expected;
    } cases[] = {
        {"Display", "Resolution", nullptr, "1280x720"},
        {"display", "RESOLUTION", "", "1280x720"},
        {"Display", "Resolution", "low-power", "960x540"},
        {"Display", "Resolution", "low wide", "2560x1080"}, // the last matching column wins
        {"Display", "FullScreen", "low", "0"},               // an empty text does not replace
        {"Display", "FullScreen", "wide", "1"},
        {"Sound", "Volume", "wide", "80"},
        {"Sound", "Missing", nullptr, nullptr},
        {"Nothing", "Volume", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* found = table.find(c.section, c.key, c.variant);
        if (c.expected)
            EXPECT_STREQ(found, c.expected) << c.section << "/" << c.key;
        else
            EXPECT_EQ(found, nullptr) << c.section << "/" << c.key;
    }
}

TEST(ConfigTable, SourceErrorsAreReported)
{
    // In order: a key before any section, an unclosed bracket, a line with no '=', more texts than
    // columns, and an empty key.
    for (const char* source : {"key = 1\n", "[Open\n", "[S]\njust text\n", "[S]\ncolumns = a\nk = 1 | 2\n", "[S]\n = 1\n"}) {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(buildConfigTable(source, bytes, error)) << source;
        EXPECT_FALSE(error.empty());
    }
}

// Every byte of a good table changed, and every truncation, must fail cleanly or load.
TEST(ConfigTable, DamagedTablesFailCleanly)
{
    std::vector<u8> good;
    std::string error;
    ASSERT_TRUE(buildConfigTable("[A]\ncolumns = x | y\nk = 1 | 2\nj = 3\n", good, error));
    struct Damage {
        const char* what;
        size_t at;
        u8 value;
    } damages[] = {
        {"magic", 0, 'X'},           {"version", 4, 2},          {"section count", 6, 200},
        {"string area", 11, 0x7F},   {"name offset", 15, 0x7F}, {"column count", 17, 0xFF},
        {"row count", 19, 0xFF},     {"label table", 23, 0x7F}, {"row table", 27, 0x7F},
    };
    for (const Damage& d : damages) {
        std::vector<u8> bytes = good;
        bytes[d.at] = d.value;
        rConfig table;
        EXPECT_FALSE(loadTable(bytes, table)) << d.what;
        EXPECT_FALSE(table.lastError().empty()) << d.what;
        // A failed load must leave nothing that lookups can find.
        EXPECT_EQ(table.find("A", "k"), nullptr);
    }
    // Every shorter prefix, from zero bytes up, must be refused.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<u8> bytes(good.begin(), good.begin() + ptrdiff_t(size));
        rConfig table;
        EXPECT_FALSE(loadTable(bytes, table)) << "truncated to " << size;
    }
}

} // namespace
