/*
 * RunDisplayProperty draws a size, a working image, a screen colour and a starting state for the
 * display slot. It then applies one to six operations, each a lambda taken from the tables built
 * by DisplayOperations, FloodFillOperations, GradientOperations and DrawingOperations.
 * DisplayContext is the state those lambdas share: the random source, the working image, the slot
 * pointer passed to each call by address, and the DC used by drawing runs. After each step the
 * slot is compared with RebuiltDisplay. The DC is compared with the same pixels mapped through
 * `stored`. GdiTracker checks each trial for GDI objects left over.
 */
#pragma once

// A property check for the wrappers that keep a display copy in step with a working image: random images
// in both row orders, random slot states and random operations; after each operation the display copy
// must equal one rebuilt from scratch, and a DC shown the changes must hold the display copy.

#include "image/Argb.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/FloodFill.h"
#include "image/Gradients.h"
#include "image/Helpers.h"
#include "tests/image/GdiTracker.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using FormatPtr = std::unique_ptr<CImageFormat>;

inline RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

// What the display copy must hold: every working pixel flattened onto the screen colour.
inline Pixels RebuiltDisplay(const CImageFormat* image, COLORREF screen) {
    // Each working pixel is flattened onto the screen colour, so the result describes the pixel as
    // shown over that colour.
    Pixels out = Read32(image);
    for (uint32_t& p : out)
        FlattenPixelOnColor(&p, screen);
    return out;
}

// A memory DC of the screen's kind with a bitmap of the given size.
struct TestDcPair {
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    // Filled in by CreateMemoryDC with a DC compatible with the screen and its previously selected
    // object, which the destructor hands back to DeleteMemoryDC.
    TestDcPair(int w, int h) {
        HDC screen = GetDC(nullptr);
        CreateMemoryDC(&dc, &old, screen, w, h, nullptr, false, 0, 0);
        ReleaseDC(nullptr, screen);
    }
    ~TestDcPair() { DeleteMemoryDC(&dc, &old); }
    TestDcPair(const TestDcPair&) = delete;
    TestDcPair& operator=(const TestDcPair&) = delete;

    // The DC's pixels top row first, opaque.
    Pixels Read() const {
        SIZE size = {0, 0};
        // The size is taken from the bitmap currently selected, not from the constructor's
        // arguments. RotateImageAndShow receives the DC and its saved object by address, so the
        // bitmap read here may not be the one first made.
        GetBitmapSize(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), &size);
        Pixels pixels(static_cast<size_t>(size.cx) * size.cy);
        BITMAPINFO info = {};
        // A negative height asks for the rows top row first, matching Read32.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        GetDIBits(dc, static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), 0, static_cast<UINT>(size.cy),
                  pixels.data(), &info, DIB_RGB_COLORS);
        // The DC's bitmap holds no usable alpha, so alpha is set to 0xFF to compare with the
        // flattened display pixels.
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
        return pixels;
    }
};

struct DisplayContext {
    TestRandom& random;
    FormatPtr image;
    // The trial owns this slot as a raw pointer and deletes it at the end, whatever the operations
    // left in it.
    CImageFormat* slot = nullptr;
    TestDcPair* dc = nullptr; // set for the operations that draw
    COLORREF screen = 0;

    // Pixels from a few values, so that regions of equal pixels and key colours occur.
    uint32_t RandomPixel() {
        // With probability 8 in 10 the pixel is one of these six values, so that runs of equal
        // pixels and matches with the key colour happen often.
        static const uint32_t common[] = {0, 0x00FFFFFFu, 0xFF102030u, 0xFFFFFFFFu, 0x80FF0000u, 0x40336699u};
        return random.Below(10) < 8 ? common[random.Below(6)] : random.Next();
    }
    FormatPtr RandomImage(int w, int h) {
        Pixels p(static_cast<size_t>(w) * h);
        for (uint32_t& v : p)
            v = RandomPixel();
        // The last argument picks either row order at random, so both are exercised.
        return Make32(w, h, p, random.Below(2) == 1);
    }
    // Each side is 1 to 8 pixels.
    FormatPtr RandomSource() { return RandomImage(1 + random.Below(8), 1 + random.Below(8)); }
    // Of the image's size, sometimes another size (then unused), sometimes none.
    FormatPtr RandomDoneMap() {
        // Each kind has a 1 in 4 chance: 0 gives no map, 1 gives a map one column too wide, 2 and
        // 3 give the image's size. Two in three of the map's pixels are white.
        const int kind = random.Below(4);
        if (kind == 0)
            return nullptr;
        const int w = image->m_width + (kind == 1 ? 1 : 0);
        Pixels p(static_cast<size_t>(w) * image->m_height);
        for (uint32_t& v : p)
            v = random.Below(3) ? 0x00FFFFFFu : 0u;
        return Make32(w, image->m_height, p, random.Below(2) == 1);
    }
    // Rectangles reaching out of the image and given from any corner.
    RECT RandomRect() {
        // Each coordinate runs from -2 to size + 1, for example -2 to 6 for a width of 5. Left may
        // exceed right, so rectangles arrive from any corner.
        const int w = image->m_width, h = image->m_height;
        return MakeRect(random.Below(w + 4) - 2, random.Below(h + 4) - 2, random.Below(w + 4) - 2,
                        random.Below(h + 4) - 2);
    }
    // The value runs from -1 to the width, so one column outside the image on each side is
    // included.
    int RandomX() { return random.Below(image->m_width + 2) - 1; }
    int RandomY() { return random.Below(image->m_height + 2) - 1; }
};

struct DisplayOperation {
    // Printed in failure messages as the sequence of operations that led to the failure.
    const char* name;
    bool draws; // needs the DC
    std::function<void(DisplayContext&)> run;
};

inline std::vector<DisplayOperation> DisplayOperations() {
    using C = DisplayContext;
    // The angles include negative ones and 45, which is not a quarter turn.
    const int angles[] = {90, 180, 270, -90, -180, -270, 45};
    return {
        {"BlendImageRectWithDisplay", false,
         [](C& c) {
             FormatPtr s = c.RandomSource(), done = c.RandomDoneMap();
             const RECT r = c.RandomRect();
             // The source offsets run from -2 to 2, so sources sometimes start outside the
             // rectangle.
             BlendImageRectWithDisplay(&c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2,
                                       c.random.Below(5) - 2, done.get(), c.screen);
         }},
        {"BlendImageRectKeyedWithDisplay", false,
         [](C& c) {
             FormatPtr s = c.RandomSource(), done = c.RandomDoneMap();
             const RECT r = c.RandomRect();
             BlendImageRectKeyedWithDisplay(&c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2,
                                            c.random.Below(5) - 2, done.get(), c.screen, c.RandomPixel());
         }},
        {"BlendImageKeyedWithDisplay", false,
         [](C& c) {
             FormatPtr s = c.RandomSource(), done = c.RandomDoneMap();
             BlendImageKeyedWithDisplay(&c.slot, c.image.get(), s.get(), done.get(), c.screen, c.RandomPixel());
         }},
        {"PasteRect", false,
         [](C& c) {
             FormatPtr s = c.RandomSource();
             const RECT r = c.RandomRect();
             PasteRect(&c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2, c.random.Below(5) - 2, c.screen);
         }},
        {"PaintPixelWithDisplay", false,
         [](C& c) {
             FormatPtr done = c.RandomDoneMap();
             PaintPixelWithDisplay(&c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.RandomPixel(), done.get(),
                                   c.screen);
         }},
        {"ErasePixelWithDisplay", false,
         [](C& c) { ErasePixelWithDisplay(&c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.screen); }},
        {"MirrorImageWithDisplay", false,
         [](C& c) { MirrorImageWithDisplay(&c.slot, c.image.get(), c.random.Below(2) == 1, c.screen); }},
        {"MirrorRectWithDisplay", false,
         [](C& c) {
             const RECT r = c.RandomRect();
             MirrorRectWithDisplay(&c.slot, c.image.get(), &r, c.random.Below(2) == 1, c.screen);
         }},
        {"RotateImageWithDisplay", false,
         [angles](C& c) { RotateImageWithDisplay(&c.slot, c.image.get(), angles[c.random.Below(7)], c.screen); }},
        {"InvertImageWithDisplay", false, [](C& c) { InvertImageWithDisplay(&c.slot, c.image.get(), c.screen); }},
        {"InvertRectWithDisplay", false,
         [](C& c) {
             const RECT r = c.RandomRect();
             InvertRectWithDisplay(&c.slot, c.image.get(), &r, c.screen);
         }},
        {"PasteRectAndShow", true,
         [](C& c) {
             FormatPtr s = c.RandomSource();
             const RECT r = c.RandomRect();
             PasteRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2,
                              c.random.Below(5) - 2, c.screen);
         }},
        {"BlendImageRectAndShow", true,
         [](C& c) {
             FormatPtr s = c.RandomSource(), done = c.RandomDoneMap();
             const RECT r = c.RandomRect();
             BlendImageRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2,
                                   c.random.Below(5) - 2, done.get(), c.screen);
         }},
        {"BlendKeyedRectAndShow", true,
         [](C& c) {
             FormatPtr s = c.RandomSource(), done = c.RandomDoneMap();
             const RECT r = c.RandomRect();
             BlendKeyedRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, s.get(), c.random.Below(5) - 2,
                                   c.random.Below(5) - 2, done.get(), c.screen, c.RandomPixel());
         }},
        {"SetPixelAndShow", true,
         [](C& c) {
             FormatPtr done = c.RandomDoneMap();
             SetPixelAndShow(c.dc->dc, &c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.RandomPixel(), done.get(),
                             c.screen);
         }},
        {"ErasePixelAndShow", true,
         [](C& c) { ErasePixelAndShow(c.dc->dc, &c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.screen); }},
        {"MirrorImageAndShow", true,
         [](C& c) { MirrorImageAndShow(c.dc->dc, &c.slot, c.image.get(), c.random.Below(2) == 1, c.screen); }},
        {"MirrorRectAndShow", true,
         [](C& c) {
             const RECT r = c.RandomRect();
             MirrorRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, c.random.Below(2) == 1, c.screen);
         }},
        {"InvertImageAndShow", true, [](C& c) { InvertImageAndShow(c.dc->dc, &c.slot, c.image.get(), c.screen); }},
        {"InvertRectAndShow", true,
         [](C& c) {
             const RECT r = c.RandomRect();
             InvertRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, c.screen);
         }},
        {"RotateImageAndShow", true,
         [angles](C& c) {
             // Unlike the other drawing operations, this one gets the DC and its saved object by
             // address, so the call can change the DC's bitmap.
             RotateImageAndShow(&c.dc->dc, &c.dc->old, &c.slot, c.image.get(), angles[c.random.Below(7)], c.screen);
         }},
    };
}

// The flood fills with display update; a few get a filled map of the wrong size.
inline std::vector<DisplayOperation> FloodFillOperations() {
    using C = DisplayContext;
    return {
        {"FloodFillOpaqueAndShow", true,
         [](C& c) {
             // One call in five gets a 1 x 1 filled map, which does not match the image's size.
             FormatPtr map(c.random.Below(5) ? CreateBlankLike(c.image.get()) : CreateImageFormat(1, 1, 32, false));
             FloodFillOpaqueAndShow(c.dc->dc, &c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.RandomPixel(),
                                    c.screen, map.get());
         }},
        {"FloodFillTransparentAndShow", true,
         [](C& c) {
             FormatPtr map(CreateBlankLike(c.image.get()));
             FloodFillTransparentAndShow(c.dc->dc, &c.slot, c.image.get(), c.RandomX(), c.RandomY(), c.screen,
                                         map.get(), c.random.Below(2) == 1);
         }},
    };
}

// The gradient fills of 32-bit images with display update.
inline std::vector<DisplayOperation> GradientOperations() {
    using C = DisplayContext;
    return {
        {"GradientFillRectAndShow", true,
         [](C& c) {
             const RECT r = c.RandomRect();
             GradientFillRectAndShow(c.dc->dc, &c.slot, c.image.get(), &r, c.random.Below(2) == 1, c.RandomPixel(),
                                     c.RandomPixel(), c.screen);
         }},
        {"GradientFillShapeAndShow", true,
         [](C& c) {
             const RECT r = c.RandomRect();
             GradientFillShapeAndShow(c.dc->dc, &c.slot, c.image.get(), static_cast<BYTE>(c.random.Below(2)), &r,
                                      c.random.Below(2) == 1, c.RandomPixel(), c.RandomPixel(), c.screen);
         }},
        {"GradientFillThroughMaskAndShow", true,
         [](C& c) {
             RECT r = c.RandomRect();
             // The rectangle is normalised because the mask's size comes from its width and
             // height. An empty rectangle can leave the mask null, and the fill is then called
             // with a null mask.
             NormalizeRect(&r);
             FormatPtr mask(CreateImageFormat(r.right - r.left, r.bottom - r.top, 32, false));
             if (mask)
                 for (int y = 0; y < mask->m_height; ++y)
                     for (int x = 0; x < mask->m_width; ++x)
                         *GetPixelPtr32(mask.get(), x, y) = c.random.Below(2) ? 0u : 0x00FFFFFFu;
             GradientFillThroughMaskAndShow(c.dc->dc, &c.slot, c.image.get(), mask.get(), &r, c.random.Below(2) == 1,
                                            c.RandomPixel(), c.RandomPixel(), c.screen);
         }},
    };
}

// The wrappers of the display copy that draw, with the fills and gradients that draw.
inline std::vector<DisplayOperation> DrawingOperations() {
    // Flood fills come first, then gradients, then the operations from DisplayOperations marked as
    // drawing. Every entry is therefore a drawing operation, and non-drawing trials find no
    // choices.
    std::vector<DisplayOperation> operations = FloodFillOperations();
    for (const DisplayOperation& op : GradientOperations())
        operations.push_back(op);
    for (const DisplayOperation& op : DisplayOperations())
        if (op.draws)
            operations.push_back(op);
    return operations;
}

// `stored` gives the value a DC of the screen's depth holds for an opaque display pixel (on a 32-bit
// screen the pixel itself).
inline void RunDisplayProperty(const std::vector<DisplayOperation>& operations, int trials,
                               const std::function<uint32_t(uint32_t)>& stored = nullptr) {
    // The seed is fixed so that a failing trial repeats exactly from run to run.
    TestRandom random(20261212);
    int failures = 0;
    // At most three failures are reported before the remaining trials are skipped.
    for (int trial = 0; trial < trials && failures < 3; ++trial) {
        const int w = 1 + random.Below(12), h = 1 + random.Below(12);
        // The image starts null and is filled on the next line, because RandomImage needs the
        // context's random source.
        DisplayContext c{random, nullptr};
        c.image = c.RandomImage(w, h);
        // The screen colour keeps 24 bits; its top byte is cleared.
        c.screen = random.Next() & 0xFFFFFF;
        const bool draws = random.Below(2) == 1;
        // The slot starts empty, of another size, or in step (stored either way up); drawing starts in step.
        const int state = draws ? 2 + random.Below(2) : random.Below(4);
        if (state == 1)
            c.slot = CreateImageFormat(w + 1, h, 32, false);
        else if (state >= 2)
            c.slot = Make32(w, h, RebuiltDisplay(c.image.get(), c.screen), state == 3).release();
        // The tracker starts before the DC is made, and the DC is destroyed at the end of the
        // inner block before Leaked is read. The DC's own objects are therefore not counted as
        // leaked.
        GdiTracker tracker;
        {
            std::unique_ptr<TestDcPair> dc(draws ? new TestDcPair(w, h) : nullptr);
            if (dc) {
                c.dc = dc.get();
                // The DC first shows the slot, so it starts out holding the display copy.
                ShowImageInDc(dc->dc, c.slot);
            }
            std::string done;
            const int steps = 1 + random.Below(6);
            for (int step = 0; step < steps; ++step) {
                std::vector<const DisplayOperation*> choices;
                for (const DisplayOperation& op : operations)
                    if (op.draws == draws)
                        choices.push_back(&op);
                // A list holding no operation of this trial's kind ends the trial without steps.
                if (choices.empty())
                    break;
                const DisplayOperation& op = *choices[random.Below(static_cast<int>(choices.size()))];
                done += std::string(op.name) + " ";
                op.run(c);
                // A slot of another size means the operation declined to rebuild it, so there is
                // nothing to compare yet.
                const bool matches = c.slot && c.slot->m_width == c.image->m_width &&
                                     c.slot->m_height == c.image->m_height;
                if (!matches)
                    continue; // untouched: the operation refused before making the slot match
                const Pixels want = RebuiltDisplay(c.image.get(), c.screen);
                if (Read32(c.slot) != want) {
                    ADD_FAILURE() << "trial " << trial << " after " << done << "(" << w << " x " << h << ")";
                    ++failures;
                    // Later steps would build on a known-bad slot, so the trial stops at its first
                    // mismatch.
                    break;
                }
                Pixels wantShown = want;
                // The expected DC pixels pass through `stored` to match the screen's depth; with
                // no function given, the pixel itself is expected, as on a 32-bit screen.
                if (stored)
                    for (uint32_t& p : wantShown)
                        p = stored(p);
                if (dc && dc->Read() != wantShown) {
                    ADD_FAILURE() << "trial " << trial << " DC differs after " << done;
                    ++failures;
                    break;
                }
            }
        }
        EXPECT_EQ("", tracker.Leaked()) << "trial " << trial;
        // The trial owns the slot, so it is freed here even after a failure.
        delete c.slot;
    }
}
