// test-screen: x24
#include "FormatPixels.h"

#include "../image/GdiTracker.h"
#include "image/Effects.h"
#include "image/ImageEffect.h"
#include "image/PixelOps.h"

#include <cmath>
#include <functional>

using namespace canvas;

namespace {

using Routine = std::function<bool(CImageFormat*, const RECT*)>;

// What the raster routines make of the request, applied to a copy.
bool Reference(CImageFormat* f, const RECT* r, const CImageEffect& e) {
    switch (e.m_type) {
    // Grayscale needs only the rectangle; the switch passes each other type exactly the fields its
    // routine reads. Brightness, contrast and opacity reach the default and return false, so the
    // tests give those their own reference lambdas.
    case kEffectGrayscale: return GrayscaleRect(f, r);
    case kEffectSmooth:
    case kEffectBlur:
    case kEffectSharpen:
        return ApplyConvolutionRect(f, r, e.Kernel(), e.m_columns, e.m_rows, e.m_divisor, e.m_bias);
    case kEffectEdges:
    case kEffectEmboss: return EdgeFilterRect(f, r, e.Kernel(), e.m_columns, e.m_rows, e.m_divisor, e.m_bias);
    case kEffectDropShadow: return DropShadowRect(f, r, e.m_shadowRadius, e.m_shadowOffsetX, e.m_shadowOffsetY);
    default: return false;
    }
}

// With the defaults, a request is a committed first-phase call with amount 0. The commit flag is
// stored as 1 or 0 rather than as a bool.
CImageEffect Request(int type, int amount = 0, int phase = kEffectFirst, bool commit = true) {
    CImageEffect e(type);
    e.m_amount = amount;
    e.m_phase = phase;
    e.m_commit = commit ? 1 : 0;
    return e;
}

// Only the width is compared, and the loops are bounded by `want`'s size. An ASSERT here returns
// from this helper alone at the first differing pixel, so the calling test carries on.
void ExpectSamePixels(const CImageFormat* want, const CImageFormat* got, const std::string& what) {
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(want->m_width, got->m_width) << what;
    for (int y = 0; y < want->m_height; ++y)
        for (int x = 0; x < want->m_width; ++x)
            ASSERT_EQ(GetPixel32(want, x, y), GetPixel32(got, x, y)) << what << " at " << Where(x, y);
}

class CanvasEffectsTest : public CanvasTest {
  protected:
    // The tool is set before any effect so that tests can check it is back afterwards. The format
    // is selected last, which gives `Committed` and the effect messages the format to act on.
    HWND ToolCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image);
        SendMessageA(canvas, XIM_SETTOOL, 0, tool);
        SendMessageA(canvas, XIM_SETBKMODE, 0, 2);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }

    // The effect travels by address in WPARAM. It only has to live through the call, because
    // SendMessageA returns after the canvas has handled the message.
    static LRESULT Apply(HWND canvas, const CImageEffect& e) {
        return SendMessageA(canvas, XIM_APPLYEFFECT, reinterpret_cast<WPARAM>(&e), 0);
    }

    // The count of undo entries, read before and after a request to measure how many steps it
    // recorded.
    static size_t Steps(HWND canvas) { return Data(canvas)->m_undo.size(); }
};

// Only 32-bit formats and types 1 to 10 are offered; a refused request changes neither pixels nor tool.
TEST_F(CanvasEffectsTest, AvailableFor32BitsOnly) {
    // For example, 24 bits with type 1 expects 0, while 32 bits with type 10 expects 1. Types 0
    // and 11 are refused at every depth.
    for (int bits : {8, 24, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 5, bits, false)});
        HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
        for (int type : {0, 1, 10, 11}) {
            const bool offered = bits == 32 && type >= 1 && type <= 10;
            EXPECT_EQ(offered ? 1 : 0, SendMessageA(canvas, XIM_CANAPPLYEFFECT, type, 0)) << bits << " " << type;
        }
        if (bits != 32) {
            EXPECT_EQ(0, Apply(canvas, Request(kEffectGrayscale))) << bits;
            EXPECT_EQ(TOOL_BRUSH, SendMessageA(canvas, XIM_GETTOOL, 0, 0)) << bits;
        }
        DestroyWindow(canvas);
    }
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 5, 32, false)});
    HWND canvas = ToolCanvas(&image, TOOL_BRUSH);
    // A type out of range and a null effect pointer are both refused by the apply message itself,
    // not only by the query.
    EXPECT_EQ(0, Apply(canvas, Request(11)));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_APPLYEFFECT, 0, 0));
}

// Each effect on the whole image gives exactly what its raster routine gives, as one undo step, and
// the tool that was current comes back after the committed request.
TEST_F(CanvasEffectsTest, WholeImageMatchesTheRasterRoutines) {
    FormatPtr original(MakeFormat(9, 7, 32, true));
    const RECT whole{0, 0, 9, 7};
    struct Case {
        CImageEffect request;
        Routine reference;
    };
    std::vector<Case> cases;
    // Each type from grayscale to drop shadow is checked against `Reference` with the request's
    // own default kernel and parameters.
    for (int type = kEffectGrayscale; type <= kEffectDropShadow; ++type) {
        const CImageEffect e = Request(type);
        cases.push_back({e, [e](CImageFormat* f, const RECT* r) { return Reference(f, r, e); }});
    }
    // An amount of 300 is expected to act as 255, while −40 passes through unchanged.
    cases.push_back({Request(kEffectBrightness, 300), [](CImageFormat* f, const RECT* r) {
                         return AdjustBrightness(f, r, 255);
                     }});
    cases.push_back({Request(kEffectBrightness, -40), [](CImageFormat* f, const RECT* r) {
                         return AdjustBrightness(f, r, -40);
                     }});
    // Contrast maps the amount to an angle of pi/2 − (amount + 100)·pi/400. For −100 that gives
    // pi/2, for 30 it gives pi/2 − 130pi/400, and for 100 it gives 0.
    const double pi = 3.14159265358979323846;
    const std::pair<int, float> contrasts[] = {
        {-100, static_cast<float>(pi / 2)}, {30, static_cast<float>(pi / 2 - 130 * pi / 400)}, {100, 0.0f}};
    for (const auto& [amount, angle] : contrasts) {
        const float a = angle;
        cases.push_back({Request(kEffectContrast, amount),
                         [a](CImageFormat* f, const RECT* r) { return AdjustContrast(f, r, a); }});
    }
    // Opacity ignores the rectangle and acts on the whole format. A positive amount increases by
    // that percentage, a negative one decreases by its magnitude, and 0 goes the decreasing way by
    // 0.
    cases.push_back({Request(kEffectOpacity, 40), [](CImageFormat* f, const RECT*) {
                         return IncreaseOpacityPercent(f, 40);
                     }});
    cases.push_back({Request(kEffectOpacity, -30), [](CImageFormat* f, const RECT*) {
                         return DecreaseOpacityPercent(f, 30);
                     }});
    cases.push_back({Request(kEffectOpacity, 0), [](CImageFormat* f, const RECT*) {
                         return DecreaseOpacityPercent(f, 0);
                     }});
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.request.m_type) + " amount " +
                                 std::to_string(c.request.m_amount);
        // Each case starts on a fresh duplicate, so no earlier case's result can leak into the
        // next comparison. The fill tool is current so that its return can be checked.
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_FILL);
        const size_t steps = Steps(canvas);
        // Clearing the recorder makes the count below cover only this request's notifications.
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, Apply(canvas, c.request)) << what;
        EXPECT_EQ(steps + 1, Steps(canvas)) << what;
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED)) << what;
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << what;
        EXPECT_EQ(TOOL_FILL, SendMessageA(canvas, XIM_GETTOOL, 0, 0)) << what;
        // The expected pixels come from running the reference routine over the whole rectangle on
        // another untouched copy.
        FormatPtr expected(DuplicateImageFormat(original.get()));
        ASSERT_TRUE(c.reference(expected.get(), &whole)) << what;
        ExpectSamePixels(expected.get(), Committed(canvas), what);
        DestroyWindow(canvas);
    }
}

// Opacity beyond 100 percent acts as 100 instead of wrapping around in a byte.
TEST_F(CanvasEffectsTest, OpacityBeyondHundredActsAsHundred) {
    FormatPtr original(MakeFormat(6, 5, 32, false));
    // Read as a byte, 300 would become 44. The test expects the full 100 instead, for both signs.
    for (int amount : {300, -356}) {
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
        ASSERT_EQ(1, Apply(canvas, Request(kEffectOpacity, amount)));
        FormatPtr expected(DuplicateImageFormat(original.get()));
        if (amount > 0)
            IncreaseOpacityPercent(expected.get(), 100);
        else
            DecreaseOpacityPercent(expected.get(), 100);
        ExpectSamePixels(expected.get(), Committed(canvas), std::to_string(amount));
        DestroyWindow(canvas);
    }
}

// With a selection the effect changes only the selection's pixels and leaves it floating.
TEST_F(CanvasEffectsTest, SelectionOnlyAndStaysFloating) {
    FormatPtr original(MakeFormat(9, 7, 32, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    // Dragging from (2, 1) to (5, 3) includes both end pixels. The selection is therefore the
    // rectangle (2, 1, 6, 4), 4 × 3 pixels.
    Drag(canvas, {{2, 1}, {5, 3}}); // (2, 1, 6, 4)
    const CImageEffect blur = Request(kEffectBlur);
    ASSERT_EQ(1, Apply(canvas, blur));
    EXPECT_EQ(TOOL_SELECTION, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_NE(0, SendMessageA(canvas, XIM_GETFLOATINGLAYER, 0, 0));
    RECT r;
    SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(6, r.right);
    const RECT area{2, 1, 6, 4};
    // The blur is worked on the selection lifted into its own 4 × 3 format, so its edge pixels see
    // only selection pixels, not the image around them. The result is then pasted back at offset
    // (2, 1).
    FormatPtr lifted(CopyClippedRect(original.get(), &area));
    const RECT inner{0, 0, 4, 3};
    ASSERT_TRUE(Reference(lifted.get(), &inner, blur));
    FormatPtr expected(DuplicateImageFormat(original.get()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            *GetPixelPtr32(expected.get(), x + 2, y + 1) = GetPixel32(lifted.get(), x, y);
    // The committed image must already show the blurred pixels, even though the selection is still
    // floating.
    ExpectSamePixels(expected.get(), Committed(canvas), "blurred selection");
}

// Previews of an adjustment each start from the unaltered selection; cancelling (undo, then the end
// phase) gives the selection back its pixels. The end phase records nothing.
TEST_F(CanvasEffectsTest, PreviewPhasesOverASelection) {
    FormatPtr original(MakeFormat(9, 7, 32, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    Drag(canvas, {{2, 1}, {5, 3}});
    const RECT area{2, 1, 6, 4};
    const RECT inner{0, 0, 4, 3};
    const size_t steps = Steps(canvas);
    // An uncommitted preview does not mark the image modified. It does, however, record an undo
    // step, which the next line undoes.
    ASSERT_EQ(1, Apply(canvas, Request(kEffectBrightness, 50, kEffectFirst, false)));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    // After the undo, the next preview leaves exactly one step above the starting count.
    ASSERT_EQ(1, Apply(canvas, Request(kEffectBrightness, 80, kEffectNextPreview, false)));
    EXPECT_EQ(steps + 1, Steps(canvas));
    FormatPtr lifted(CopyClippedRect(original.get(), &area));
    FormatPtr brighter(DuplicateImageFormat(lifted.get()));
    // The second preview must equal brightness 80 applied to the unaltered lifted pixels, not 80
    // stacked on top of 50.
    AdjustBrightness(brighter.get(), &inner, 80);
    ExpectSamePixels(brighter.get(), reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETFLOATINGLAYER, 0, 0)),
                     "second preview");
    // A cancel is an undo followed by the end phase.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    const size_t before = Steps(canvas);
    ASSERT_EQ(1, Apply(canvas, Request(kEffectBrightness, 0, kEffectEnd, false)));
    EXPECT_EQ(before, Steps(canvas));
    ExpectSamePixels(lifted.get(), reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETFLOATINGLAYER, 0, 0)),
                     "after cancel");
    // The end phase drops the stored base of the unaltered selection.
    EXPECT_EQ(nullptr, Data(canvas)->m_effectBase);
    ExpectSamePixels(original.get(), Committed(canvas), "image after cancel");
}

// A momentary tool is not returned to: the pencil stays. Effects leave no GDI objects behind.
TEST_F(CanvasEffectsTest, MomentaryToolLeavesThePencil) {
    // The tracker snapshots GDI objects so that `Leaked` can report any left at the end.
    GdiTracker tracker;
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 5, 32, false)});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    // The colour picker is switched to while the pencil is current. After the effect, the pencil
    // is expected back instead of the picker.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR));
    ASSERT_EQ(1, Apply(canvas, Request(kEffectSharpen)));
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    Drag(canvas, {{1, 1}, {3, 3}});
    // The drop shadow over a selection is run only for the leak check; its pixels are not
    // asserted.
    Apply(canvas, Request(kEffectDropShadow));
    DestroyWindow(canvas);
    // An empty report means every GDI object created since the tracker began has been freed.
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
