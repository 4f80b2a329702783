// Small chores shared across the editor: point and rectangle arithmetic on POINT and RECT, text
// functions on std::string, the current date and time as text, and the page header and footer codes.
// Every pointer argument may be null; the function then changes nothing and returns false, 0 or an
// empty text. Results that do not fit an int saturate instead of overflowing.
#pragma once

#include "image/WinApi.h"

#include <string>

// Points.
bool NormalizePoints(POINT* a, POINT* b);
void SetPoint(POINT* point, int x, int y);
void OffsetPoint(POINT* point, int dx, int dy);
bool PointsEqual(const POINT* a, const POINT* b);
void DividePoint(POINT* point, int f);
void DividePoint(POINT* point, int fx, int fy);

// Rectangles: right and bottom are exclusive.
bool NormalizeRect(RECT* rect);
RECT* SetRectFromPoints(RECT* rect, const POINT* a, const POINT* b);
void SetRectFromSize(RECT* rect, int x, int y, int cx, int cy);
void SetRectFromSize(RECT* rect, const POINT* origin, int cx, int cy);
RECT* GrowRect(RECT* rect, int dl, int dt, int dr, int db);
int RectWidth(const RECT* rect);
int RectHeight(const RECT* rect);
void ScaleRect(RECT* rect, int f);
void ScaleRect(RECT* rect, int fl, int ft, int fr, int fb);
void DivideRect(RECT* rect, int f);
void DivideRect(RECT* rect, int fl, int ft, int fr, int fb);

// Text.
std::string TrimRight(const char* text);
bool IsEmptyString(const char* text);
std::string ToUpperString(const char* text);
std::string ToLowerString(const char* text);
bool StringsEqual(const char* a, const char* b);
bool StringsEqual(const std::string& a, const std::string& b);
bool IsHexDigit(char c);
int HexDigitValue(char c);
std::string IntToString(int value);
int StringToInt(const std::string& text);
std::string FormatHex(int value, bool upper);
int ParseHex(const std::string& text);

// The text after the last "." (or "\") of the right-trimmed path; empty when there is none.
std::string GetFileExtension(const char* path, bool upper = false);
std::string GetFileNameFromPath(const char* path, bool upper = false);

// The current local date (long format) and time of the user's locale, taken at one instant.
void GetDateTimeStrings(std::string& date, std::string& time);

// Expands the page header and footer codes: "&&" "&f" "&p" "&d" "&t" insert text; "&l" "&c" "&r"
// set *alignment to DT_LEFT, DT_CENTER or DT_RIGHT (untouched otherwise); "&" before any other
// character is dropped, as is a final "&".
std::string ExpandHeaderFooter(const char* format, const char* fileName, int page, const char* date,
                               const char* time, int* alignment);
