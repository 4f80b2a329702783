/*
 * Tests the settings records in memory, with no registry involved. The flag lists keep one byte
 * per flag and turn into a text of one digit per flag. A flag index past the end of a list reads
 * as on and cannot be set. Column lists turn into two comma-separated texts, and parsing those
 * texts forgives loose input. Copying a record makes deep copies of its lists and drops null
 * entries, and some defaults depend on the locale.
 */
#include "app/SettingsRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Flattens a column list into (index, width) pairs so whole lists can be compared. It dereferences
// every entry, so it is only used on lists that hold no null entries.
std::vector<std::pair<int, int>> Pairs(const CColumnInfoList& list) {
    std::vector<std::pair<int, int>> pairs;
    for (const auto& column : list.m_columns)
        pairs.emplace_back(column->m_index, column->m_width);
    return pairs;
}

TEST(SettingsRecords, FlagsBeyondTheListReadOnAndCannotBeSet) {
    CSearchSettings search;
    EXPECT_EQ(6, search.GetExtensionFlagCount());
    search.SetExtensionFlag(1, 0);
    // Index 7 lies past the six extension flags, so setting it changes nothing and reading it
    // reports on.
    search.SetExtensionFlag(7, 0);
    EXPECT_EQ(0, search.GetExtensionFlag(1));
    EXPECT_EQ(1, search.GetExtensionFlag(7));
    EXPECT_EQ(6, search.GetExtensionFlagCount());

    CFilterSettings filter;
    EXPECT_EQ(5, filter.GetFormatFlagCount());
    // Parsing the empty text leaves no format flags at all, so setting flag 0 afterwards has no
    // effect and the count stays 0.
    filter.m_formats.Parse("");
    filter.SetFormatFlag(0, 0);
    EXPECT_EQ(0, filter.GetFormatFlagCount());
    EXPECT_EQ(1, filter.GetFormatFlag(0)) << "an empty list reports every flag on";
    filter.SetExtensionFlag(5, 0);
    // The copy keeps the extension flags, including flag 5 that was turned off.
    const CFilterSettings copy(filter);
    EXPECT_EQ(0, copy.GetExtensionFlag(5));
    EXPECT_EQ(6, copy.GetExtensionFlagCount());
}

TEST(SettingsRecords, FlagTextsKeepOneCharacterPerFlag) {
    CFlagList flags;
    flags.Parse("1x0");
    EXPECT_EQ((std::vector<BYTE>{1, 1, 0}), flags.m_flags) << "any character but 0 is on";
    // A byte above 9 stays one character, so the flags after it keep their places.
    flags.m_flags = {1, 0, 10, 0};
    EXPECT_EQ("1010", flags.Format());
    // Parsing the formatted text turns the 10 into 1, because the text keeps only on or off.
    flags.Parse(flags.Format());
    EXPECT_EQ((std::vector<BYTE>{1, 0, 1, 0}), flags.m_flags);
    EXPECT_EQ("", CFlagList().Format());
}

TEST(SettingsRecords, ColumnListTexts) {
    CColumnInfoList list;
    list.m_columns.push_back(std::make_unique<ColumnInfo>(ColumnInfo{0, 120}));
    list.m_columns.push_back(std::make_unique<ColumnInfo>(ColumnInfo{2, 80}));
    std::string indexes, widths;
    ASSERT_TRUE(list.Format(indexes, widths));
    EXPECT_EQ("0,2", indexes);
    EXPECT_EQ("120,80", widths);

    struct Case {
        const char* indexes;
        const char* widths;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {"0,2", "120,80", {{0, 120}, {2, 80}}},
        {"1,2,", "10,20", {{1, 10}, {2, 20}}},      // one comma after the last number adds nothing
        {"1,,2", "5,6,7", {{1, 5}, {0, 6}, {2, 7}}}, // an empty piece is 0
        {" -3,+4x", "7,99999999999", {{-3, 7}, {4, 2147483647}}},
        {"1,2", "10", {}},
        {"", "10", {}},
    };
    // Reusing one list across the cases shows that each Parse replaces the list it held before.
    // The case " -3,+4x" accepts a leading space and a sign and ignores trailing letters. A width
    // past the int range is clamped to 2147483647. Texts with different counts, or an empty index
    // text, give an empty list.
    for (const Case& c : cases) {
        list.Parse(c.indexes, c.widths);
        EXPECT_EQ(c.expected, Pairs(list)) << c.indexes << " / " << c.widths;
    }

    list.m_columns.clear();
    list.m_columns.push_back(std::make_unique<ColumnInfo>(ColumnInfo{3, 30}));
    list.m_columns.push_back(nullptr);
    list.m_columns.push_back(std::make_unique<ColumnInfo>(ColumnInfo{4, 40}));
    // Format stops at the null entry and returns false, and the index text keeps what was written
    // before it ("3,").
    EXPECT_FALSE(list.Format(indexes, widths));
    EXPECT_EQ("3,", indexes);
    const CColumnInfoList copy(list);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 30}, {4, 40}}), Pairs(copy)) << "copies drop null entries";
    CColumnInfoList empty;
    // An empty list formats as true, with both texts empty.
    EXPECT_TRUE(empty.Format(indexes, widths));
    EXPECT_TRUE(indexes.empty() && widths.empty());
}

TEST(SettingsRecords, NewImageCopiesAreDeepAndDropNullEntries) {
    CNewImageSettings settings;
    settings.m_sizeIndex = 5;
    settings.m_sourceFile = "a.bmp";
    settings.m_formats.push_back(std::make_unique<ImageFormatSpec>(ImageFormatSpec{16, 16, 4}));
    settings.m_formats.push_back(nullptr);
    settings.m_formats.push_back(std::make_unique<ImageFormatSpec>(ImageFormatSpec{32, 32, 32}));

    CNewImageSettings copy(settings);
    ASSERT_EQ(2u, copy.m_formats.size());
    EXPECT_NE(settings.m_formats[0].get(), copy.m_formats[0].get());
    EXPECT_EQ(32, copy.m_formats[1]->m_width);
    EXPECT_EQ(5, copy.m_sizeIndex);
    EXPECT_EQ("a.bmp", copy.m_sourceFile);

    CNewImageSettings& self = copy;
    copy = self;
    EXPECT_EQ(2u, copy.m_formats.size()) << "assigning a record to itself keeps its list";
    // The stored record size is 18 bytes, which is the exact size the store accepts for the Bitmap
    // value.
    EXPECT_EQ(18u, CNewImageSettings::GetBlobSize());
}

TEST(SettingsRecords, PrintPageDefaultsFollowTheLocale) {
    const CPrintPageSettings page;
    EXPECT_EQ("&f", page.m_headerFormat);
    EXPECT_EQ("Page &p", page.m_footerFormat);
    char measure[8] = {};
    // LOCALE_IMEASURE reads "0" for the metric system, so the expected defaults follow the machine
    // that runs the test.
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IMEASURE, measure, sizeof(measure));
    const bool metric = std::string(measure) == "0";
    EXPECT_EQ(metric ? 1 : 0, page.m_metric);
    const RECT expected = metric ? RECT{2000, 2500, 2000, 2500} : RECT{750, 1000, 750, 1000};
    EXPECT_TRUE(EqualRect(&expected, &page.m_margins));
}

TEST(SettingsRecords, PaletteSettingsFromAPointer) {
    CPaletteSettings stored;
    stored.m_applyType = 2;
    EXPECT_EQ(2, CPaletteSettings(&stored).m_applyType);
    // A null pointer gives the default record, whose apply type is 0.
    EXPECT_EQ(0, CPaletteSettings(static_cast<const CPaletteSettings*>(nullptr)).m_applyType);
    stored.Reset();
    EXPECT_EQ(0, stored.m_applyType);
}

} // namespace
