// The resource module of the drawing-description tests: a copy of the test program with bitmap resources
// of a small pattern, and what paints and checks that pattern.
#pragma once

#include "image/DibLayout.h"
#include "image/GdiHolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pattern_module {

constexpr int kSide = 8;

// Colour of the test pattern at (x, y) counted from the top: red and green step with x and y.
inline uint32_t PatternPixel(int x, int y) {
    return (static_cast<uint32_t>(x * 32) << 16) | (static_cast<uint32_t>(y * 32) << 8) | 0x80u;
}

// An 8 x 8, 24-bit bottom-up packed DIB of the test pattern: 40-byte header, no colour table, 8 rows of
// 24 bytes.
inline std::vector<BYTE> MakePatternDib() {
    const BITMAPINFOHEADER header = PlainDibHeader(kSide, kSide, 24); // bottom-up
    std::vector<BYTE> dib(sizeof(header) + kSide * kSide * 3);
    std::memcpy(dib.data(), &header, sizeof(header));
    for (int row = 0; row < kSide; ++row) {
        BYTE* bits = dib.data() + sizeof(header) + row * kSide * 3;
        const int y = kSide - 1 - row;
        for (int x = 0; x < kSide; ++x) {
            const uint32_t pixel = PatternPixel(x, y);
            bits[3 * x] = static_cast<BYTE>(pixel);           // blue
            bits[3 * x + 1] = static_cast<BYTE>(pixel >> 8);  // green
            bits[3 * x + 2] = static_cast<BYTE>(pixel >> 16); // red
        }
    }
    return dib;
}

// Paints an 8 x 8 top-down 32-bit DIB section with the brush; pixels as 0x00RRGGBB.
inline std::vector<uint32_t> PaintWith(HBRUSH brush) {
    std::vector<uint32_t> pixels;
    BITMAPINFO info{};
    info.bmiHeader = PlainDibHeader(kSide, -kSide, 32);
    void* bits = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const MemoryDc dc(nullptr);
    if (!bitmap || !bits || !dc)
        return pixels;
    {
        const SelectGuard select(dc.get(), bitmap.get());
        const RECT all = {0, 0, kSide, kSide};
        FillRect(dc.get(), &all, brush);
        GdiFlush();
    }
    const uint32_t* source = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < kSide * kSide; ++i)
        pixels.push_back(source[i] & 0x00FFFFFFu);
    return pixels;
}

inline std::vector<uint32_t> ExpectedPattern() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            pixels.push_back(PatternPixel(x, y));
    }
    return pixels;
}

inline DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// Wine answers GetGuiResources with a stub that always returns 0.
inline bool GdiObjectCountWorks() {
    const DWORD before = GdiObjectCount();
    HBITMAP probe = CreateBitmap(1, 1, 1, 1, nullptr);
    const DWORD during = GdiObjectCount();
    DeleteObject(probe);
    return probe && during > before;
}

// Runs the exercise once, so the platform makes whatever it caches on first use, then eight times more,
// after which the process holds as many GDI objects as before them.
template <class Exercise> void ExpectGdiObjectsBalance(Exercise exercise) {
    exercise();
    const DWORD before = GdiObjectCount();
    for (int round = 0; round < 8; ++round)
        exercise();
    EXPECT_EQ(before, GdiObjectCount());
}

// A copy of this test program with the bitmap resources the tests look up:
//   RT_BITMAP 135 and 159   the test pattern (a shared-brush id and a shared-bitmap id)
//   RT_BITMAP 238           the test pattern without its last row: the header promises more than is there
//   RT_RCDATA "CHECKER"     the test pattern under a name and another type
// Every other id of the application's cache is missing. m_module maps it during each test.
class PatternModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_modulePath() = BuildModule(); }

    static void TearDownTestSuite() {
        if (!s_modulePath().empty())
            DeleteFileA(s_modulePath().c_str());
    }

    void SetUp() override {
        ASSERT_FALSE(s_modulePath().empty()) << "could not write the resource module";
        m_module = LoadModule();
        ASSERT_NE(nullptr, m_module);
    }

    void TearDown() override {
        if (m_module)
            FreeLibrary(m_module);
    }

    // Each call maps the file anew, so a test can unload its own mapping.
    static HMODULE LoadModule() {
        return LoadLibraryExA(s_modulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }

    HMODULE m_module = nullptr;

private:
    static std::string& s_modulePath() {
        static std::string path;
        return path;
    }

    static bool AddResource(HANDLE update, LPCSTR type, LPCSTR name, std::vector<BYTE> data) {
        return UpdateResourceA(update, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data.data(),
                               static_cast<DWORD>(data.size())) != FALSE;
    }

    static std::string BuildModule() {
        char program[MAX_PATH] = {};
        char folder[MAX_PATH] = {};
        if (!GetModuleFileNameA(nullptr, program, MAX_PATH) || !GetTempPathA(MAX_PATH, folder))
            return std::string();
        const std::string path =
            std::string(folder) + "lum_pattern_module_" + std::to_string(GetCurrentProcessId()) + ".dll";
        if (!CopyFileA(program, path.c_str(), FALSE))
            return std::string();
        HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
        if (!update) {
            DeleteFileA(path.c_str());
            return std::string();
        }
        const std::vector<BYTE> pattern = MakePatternDib();
        std::vector<BYTE> truncated = pattern;
        truncated.resize(truncated.size() - kSide * 3);
        const bool added = AddResource(update, RT_BITMAP, MAKEINTRESOURCEA(135), pattern) &&
                           AddResource(update, RT_BITMAP, MAKEINTRESOURCEA(159), pattern) &&
                           AddResource(update, RT_BITMAP, MAKEINTRESOURCEA(238), truncated) &&
                           AddResource(update, RT_RCDATA, "CHECKER", pattern);
        if (!EndUpdateResourceA(update, added ? FALSE : TRUE) || !added) {
            DeleteFileA(path.c_str());
            return std::string();
        }
        return path;
    }
};

} // namespace pattern_module
