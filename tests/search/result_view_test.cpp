/*
 * Tests how CImageSearchImpl filters, sorts and summarises a fixed list of items, without scanning
 * any disk. TableEngine loads eight items through AddItems, and View reads the visible order back
 * through GetResult as item numbers. Each test calls SetFilter, SetSort, ToggleSortDirection and
 * ClearSort, then checks the view. The tests fix how these calls combine: a new filter keeps the
 * current order, and sort keys pile up on one another until ClearSort. GetSummary yields a filter
 * that spans every item.
 */
#include "search/ImageSearchImpl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

// An engine whose items come from a table instead of a scan.
class TableEngine : public CImageSearchImpl {
  public:
    // Items are numbered by their place in this table, 0 to 7. Item 5's area, 50000 x 50000 =
    // 2500000000, does not fit in an int and so tests how areas compare.
    TableEngine() {
        const SearchItem table[] = {
            // folder, name, extension, resource name, kind, file type, width, height, bits
            {"C:\\b\\", "Zeta", "ico", "", 4, 8, 16, 16, 4},
            {"C:\\a\\", "alpha", "bmp", "", 1, 1, 640, 480, 24},
            {"c:\\A\\", "Beta", "ICO", "", 4, 8, 32, 32, 32},
            {"C:\\a\\", "beta", "cur", "", 2, 2, 32, 32, 1},
            {"C:\\b\\", "gamma", "dll", "", 4, 16, 16, 16, 8},
            {"C:\\b\\", "gamma", "dll", "", 1, 16, 50000, 50000, 24}, // area beyond INT_MAX
            {"C:\\c\\", "_under", "exe", "", 2, 4, 48, 48, 32},
            {"C:\\a\\", "alpha", "ocx", "", 4, 16, 16, 32, 32},
        };
        AddItems(table, std::size(table));
    }

    // Reads results from index 0 until GetResult fails, so the list shows exactly what the current
    // filter and sort leave visible.
    std::vector<int> View() {
        std::vector<int> view;
        SearchResult r;
        for (int i = 0; GetResult(i, &r); ++i)
            view.push_back(r.itemNumber);
        return view;
    }
};

// A filter that every table item passes: fileTypes 31 sets bits 1, 2, 4, 8 and 16, which covers
// each file type in the table.
SearchFilter Open() {
    SearchFilter f;
    f.kinds = SEARCH_KIND_BITMAP | SEARCH_KIND_CURSOR | SEARCH_KIND_ICON;
    f.fileTypes = 31;
    f.maxWidth = f.maxHeight = INT_MAX;
    f.maxBitCount = 32;
    return f;
}

TEST(ResultView, ExtensionsCompareWithoutCase) {
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {{"ico", "ICO", 0}, {"ic", "ico", -1}, {"_x", "ax", -1}, {"Z", "_", 1}, {"\xE9", "z", 1}, {"", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(c.order, ExtensionLess::Compare(c.a, c.b));
        // Swapping the arguments must negate the result.
        EXPECT_EQ(-c.order, ExtensionLess::Compare(c.b, c.a));
    }
}

TEST(ResultView, FilterKeepsItemsWithinEveryBound) {
    struct Case {
        const char* what;
        SearchFilter filter;
        std::vector<int> view;
    };
    std::vector<Case> cases;
    // Each case starts from Open and changes one bound, so any drop in the view comes from that
    // bound alone.
    const auto add = [&](const char* what, auto change, std::vector<int> view) {
        SearchFilter f = Open();
        change(f);
        cases.push_back({what, f, view});
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    add(
        "open", [](SearchFilter&) {}, all);
    add("no kinds", [](SearchFilter& f) { f.kinds = 0; }, {});
    add("no file types", [](SearchFilter& f) { f.fileTypes = 0; }, {});
    add("cursors", [](SearchFilter& f) { f.kinds = SEARCH_KIND_CURSOR; }, {3, 6});
    add("modules", [](SearchFilter& f) { f.fileTypes = SEARCH_FILE_DLL; }, {4, 5, 7});
    add("ICO", [](SearchFilter& f) { f.extensionWords = "ICO"; }, {0, 2});
    add(
        "blanks", [](SearchFilter& f) { f.extensionWords = " \t\r\n\v\f "; }, all);
    add(
        "empty words", [](SearchFilter& f) { f.extensionWords = ""; }, all);
    // Words are split on any run of whitespace and match extensions without case. "OCX" keeps item
    // 7, whose extension is "ocx".
    add("three words", [](SearchFilter& f) { f.extensionWords = "bmp  cur\tOCX\n"; }, {1, 3, 7});
    add("16 wide", [](SearchFilter& f) { f.minWidth = f.maxWidth = 16; }, {0, 4, 7});
    add("32 high, 32 bits", [](SearchFilter& f) { f.minHeight = f.maxHeight = f.minBitCount = 32; }, {2, 7});
    add("below 8 bits", [](SearchFilter& f) { f.maxBitCount = 4; }, {0, 3});
    add(
        "area is not tested", [](SearchFilter& f) { f.minArea = f.maxArea = 1; }, all);
    TableEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetFilter(&c.filter);
        EXPECT_EQ(c.view, engine.View());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(std::find(c.view.begin(), c.view.end(), i) != c.view.end(), engine.PassesFilter(i)) << i;
    }
    // Item numbers outside 0 to 7 never pass.
    EXPECT_FALSE(engine.PassesFilter(8));
    EXPECT_FALSE(engine.PassesFilter(-1));
    // A null filter shows every item again.
    engine.SetFilter(nullptr);
    EXPECT_EQ(all, engine.View());
}

TEST(ResultView, FilterKeepsItsOwnCopyOfTheWords) {
    TableEngine engine;
    char words[] = "ico";
    SearchFilter f = Open();
    f.extensionWords = words;
    engine.SetFilter(&f);
    // The engine still filters on "ico" here, which proves it copied the words. Ascending by name,
    // Beta (2) comes before Zeta (0).
    std::strcpy(words, "bmp");
    const SearchSortKey byName = SEARCH_SORT_NAME;
    engine.SetSort(&byName, 1, true);
    EXPECT_EQ((std::vector<int>{2, 0}), engine.View());
    engine.ClearSort();
    // The caller's text now differs from the stored one: a new filter.
    engine.SetFilter(&f);
    // Only item 1 has the extension "bmp".
    EXPECT_EQ(std::vector<int>{1}, engine.View());
}

TEST(ResultView, LatestSortKeyIsMostSignificant) {
    TableEngine engine;
    using K = std::vector<SearchSortKey>;
    const struct {
        K keys;
        std::vector<int> view;
    } steps[] = {
        {{SEARCH_SORT_WIDTH, SEARCH_SORT_HEIGHT}, {0, 4, 7, 2, 3, 6, 1, 5}},
        // Keys 1, 5, 6: equal names by width, then height, then item number.
        {{SEARCH_SORT_NAME}, {6, 7, 1, 2, 3, 4, 5, 0}},
        // Values of 9 and more are dropped; the rest repeats the current keys: nothing changes.
        {{SEARCH_SORT_NONE, static_cast<SearchSortKey>(12), SEARCH_SORT_NAME}, {6, 7, 1, 2, 3, 4, 5, 0}},
    };
    for (const auto& s : steps) {
        engine.SetSort(s.keys.data(), static_cast<int>(s.keys.size()), true);
        EXPECT_EQ(s.view, engine.View());
    }
    engine.ToggleSortDirection();
    // Item number is the last tie-break of the ascending order, and descending reverses the whole
    // of it. So gamma 5 comes before gamma 4.
    EXPECT_EQ((std::vector<int>{0, 5, 4, 3, 2, 1, 7, 6}), engine.View()) << "the exact reverse, ties included";
    engine.ToggleSortDirection();
    EXPECT_EQ((std::vector<int>{6, 7, 1, 2, 3, 4, 5, 0}), engine.View());

    engine.ClearSort();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), engine.View());
    const struct {
        SearchSortKey key;
        std::vector<int> view;
    } chain[] = {
        {SEARCH_SORT_FOLDER, {1, 2, 3, 7, 0, 4, 5, 6}},    {SEARCH_SORT_KIND, {1, 5, 3, 6, 2, 7, 0, 4}},
        {SEARCH_SORT_FILE_TYPE, {1, 3, 6, 2, 0, 5, 7, 4}}, {SEARCH_SORT_BIT_COUNT, {3, 0, 4, 1, 5, 6, 2, 7}},
        {SEARCH_SORT_EXTENSION, {1, 3, 4, 5, 6, 0, 2, 7}},
    };
    for (const auto& c : chain) {
        SCOPED_TRACE(c.key);
        engine.SetSort(&c.key, 1, true);
        EXPECT_EQ(c.view, engine.View());
    }
    // Areas compare as unsigned: 50000 x 50000 is the largest.
    engine.ClearSort();
    const SearchSortKey byArea = SEARCH_SORT_AREA;
    engine.SetSort(&byArea, 1, true);
    // Ties at equal area fall back to item order: 0 and 4 (256), then 7 (512), then 2 and 3
    // (1024).
    EXPECT_EQ((std::vector<int>{0, 4, 7, 2, 3, 6, 1, 5}), engine.View());
}

TEST(ResultView, NewFilterKeepsTheOrderAndClearSortReturnsToItemOrder) {
    TableEngine engine;
    const SearchSortKey byName = SEARCH_SORT_NAME;
    engine.SetSort(&byName, 1, false);
    // The descending order is the reverse of ascending name with item-number ties (6, 1, 7, 2, 3,
    // 4, 5, 0).
    EXPECT_EQ((std::vector<int>{0, 5, 4, 3, 2, 7, 1, 6}), engine.View());
    SearchFilter icons = Open();
    icons.kinds = SEARCH_KIND_ICON;
    engine.SetFilter(&icons);
    // The filter removes items, but the survivors keep their descending-name order.
    EXPECT_EQ((std::vector<int>{0, 4, 2, 7}), engine.View());
    engine.ClearSort();
    EXPECT_EQ((std::vector<int>{0, 2, 4, 7}), engine.View());

    // Without keys, toggling reverses the item order.
    engine.ToggleSortDirection();
    EXPECT_EQ((std::vector<int>{7, 4, 2, 0}), engine.View());
    engine.SetFilter(nullptr);
    // The reversed direction stays in force after the filter is removed.
    EXPECT_EQ((std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}), engine.View());
}

TEST(ResultView, SummaryDescribesEveryItem) {
    {
        // Nothing found: the statistics as reset.
        CImageSearchImpl fresh;
        SearchFilter s;
        // GetSummary fails without somewhere to write, and succeeds even with no items.
        EXPECT_FALSE(fresh.GetSummary(nullptr));
        ASSERT_TRUE(fresh.GetSummary(&s));
        EXPECT_STREQ("", s.extensionWords);
        // Every maximum starts at zero and every minimum at its largest value, so the first item
        // sets both. minArea is all ones when read as unsigned.
        EXPECT_EQ(0, s.kinds | s.fileTypes | s.maxWidth | s.maxHeight | s.maxBitCount | s.maxArea);
        EXPECT_EQ(INT_MAX, s.minWidth);
        EXPECT_EQ(INT_MAX, s.minHeight);
        EXPECT_EQ(32, s.minBitCount);
        EXPECT_EQ(UINT32_MAX, static_cast<uint32_t>(s.minArea));
    }
    {
        TableEngine engine;
        SearchFilter s;
        ASSERT_TRUE(engine.GetSummary(&s));
        // "ico" and "ICO" give one word. Words are lower case, sorted and joined by single spaces.
        EXPECT_STREQ("bmp cur dll exe ico ocx", s.extensionWords);
        EXPECT_EQ(7, s.kinds);
        EXPECT_EQ(31, s.fileTypes);
        EXPECT_EQ(16, s.minWidth);
        EXPECT_EQ(50000, s.maxWidth);
        EXPECT_EQ(16, s.minHeight);
        EXPECT_EQ(50000, s.maxHeight);
        EXPECT_EQ(1, s.minBitCount);
        EXPECT_EQ(32, s.maxBitCount);
        EXPECT_EQ(256, s.minArea);
        // Read as unsigned, the maximum area keeps 50000 x 50000 exact.
        EXPECT_EQ(2500000000u, static_cast<uint32_t>(s.maxArea));
        engine.SetFilter(&s);
        // A filter built from the summary lets every item through, area bounds included.
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), engine.View());
    }
}

TEST(ResultView, ResultsPointIntoTheEngine) {
    TableEngine engine;
    SearchResult r;
    EXPECT_FALSE(engine.GetResult(8, &r));
    // A null output pointer fails, just as an index past the last item does.
    EXPECT_FALSE(engine.GetResult(0, nullptr));
    ASSERT_TRUE(engine.GetResult(5, &r));
    EXPECT_STREQ("C:\\b\\", r.folder);
    EXPECT_STREQ("gamma", r.fileName);
    EXPECT_STREQ("dll", r.extension);
    EXPECT_STREQ("", r.resourceName);
    EXPECT_EQ(1, r.kind);
    EXPECT_EQ(16, r.fileType);
    EXPECT_EQ(50000, r.width);
    EXPECT_EQ(24, r.bitCount);
    EXPECT_EQ(5, r.itemNumber);
    const char* name = r.fileName;
    ASSERT_TRUE(engine.GetResult(6, &r));
    // Result strings point into buffers that the engine reuses, so a pointer kept from one result
    // changes when the next result is read.
    EXPECT_STREQ("_under", name) << "the next result overwrites the buffers";
}

} // namespace
