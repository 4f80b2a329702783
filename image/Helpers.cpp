/*
 * Small helpers for points, rectangles and text used across the image code. Coordinate arithmetic
 * widens to 64 bits and saturates at int's limits. Null pointers make most calls do nothing or
 * return false, zero or an empty string. The text helpers cover trimming, case, hex and decimal
 * conversion, path tails, the local date and time, and header and footer codes.
 */
#include "image/Helpers.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Coordinates come from the mouse, files and zoom factors; a result beyond int is clamped rather
// than left to signed overflow.
int Saturate(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int Add(int a, int b)
{
    // Widened before adding, so INT_MAX + 1 clamps to INT_MAX instead of wrapping.
    return Saturate(static_cast<int64_t>(a) + b);
}

int Multiply(int a, int b)
{
    return Saturate(static_cast<int64_t>(a) * b);
}

// Truncates towards zero; INT_MIN / -1 would trap on x86. The divisor is never 0 here.
int Divide(int value, int divisor)
{
    // Dividing in 64 bits makes INT_MIN / -1 yield 2147483648, which Saturate clamps to INT_MAX.
    return Saturate(static_cast<int64_t>(value) / divisor);
}

std::string UpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string LowerCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text after the last `separator` of the right-trimmed path.
std::string TextAfterLast(const char* path, char separator, bool upper)
{
    const std::string trimmed = TrimRight(path);
    const size_t pos = trimmed.rfind(separator);
    // A path without the separator has no tail, so "archive" gives an empty extension.
    if (pos == std::string::npos)
        return std::string();
    // Trailing spaces are removed before the search, so "photo.bmp  " yields "bmp", or "BMP" when
    // upper is set.
    std::string tail = trimmed.substr(pos + 1);
    return upper ? UpperCased(std::move(tail)) : tail;
}

} // namespace

// --- Points -------------------------------------------------------------------------------------

bool NormalizePoints(POINT* a, POINT* b)
{
    if (!a || !b)
        return false;
    bool swapped = false;
    // Each axis is ordered on its own; the result tells whether either axis was swapped.
    if (b->x < a->x) {
        std::swap(a->x, b->x);
        swapped = true;
    }
    if (b->y < a->y) {
        std::swap(a->y, b->y);
        swapped = true;
    }
    return swapped;
}

void SetPoint(POINT* point, int x, int y)
{
    if (!point)
        return;
    point->x = x;
    point->y = y;
}

void OffsetPoint(POINT* point, int dx, int dy)
{
    if (!point)
        return;
    point->x = Add(point->x, dx);
    point->y = Add(point->y, dy);
}

bool PointsEqual(const POINT* a, const POINT* b)
{
    return a && b && a->x == b->x && a->y == b->y;
}

void DividePoint(POINT* point, int f)
{
    DividePoint(point, f, f);
}

void DividePoint(POINT* point, int fx, int fy)
{
    // A zero divisor on either axis leaves both coordinates unchanged.
    if (!point || fx == 0 || fy == 0)
        return;
    point->x = Divide(point->x, fx);
    point->y = Divide(point->y, fy);
}

// --- Rectangles ---------------------------------------------------------------------------------

bool NormalizeRect(RECT* rect)
{
    if (!rect)
        return false;
    bool swapped = false;
    if (rect->right < rect->left) {
        std::swap(rect->left, rect->right);
        swapped = true;
    }
    if (rect->bottom < rect->top) {
        std::swap(rect->top, rect->bottom);
        swapped = true;
    }
    return swapped;
}

// The points are copied as given, without ordering. A null argument leaves the rectangle
// untouched, and the pointer is still returned.
RECT* SetRectFromPoints(RECT* rect, const POINT* a, const POINT* b)
{
    if (rect && a && b) {
        rect->left = a->x;
        rect->top = a->y;
        rect->right = b->x;
        rect->bottom = b->y;
    }
    return rect;
}

void SetRectFromSize(RECT* rect, int x, int y, int cx, int cy)
{
    if (!rect)
        return;
    rect->left = x;
    rect->top = y;
    // Right and bottom saturate, so a very large size cannot wrap past INT_MAX.
    rect->right = Add(x, cx);
    rect->bottom = Add(y, cy);
}

void SetRectFromSize(RECT* rect, const POINT* origin, int cx, int cy)
{
    if (!origin)
        return;
    SetRectFromSize(rect, origin->x, origin->y, cx, cy);
}

RECT* GrowRect(RECT* rect, int dl, int dt, int dr, int db)
{
    if (rect) {
        rect->left = Add(rect->left, dl);
        rect->top = Add(rect->top, dt);
        rect->right = Add(rect->right, dr);
        rect->bottom = Add(rect->bottom, db);
    }
    return rect;
}

int RectWidth(const RECT* rect)
{
    // The difference is taken in 64 bits; a null rectangle has width 0.
    return rect ? Saturate(static_cast<int64_t>(rect->right) - rect->left) : 0;
}

int RectHeight(const RECT* rect)
{
    return rect ? Saturate(static_cast<int64_t>(rect->bottom) - rect->top) : 0;
}

void ScaleRect(RECT* rect, int f)
{
    ScaleRect(rect, f, f, f, f);
}

void ScaleRect(RECT* rect, int fl, int ft, int fr, int fb)
{
    if (!rect)
        return;
    rect->left = Multiply(rect->left, fl);
    rect->top = Multiply(rect->top, ft);
    rect->right = Multiply(rect->right, fr);
    rect->bottom = Multiply(rect->bottom, fb);
}

void DivideRect(RECT* rect, int f)
{
    DivideRect(rect, f, f, f, f);
}

void DivideRect(RECT* rect, int fl, int ft, int fr, int fb)
{
    // A zero in any of the four divisors leaves the whole rectangle unchanged.
    if (!rect || fl == 0 || ft == 0 || fr == 0 || fb == 0)
        return;
    rect->left = Divide(rect->left, fl);
    rect->top = Divide(rect->top, ft);
    rect->right = Divide(rect->right, fr);
    rect->bottom = Divide(rect->bottom, fb);
}

// --- Text ---------------------------------------------------------------------------------------

std::string TrimRight(const char* text)
{
    if (!text)
        return std::string();
    size_t length = std::strlen(text);
    // Only spaces are trimmed; tabs and other whitespace stay.
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return std::string(text, length);
}

bool IsEmptyString(const char* text)
{
    // A null pointer does not count as an empty string and returns false.
    return text && *text == '\0';
}

std::string ToUpperString(const char* text)
{
    return text ? UpperCased(text) : std::string();
}

std::string ToLowerString(const char* text)
{
    return text ? LowerCased(text) : std::string();
}

bool StringsEqual(const char* a, const char* b)
{
    // Two null pointers do not compare equal.
    return a && b && std::strcmp(a, b) == 0;
}

bool StringsEqual(const std::string& a, const std::string& b)
{
    return a == b;
}

bool IsHexDigit(char c)
{
    return HexDigitValue(c) >= 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string IntToString(int value)
{
    // 16 bytes hold the longest int, "-2147483648", with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int StringToInt(const std::string& text)
{
    // atoi's reading (blanks, sign, digits up to the first other character), but an out-of-range
    // number clamps instead of being undefined.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // strtol already clamps to long's range; Saturate narrows further where long is wider than
    // int.
    return Saturate(value);
}

std::string FormatHex(int value, bool upper)
{
    const char* format = "%.x";
    // Values 0 to 0xFF get two digits and 0x100 to 0xFFFF get four; others have no padding, and
    // negatives print as their 32-bit unsigned form. So 10 gives "0a", 0x123 gives "0123" and -1
    // gives "ffffffff".
    if (value >= 0 && value <= 0xFF)
        format = "%.2x";
    else if (value >= 0x100 && value <= 0xFFFF)
        format = "%.4x";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned int>(value));
    return upper ? UpperCased(buffer) : std::string(buffer);
}

int ParseHex(const std::string& text)
{
    // Unsigned so that digits beyond the eighth wrap away instead of overflowing.
    uint32_t sum = 0;
    uint32_t weight = 1;
    // Digits are read from the right; any non-hex character makes the whole result 0, as does
    // empty text. After eight digits the weight wraps to 0, so only the last eight count:
    // "1FFFFFFFF" reads as 0xFFFFFFFF.
    for (size_t i = text.size(); i-- > 0;) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return 0;
        sum += static_cast<uint32_t>(digit) * weight;
        weight *= 16;
    }
    return static_cast<int>(sum);
}

std::string GetFileExtension(const char* path, bool upper)
{
    return TextAfterLast(path, '.', upper);
}

std::string GetFileNameFromPath(const char* path, bool upper)
{
    // Only backslashes separate path parts, so a bare name with none gives an empty string.
    return TextAfterLast(path, '\\', upper);
}

void GetDateTimeStrings(std::string& date, std::string& time)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LCID locale = GetUserDefaultLCID();

    char buffer[256];
    // Each string is cleared first and stays empty when its formatting fails.
    date.clear();
    // Uses the user's default locale, with its long date form and its default time form.
    if (GetDateFormatA(locale, DATE_LONGDATE, &now, nullptr, buffer, sizeof buffer) > 0)
        date = buffer;
    time.clear();
    if (GetTimeFormatA(locale, 0, &now, nullptr, buffer, sizeof buffer) > 0)
        time = buffer;
}

std::string ExpandHeaderFooter(const char* format, const char* fileName, int page, const char* date,
                               const char* time, int* alignment)
{
    std::string result;
    if (!format)
        return result;

    const auto setAlignment = [alignment](int value) {
        if (alignment)
            *alignment = value;
    };
    const auto append = [&result](const char* text) {
        if (text)
            result += text;
    };

    for (size_t i = 0; format[i] != '\0';) {
        if (format[i] != '&') {
            result += format[i++];
            continue;
        }
        // Codes are read case-insensitively, so "&F" and "&f" both insert the file name.
        const char code = format[i + 1];
        // A lone "&" at the end of the format is dropped.
        if (code == '\0')
            break;
        switch (std::tolower(static_cast<unsigned char>(code))) {
        case '&': result += '&'; break;
        case 'f': append(fileName); break;
        case 'p': result += IntToString(page); break;
        case 'd': append(date); break;
        case 't': append(time); break;
        // Alignment codes add no text, and the last one in the format wins. Example: "Page &p&r"
        // with page 3 gives "Page 3" and DT_RIGHT.
        case 'l': setAlignment(DT_LEFT); break;
        case 'c': setAlignment(DT_CENTER); break;
        case 'r': setAlignment(DT_RIGHT); break;
        default:
            // An unknown code loses only its "&"; the character is read again as text.
            ++i;
            continue;
        }
        // Skips both the "&" and its code character.
        i += 2;
    }
    return result;
}
