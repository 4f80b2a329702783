/*
 * Tests small helpers in three groups. Point and rectangle arithmetic is checked for corner
 * ordering, division that truncates, a zero factor that changes nothing, results beyond int that
 * saturate, and null pointers that are ignored. Text helpers are checked for trimming, comparing,
 * case, hex and decimal conversion, path parts and date and time. Expansion of header and footer
 * codes is checked for the text it yields and the alignment it picks.
 */
#include "image/Helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Builds a RECT with its sides exactly as given, without ordering them, so reversed rectangles can
// be made on purpose.
RECT MakeRect(int left, int top, int right, int bottom)
{
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

POINT MakePoint(int x, int y)
{
    POINT p;
    p.x = x;
    p.y = y;
    return p;
}

// Compares each side on its own, so a failure names the side that differs.
void ExpectRect(const RECT& r, int left, int top, int right, int bottom)
{
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(right, r.right);
    EXPECT_EQ(bottom, r.bottom);
}

// --- Points -------------------------------------------------------------------------------------

TEST(PointHelpers, NormalizePointsOrdersCornersAndReportsSwaps)
{
    struct Case {
        POINT a, b;
        POINT wantA, wantB;
        bool swapped;
    };
    // NormalizePoints orders each coordinate separately, with the smaller value in a and the
    // larger in b. For example (5,2) and (3,4) become (3,2) and (5,4). It returns true when either
    // coordinate was swapped.
    const Case cases[] = {
        {{1, 2}, {3, 4}, {1, 2}, {3, 4}, false},
        {{5, 2}, {3, 4}, {3, 2}, {5, 4}, true},  // x only
        {{1, 9}, {3, 4}, {1, 4}, {3, 9}, true},  // y only
        {{7, 9}, {3, 4}, {3, 4}, {7, 9}, true},  // both
        {{3, 4}, {3, 4}, {3, 4}, {3, 4}, false}, // equal values are not swapped
    };
    for (const Case& c : cases) {
        // Works on copies so the constant cases stay intact.
        POINT a = c.a, b = c.b;
        EXPECT_EQ(c.swapped, NormalizePoints(&a, &b)) << c.a.x << "," << c.a.y;
        EXPECT_TRUE(PointsEqual(&a, &c.wantA));
        EXPECT_TRUE(PointsEqual(&b, &c.wantB));
    }
}

TEST(PointHelpers, SetOffsetAndCompare)
{
    POINT p = MakePoint(0, 0);
    SetPoint(&p, 4, -6);
    OffsetPoint(&p, -10, 2);
    const POINT want = MakePoint(-6, -4);
    EXPECT_TRUE(PointsEqual(&p, &want));
    const POINT other = MakePoint(-6, -5);
    EXPECT_FALSE(PointsEqual(&p, &other));
}

TEST(PointHelpers, DividePointTruncatesTowardsZero)
{
    POINT p = MakePoint(-7, 7);
    // -7 / 2 gives -3, not -4: the division truncates toward zero.
    DividePoint(&p, 2);
    EXPECT_EQ(-3, p.x);
    EXPECT_EQ(3, p.y);

    p = MakePoint(9, -9);
    // The x and y divisors differ here: 9 / 3 = 3, and -9 / -2 = 4.5, which truncates to 4.
    DividePoint(&p, 3, -2);
    EXPECT_EQ(3, p.x);
    EXPECT_EQ(4, p.y);
}

TEST(PointHelpers, DividePointByZeroChangesNothing)
{
    POINT p = MakePoint(12, -8);
    DividePoint(&p, 0);
    EXPECT_EQ(12, p.x);
    EXPECT_EQ(-8, p.y);
    DividePoint(&p, 0, 2);
    // A zero in either divisor leaves both coordinates unchanged, not just the one it would
    // divide.
    DividePoint(&p, 2, 0);
    EXPECT_EQ(12, p.x);
    EXPECT_EQ(-8, p.y);
}

// --- Rectangles ---------------------------------------------------------------------------------

TEST(RectHelpers, NormalizeRectOrdersSides)
{
    RECT r = MakeRect(10, 20, 0, 5);
    // Returns true because sides were swapped; the second call finds nothing reversed and returns
    // false.
    EXPECT_TRUE(NormalizeRect(&r));
    ExpectRect(r, 0, 5, 10, 20);
    EXPECT_FALSE(NormalizeRect(&r));
    ExpectRect(r, 0, 5, 10, 20);

    r = MakeRect(0, 20, 10, 5); // only top and bottom reversed
    EXPECT_TRUE(NormalizeRect(&r));
    ExpectRect(r, 0, 5, 10, 20);
}

TEST(RectHelpers, WidthAndHeightKeepTheSignOfAReversedRect)
{
    const RECT r = MakeRect(10, 20, 4, 25);
    // Width is right minus left, 4 - 10 = -6, kept negative; a null rectangle gives 0.
    EXPECT_EQ(-6, RectWidth(&r));
    EXPECT_EQ(5, RectHeight(&r));
    EXPECT_EQ(0, RectWidth(nullptr));
    EXPECT_EQ(0, RectHeight(nullptr));
}

TEST(RectHelpers, BuildFromPointsAndSizes)
{
    RECT r = MakeRect(0, 0, 0, 0);
    const POINT a = MakePoint(8, 9);
    const POINT b = MakePoint(2, 3);
    EXPECT_EQ(&r, SetRectFromPoints(&r, &a, &b));
    ExpectRect(r, 8, 9, 2, 3); // left as given, not ordered

    // Reads as left, top, width and height: right = -2 + 10 = 8 and bottom = 3 + 4 = 7.
    SetRectFromSize(&r, -2, 3, 10, 4);
    ExpectRect(r, -2, 3, 8, 7);
    SetRectFromSize(&r, &a, 1, 2);
    ExpectRect(r, 8, 9, 9, 11);

    // Adds each amount to its side: 8 - 1 = 7, 9 - 2 = 7, 9 + 3 = 12 and 11 + 4 = 15; returns the
    // same rectangle pointer.
    EXPECT_EQ(&r, GrowRect(&r, -1, -2, 3, 4));
    ExpectRect(r, 7, 7, 12, 15);
}

TEST(RectHelpers, ScaleAndDivide)
{
    RECT r = MakeRect(1, -2, 3, 4);
    ScaleRect(&r, 3);
    ExpectRect(r, 3, -6, 9, 12);
    // Each side has its own factor: top -6 x 2 = -12, right 9 x -1 = -9 and bottom 12 x 0 = 0.
    ScaleRect(&r, 1, 2, -1, 0);
    ExpectRect(r, 3, -12, -9, 0);

    r = MakeRect(7, -7, 9, 20);
    DivideRect(&r, 2);
    ExpectRect(r, 3, -3, 4, 10);
    // Each side has its own divisor: 3 / 3 = 1, -3 / 1 = -3, 4 / 2 = 2 and 10 / -5 = -2.
    DivideRect(&r, 3, 1, 2, -5);
    ExpectRect(r, 1, -3, 2, -2);
}

TEST(RectHelpers, DivideRectWithAZeroFactorChangesNothing)
{
    RECT r = MakeRect(10, 20, 30, 40);
    // One zero among the four factors leaves the whole rectangle unchanged.
    DivideRect(&r, 2, 2, 0, 2);
    ExpectRect(r, 10, 20, 30, 40);
    DivideRect(&r, 0);
    ExpectRect(r, 10, 20, 30, 40);
}

TEST(GeometryHelpers, ResultsBeyondIntSaturate)
{
    POINT p = MakePoint(INT_MIN, INT_MAX - 1);
    DividePoint(&p, -1); // would trap on x86
    // INT_MIN / -1 saturates to INT_MAX, while (INT_MAX - 1) / -1 fits exactly as INT_MIN + 2.
    EXPECT_EQ(INT_MAX, p.x);
    EXPECT_EQ(INT_MIN + 2, p.y);

    p = MakePoint(INT_MAX - 1, INT_MIN + 1);
    OffsetPoint(&p, 5, -5);
    EXPECT_EQ(INT_MAX, p.x);
    EXPECT_EQ(INT_MIN, p.y);

    RECT r = MakeRect(INT_MIN, 0, INT_MAX, 0);
    // INT_MAX - INT_MIN does not fit in an int and saturates to INT_MAX.
    EXPECT_EQ(INT_MAX, RectWidth(&r));
    DivideRect(&r, -1);
    ExpectRect(r, INT_MAX, 0, -INT_MAX, 0);

    r = MakeRect(-70000, 1, 70000, 2);
    // -70000 x 70000 and 70000 x 70000 are about 4.9 billion, so they clamp to INT_MIN and
    // INT_MAX, while top and bottom fit.
    ScaleRect(&r, 70000);
    ExpectRect(r, INT_MIN, 70000, INT_MAX, 140000);

    SetRectFromSize(&r, INT_MAX - 1, 0, 10, 10);
    EXPECT_EQ(INT_MAX, r.right);
    GrowRect(&r, 0, 0, 0, INT_MAX);
    EXPECT_EQ(INT_MAX, r.bottom);
}

// Every helper ignores null pointers. Those returning a rectangle pointer return the rectangle
// they were given, or null. PointsEqual and NormalizePoints return false, even when both points
// are null.
TEST(GeometryHelpers, NullPointersChangeNothing)
{
    POINT p = MakePoint(1, 2);
    RECT r = MakeRect(1, 2, 3, 4);

    EXPECT_FALSE(NormalizePoints(nullptr, &p));
    EXPECT_FALSE(NormalizePoints(&p, nullptr));
    SetPoint(nullptr, 1, 1);
    OffsetPoint(nullptr, 1, 1);
    DividePoint(nullptr, 2);
    DividePoint(nullptr, 2, 2);
    EXPECT_FALSE(PointsEqual(nullptr, nullptr));
    EXPECT_FALSE(PointsEqual(&p, nullptr));

    EXPECT_FALSE(NormalizeRect(nullptr));
    EXPECT_EQ(nullptr, SetRectFromPoints(nullptr, &p, &p));
    // A null point leaves the rectangle unchanged but still returns it.
    EXPECT_EQ(&r, SetRectFromPoints(&r, nullptr, &p));
    SetRectFromSize(nullptr, 1, 1, 1, 1);
    // The cast picks the overload that takes a point.
    SetRectFromSize(&r, static_cast<const POINT*>(nullptr), 5, 5);
    SetRectFromSize(nullptr, &p, 5, 5);
    EXPECT_EQ(nullptr, GrowRect(nullptr, 1, 1, 1, 1));
    ScaleRect(nullptr, 2);
    ScaleRect(nullptr, 2, 2, 2, 2);
    DivideRect(nullptr, 2);
    DivideRect(nullptr, 2, 2, 2, 2);

    EXPECT_EQ(1, p.x);
    EXPECT_EQ(2, p.y);
    ExpectRect(r, 1, 2, 3, 4);
}

// --- Text ---------------------------------------------------------------------------------------

TEST(TextHelpers, TrimRightRemovesOnlyTrailingSpaces)
{
    // Only trailing spaces are removed; the tab before the last space stays.
    EXPECT_EQ("ab \t", TrimRight("ab \t "));
    EXPECT_EQ("", TrimRight("   "));
    EXPECT_EQ("  lead", TrimRight("  lead"));
    EXPECT_EQ("", TrimRight(""));
    EXPECT_EQ("", TrimRight(nullptr));
}

TEST(TextHelpers, EmptinessAndEquality)
{
    EXPECT_TRUE(IsEmptyString(""));
    EXPECT_FALSE(IsEmptyString(" "));
    // A null string does not count as empty.
    EXPECT_FALSE(IsEmptyString(nullptr));

    EXPECT_TRUE(StringsEqual("abc", "abc"));
    EXPECT_FALSE(StringsEqual("abc", "ABC"));
    EXPECT_FALSE(StringsEqual("abc", "abcd"));
    EXPECT_FALSE(StringsEqual(nullptr, "abc"));
    // Comparison is case-sensitive and false whenever either side is null, including when both
    // are.
    EXPECT_FALSE(StringsEqual(static_cast<const char*>(nullptr), nullptr));

    const std::string withNul("a\0b", 3);
    // The std::string overload compares embedded NUL bytes and lengths.
    EXPECT_TRUE(StringsEqual(withNul, std::string("a\0b", 3)));
    EXPECT_FALSE(StringsEqual(withNul, std::string("a\0c", 3)));
    EXPECT_FALSE(StringsEqual(withNul, std::string("a")));
}

TEST(TextHelpers, CaseChangesOnlyAsciiLetters)
{
    const char text[] = "aZ09_-\xE9\xC9\xFF";
    // Only ASCII letters change case; bytes above 0x7F pass through unchanged.
    EXPECT_EQ("AZ09_-\xE9\xC9\xFF", ToUpperString(text));
    EXPECT_EQ("az09_-\xE9\xC9\xFF", ToLowerString(text));
    EXPECT_EQ("", ToUpperString(nullptr));
    EXPECT_EQ("", ToLowerString(nullptr));
}

TEST(TextHelpers, HexDigits)
{
    struct Case {
        char c;
        int value;
    };
    // The rejected characters include the neighbours of each accepted range ('/', ':', '@', '`',
    // 'g', 'G'), NUL and a byte with the high bit set; IsHexDigit must agree with HexDigitValue in
    // every case.
    const Case cases[] = {{'0', 0}, {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                          {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1},
                          {' ', -1}, {'\0', -1}, {'\xE0', -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, HexDigitValue(c.c)) << static_cast<int>(c.c);
        EXPECT_EQ(c.value >= 0, IsHexDigit(c.c)) << static_cast<int>(c.c);
    }
}

TEST(TextHelpers, DecimalText)
{
    EXPECT_EQ("0", IntToString(0));
    EXPECT_EQ("-42", IntToString(-42));
    EXPECT_EQ("-2147483648", IntToString(INT_MIN));

    struct Case {
        const char* text;
        int value;
    };
    // StringToInt skips leading whitespace, takes one optional sign and stops at the first
    // non-digit. It returns 0 when there are no digits, so "0x1f" stops at the x. Values beyond
    // int saturate.
    const Case cases[] = {
        {"123", 123},        {"  -12ab", -12},    {"+5", 5},
        {"\t7", 7},          {"abc", 0},          {"", 0},
        {"-", 0},            {"0x1f", 0},         {"12 34", 12},
        {"2147483647", INT_MAX}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, StringToInt(c.text)) << '"' << c.text << '"';
}

TEST(TextHelpers, FormatHexPadsByRange)
{
    struct Case {
        int value;
        bool upper;
        const char* text;
    };
    // Output is padded to two digits up to 255 and four up to 65535; above that there is no
    // padding (70000 is 11170). A negative value prints as its 32-bit pattern in eight digits.
    const Case cases[] = {
        {0, false, "00"},       {10, false, "0a"},         {255, false, "ff"},
        {256, true, "0100"},    {300, false, "012c"},      {65535, true, "FFFF"},
        {65536, false, "10000"}, {70000, false, "11170"},   {-1, false, "ffffffff"},
        {INT_MIN, true, "80000000"}, {0xABCDEF, true, "ABCDEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatHex(c.value, c.upper)) << c.value;
}

TEST(TextHelpers, ParseHex)
{
    struct Case {
        const char* text;
        int value;
    };
    // Any character that is not a hex digit, including a sign, a leading space or a 0x prefix,
    // makes the whole result 0; no digits also gives 0.
    const Case cases[] = {
        {"FF", 255},        {"ff", 255},  {"0100", 256}, {"7fffffff", INT_MAX}, {"ffffffff", -1},
        {"123456789", 0x23456789}, // only the last eight digits count
        {"1G", 0},          {"", 0},      {"0x1f", 0},   {"-1", 0},             {" 1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseHex(c.text)) << '"' << c.text << '"';

    // The odd values are formatted in upper case and the even ones in lower case, so parsing must
    // accept both.
    for (int v : {0, 9, 255, 256, 4660, 65536, -1, INT_MIN})
        EXPECT_EQ(v, ParseHex(FormatHex(v, v & 1))) << v;
}

TEST(TextHelpers, PathParts)
{
    struct Case {
        const char* path;
        bool upper;
        const char* extension;
        const char* name;
    };
    // Surrounding spaces are ignored. The extension is everything after the last dot, even across
    // a backslash. The name is everything after the last backslash and is empty when there is
    // none. The flag turns both parts to upper case.
    const Case cases[] = {
        {"C:\\a\\b.ico", false, "ico", "b.ico"},
        {"C:\\a\\b.ico", true, "ICO", "B.ICO"},
        {"name.", false, "", ""},
        {"  C:\\x.y\\file  ", false, "y\\file", "file"}, // a dot in a folder name counts
        {"file.ico", false, "ico", ""},                  // no backslash: no name
        {"C:\\dir\\", false, "", ""},
        {"C:\\a.b\\c.tar.gz ", true, "GZ", "C.TAR.GZ"},
        {"   ", false, "", ""},
        {"", false, "", ""},
        {nullptr, true, "", ""},
    };
    for (const Case& c : cases) {
        const char* shown = c.path ? c.path : "(null)";
        EXPECT_EQ(c.extension, GetFileExtension(c.path, c.upper)) << shown;
        EXPECT_EQ(c.name, GetFileNameFromPath(c.path, c.upper)) << shown;
    }
}

TEST(TextHelpers, DateAndTimeAreFilled)
{
    // Starting from stale values shows that the call writes both strings.
    std::string date = "stale", time = "stale";
    GetDateTimeStrings(date, time);
    EXPECT_FALSE(date.empty());
    EXPECT_NE("stale", date);
    EXPECT_FALSE(time.empty());
    EXPECT_NE(std::string::npos, time.find_first_of("0123456789")) << time;
}

// --- Header and footer codes --------------------------------------------------------------------

TEST(HeaderFooter, ExpandsCodes)
{
    struct Case {
        const char* format;
        const char* text;
        int alignment; // preset 1 (centre)
    };
    // &p, &f, &d and &t insert the page, file, date and time in either case. && gives a literal &,
    // an unknown code keeps its letter, and a lone trailing & is dropped. &l, &c and &r insert
    // nothing but set the alignment, and the last one wins.
    const Case cases[] = {
        {"Page &p of &f", "Page 3 of a.ico", DT_CENTER},
        {"&&p", "&p", DT_CENTER},
        {"&P &F &D &T", "3 a.ico Monday 10:30", DT_CENTER},
        {"&d, &t", "Monday, 10:30", DT_CENTER},
        {"&q", "q", DT_CENTER},
        {"&&&", "&", DT_CENTER},
        {"50%&", "50%", DT_CENTER},
        {"&", "", DT_CENTER},
        {"", "", DT_CENTER},
        {"&l&f&r", "a.ico", DT_RIGHT},
        {"&L", "", DT_LEFT},
        {"x&Cy", "xy", DT_CENTER},
        {"&r&l", "", DT_LEFT},
        {"%d &s", "%d s", DT_CENTER}, // the format is never handed to printf
    };
    for (const Case& c : cases) {
        int alignment = DT_CENTER;
        EXPECT_EQ(c.text, ExpandHeaderFooter(c.format, "a.ico", 3, "Monday", "10:30", &alignment))
            << '"' << c.format << '"';
        EXPECT_EQ(c.alignment, alignment) << '"' << c.format << '"';
    }
}

TEST(HeaderFooter, PageNumberAndNullArguments)
{
    // Null file, date and time expand to empty text, the page number may be negative, and a null
    // alignment pointer is accepted.
    EXPECT_EQ("p-2", ExpandHeaderFooter("p&p", nullptr, -2, nullptr, nullptr, nullptr));
    EXPECT_EQ("[][][]", ExpandHeaderFooter("[&f][&d][&t]&r", nullptr, 1, nullptr, nullptr, nullptr));
    int alignment = DT_CENTER;
    // A null format gives empty text and leaves the alignment untouched.
    EXPECT_EQ("", ExpandHeaderFooter(nullptr, "a", 1, "d", "t", &alignment));
    EXPECT_EQ(DT_CENTER, alignment);
}

} // namespace
