/*
 * Checks the option record's 29-byte stored image and the effect request's presets. Stored writes
 * a record into a buffer one byte longer, prefilled with 0xCD, so any write past the record shows
 * up. Hex and Fields turn bytes and data fields into text, so a mismatch prints as a readable
 * difference. The stored layout the expected strings show is: type words at 0, 11, 17 and 23;
 * resample, threshold and blend at 4 to 6; the colour's four bytes at 7 to 10; and each depth's
 * two flags after its type word. The effect tests check each preset's kernel, divisor and bias,
 * and that copies keep kernel storage of their own.
 */
#include "image/ImageEffect.h"
#include "image/RecreateOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Renders bytes as upper-case two-digit hex joined by single spaces, e.g. {0x80, 0x01} gives "80
// 01"; the four-character buffer holds two digits and the terminator.
std::string Hex(const Bytes& bytes) {
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", bytes[i]);
        s += (i ? " " : "") + std::string(text);
    }
    return s;
}

// The guard byte must still read 0xCD after Store, proving nothing is written beyond kStoredSize;
// it is then dropped so only the record is returned.
Bytes Stored(const CRecreateOptions& options) {
    Bytes out(CRecreateOptions::kStoredSize + 1, 0xCD);
    options.Store(out.data());
    EXPECT_EQ(0xCD, out.back()) << "nothing past the record";
    out.pop_back();
    return out;
}

// Each depth prints as its recalculate-palette flag followed by its dithering flag, so "10" means
// recalculate on, dithering off; the colour prints as six hex digits of the COLORREF value.
std::string Fields(const CRecreateOptions& o) {
    char text[96];
    std::snprintf(text, sizeof text, "resample %d threshold %d blend %d colour %06lX depths %d%d %d%d %d%d",
                  o.m_resampleType, o.m_opacityThreshold, o.m_blendChoice, static_cast<unsigned long>(o.m_customColor),
                  o.m_depth8.m_recalculatePalette, o.m_depth8.m_applyDithering, o.m_depth4.m_recalculatePalette,
                  o.m_depth4.m_applyDithering, o.m_depth1.m_recalculatePalette, o.m_depth1.m_applyDithering);
    return text;
}

// What a default record prints: threshold 128 is the 0x80 at offset 5, the colour is white, depth
// 8 recalculates its palette, and depths 4 and 1 dither.
const char* const kDefaults = "resample 0 threshold 128 blend 1 colour FFFFFF depths 10 01 01";

TEST(RecreateOptions, StoredImageOfTheDefaults) {
    // Type words (offsets 0, 11, 17, 23) carry no data and are written as 0.
    EXPECT_EQ("00 00 00 00 00 80 01 FF FF FF 00 00 00 00 00 01 00 00 00 00 00 00 01 00 00 00 00 00 01",
              Hex(Stored(CRecreateOptions())));
    EXPECT_EQ(kDefaults, Fields(CRecreateOptions()));
}

TEST(RecreateOptions, LoadAcceptsOnlyValidImagesOfExactSize) {
    // resample 1, threshold 7, blend 6, colour 0x00123456, depths 01 10 11; the type words hold junk.
    const Bytes image = {0xDE, 0xAD, 0xBE, 0xEF, 1, 7, 6, 0x56, 0x34, 0x12, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0, 1,
                         0xBB, 0xBB, 0xBB, 0xBB, 1, 0, 0xCC, 0xCC, 0xCC, 0xCC, 1, 1};
    const char* const loaded = "resample 1 threshold 7 blend 6 colour 123456 depths 01 10 11";
    // Each case overwrites one byte of the image and loads a chosen number of bytes; want says
    // what the record must hold afterwards.
    struct Case {
        const char* what;
        size_t offset;
        BYTE value;
        size_t size;
        const char* want; // null: refused, the defaults stay
    };
    // Resample accepts 1 and 100 but refuses 2 and 99; blend 6 passes and 7 is refused; any length
    // but 29 is refused, one byte short or one byte long.
    const Case cases[] = {
        {"as made", 4, 1, 29, loaded},
        {"resample 100", 4, 100, 29, "resample 100 threshold 7 blend 6 colour 123456 depths 01 10 11"},
        {"resample 2", 4, 2, 29, nullptr},
        {"resample 99", 4, 99, 29, nullptr},
        {"blend 7", 6, 7, 29, nullptr},
        {"28 bytes", 4, 1, 28, nullptr},
        {"30 bytes", 4, 1, 30, nullptr},
    };
    for (const Case& c : cases) {
        // The copy is padded to 30 bytes so the 30-byte case reads real memory; the padding byte
        // is zero.
        Bytes data = image;
        data.resize(30, 0);
        data[c.offset] = c.value;
        CRecreateOptions options;
        EXPECT_EQ(c.want != nullptr, options.Load(data.data(), c.size)) << c.what;
        // A refused load must leave every field at the defaults, not half-written.
        EXPECT_EQ(c.want ? c.want : kDefaults, Fields(options)) << c.what;
    }
    CRecreateOptions options;
    // A null source is refused even with the right length.
    EXPECT_FALSE(options.Load(nullptr, 29));

    // Written back, the data survive and the junk does not.
    ASSERT_TRUE(options.Load(image.data(), image.size()));
    // The expected image is the input with all four type words zeroed, because Store writes 0
    // there whatever Load read.
    Bytes clean = image;
    for (size_t at : {0, 11, 17, 23})
        for (size_t i = 0; i < 4; ++i)
            clean[at + i] = 0;
    EXPECT_EQ(Hex(clean), Hex(Stored(options)));
}

// Every field is set away from its default, so a copy that misses any field shows up in the Fields
// text.
TEST(RecreateOptions, CopiesTakeEveryDataField) {
    CRecreateOptions source;
    source.m_resampleType = 100;
    source.m_opacityThreshold = 3;
    source.m_blendChoice = 6;
    source.m_customColor = RGB(1, 2, 3);
    source.m_depth8 = CDepthOptions(0, 1);
    source.m_depth4 = CDepthOptions(1, 0);
    source.m_depth1 = CDepthOptions(1, 1);
    const std::string want = Fields(source);

    CRecreateOptions assigned;
    assigned = source;
    EXPECT_EQ(want, Fields(assigned));
    // Construction from a pointer copies the record it points at; from null it gives the defaults.
    EXPECT_EQ(want, Fields(CRecreateOptions(&source)));
    EXPECT_EQ(kDefaults, Fields(CRecreateOptions(static_cast<const CRecreateOptions*>(nullptr))));
    // Resample 100 and blend 6 are values the record counts as valid.
    EXPECT_TRUE(source.IsValid());
    assigned.SetDefaults();
    EXPECT_EQ(kDefaults, Fields(assigned));

    // A depth built from null must have flags summing to zero.
    const CDepthOptions none(static_cast<const CDepthOptions*>(nullptr));
    EXPECT_EQ(0, none.m_recalculatePalette + none.m_applyDithering);
}

// --- Effect requests -----------------------------------------------------------------------------------

TEST(ImageEffect, PresetsOfEveryType) {
    // kernel holds the expected coefficients row by row; an empty kernel means the type takes no
    // convolution.
    struct Case {
        int type;
        std::vector<int32_t> kernel;
        int divisor, bias;
    };
    // Smooth, blur, sharpen, edges and emboss carry 3x3 kernels; edges divides by -1 and adds 255,
    // emboss divides by 0 and adds 127; the other types have no coefficients and a null Kernel().
    const Case cases[] = {
        {kEffectGrayscale, {}, 0, 0},
        {kEffectSmooth, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 16, 0},
        {kEffectBlur, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
        {kEffectSharpen, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},
        {kEffectEdges, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, -1, 255},
        {kEffectEmboss, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 0, 127},
        {kEffectDropShadow, {}, 0, 0},
        {kEffectBrightness, {}, 0, 0},
        {kEffectContrast, {}, 0, 0},
        {kEffectOpacity, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const CImageEffect e(c.type);
        EXPECT_EQ(c.type, e.m_type);
        EXPECT_EQ(c.kernel, e.m_coefficients) << "type " << c.type;
        EXPECT_EQ(c.kernel.empty(), e.Kernel() == nullptr) << "type " << c.type;
        EXPECT_EQ(c.kernel.empty() ? 0 : 3, e.m_columns) << "type " << c.type;
        EXPECT_EQ(c.kernel.empty() ? 0 : 3, e.m_rows) << "type " << c.type;
        EXPECT_EQ(c.divisor, e.m_divisor) << "type " << c.type;
        EXPECT_EQ(c.bias, e.m_bias) << "type " << c.type;
        // Every preset shares these settings: phase and amount 0, commit 1, shadow radius 2 and
        // shadow offset (1, 1).
        EXPECT_EQ(0, e.m_phase);
        EXPECT_EQ(0, e.m_amount);
        EXPECT_EQ(1, e.m_commit);
        EXPECT_EQ(2, e.m_shadowRadius);
        EXPECT_EQ(1, e.m_shadowOffsetX);
        EXPECT_EQ(1, e.m_shadowOffsetY);
    }
    // A default effect has type, columns, divisor, shadow radius and shadow x offset summing to
    // zero, commit 1 and no kernel.
    const CImageEffect blank;
    EXPECT_EQ(0, blank.m_type + blank.m_columns + blank.m_divisor + blank.m_shadowRadius + blank.m_shadowOffsetX);
    EXPECT_EQ(1, blank.m_commit);
    EXPECT_EQ(nullptr, blank.Kernel());
}

TEST(ImageEffect, CopiesOwnTheirKernels) {
    CImageEffect copy(kEffectBlur);
    {
        CImageEffect original(kEffectSharpen);
        // Assignment replaces the copy's blur kernel with a sharpen kernel.
        copy = original;
        CImageEffect second(original);
        // Changing a copy-constructed effect's coefficient must not reach the original, whose
        // centre stays 15.
        second.m_coefficients[4] = 99;
        EXPECT_EQ(15, original.Kernel()[4]);
        // Assignment gives the copy its own buffer, not the original's pointer.
        EXPECT_NE(original.Kernel(), copy.Kernel());
    }
    // The originals are gone; the copy's kernel is its own.
    EXPECT_EQ(15, copy.Kernel()[4]);
    EXPECT_EQ(7, copy.m_divisor);
}

} // namespace
