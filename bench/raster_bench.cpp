// Times the whole-image raster kernels on a generated 1024 x 1024 32-bit image and prints one line per
// operation (the best of a few runs). Not a test: scripts/bench.sh builds it and runs it under Wine;
// bench/pillow_bench.py times Pillow's equivalents under the same names.
#include "image/ColorReduction.h"
#include "image/Dither.h"
#include "image/Effects.h"
#include "image/ImageEffect.h"
#include "image/Octree.h"
#include "image/PixelOps.h"
#include "image/RasterEngine.h"
#include "image/Resample.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int kSize = 1024;
int g_runs = 3;

using FormatPtr = std::unique_ptr<CImageFormat>;

// Smooth ramps with noise, so the image has far more than 256 colours, and a band of partial alpha.
FormatPtr MakeSource() {
    FormatPtr f(CreateImageFormat(kSize, kSize, 32, false));
    if (!f)
        return f;
    uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y) {
        uint32_t* row = GetPixelPtr32(f.get(), 0, y);
        for (int x = 0; x < kSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 16) & 0x1F;
            const uint32_t alpha = (y / 64) % 4 == 3 ? (x / 4) & 0xFF : 0xFF;
            row[x] = alpha << 24 | ((x / 4 + noise) & 0xFF) << 16 | ((y / 4) & 0xFF) << 8 | (((x + y) / 8 + noise) & 0xFF);
        }
    }
    return f;
}

// Best time in milliseconds of g_runs runs; `prepare` runs untimed before each.
double Time(const std::function<void()>& prepare, const std::function<bool()>& run, bool* ok) {
    double best = 1e30;
    for (int i = 0; i < g_runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        *ok = run() && *ok;
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

void Report(const char* what, double ms, bool ok) {
    std::printf("%-40s %8.1f ms%s\n", what, ms, ok ? "" : "  FAILED");
}

} // namespace

// The one argument, when given, is the number of runs of each operation.
int main(int argc, char** argv) {
    if (argc > 1 && std::atoi(argv[1]) > 0)
        g_runs = std::atoi(argv[1]);
    FormatPtr source = MakeSource();
    if (!source || !source->m_header) {
        std::printf("cannot make the %dx%d image\n", kSize, kSize);
        return 1;
    }
    std::printf("%dx%d 32-bit image, best of %d runs\n", kSize, kSize, g_runs);
    int failures = 0;
    auto report = [&failures](const char* what, double ms, bool ok) {
        Report(what, ms, ok);
        failures += ok ? 0 : 1;
    };

    // Quantise to 256 colours.
    RGBQUAD palette[256] = {};
    unsigned colors = 0;
    bool ok = true;
    double ms = Time([] {},
                     [&] {
                         COctreeQuantizer quantizer(256, 7);
                         if (!quantizer.ProcessDib(source->m_header))
                             return false;
                         colors = quantizer.GetPalette(palette, 256);
                         return colors > 0 && colors <= 256;
                     },
                     &ok);
    report("octree quantise to 256 colours", ms, ok);

    // Dither into an 8-bit DIB with that palette.
    FormatPtr target(CreateImageFormat(kSize, kSize, 8, false));
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize);
    ok = target && target->m_header;
    if (ok)
        std::memcpy(reinterpret_cast<BYTE*>(target->m_header) + 40, palette, sizeof palette);
    ms = Time([&] { std::memcpy(pixels.data(), source->m_colorBits, pixels.size() * 4); },
              [&] { return target && DitherToPalette(target->m_header, pixels.data()); }, &ok);
    report("dither to 8 bits", ms, ok);

    // The whole conversion to 8 bits: octree palette and dithering, on a fresh copy each run.
    FormatPtr converted;
    ok = true;
    ms = Time([&] { converted.reset(DuplicateImageFormat(source.get())); },
              [&] { return ConvertBitDepth(converted.get(), 8, nullptr, true, false, 0, 128); }, &ok);
    report("convert 32 to 8 bits, dithered", ms, ok);

    // Resample to half size and back.
    std::vector<uint32_t> half(static_cast<size_t>(kSize / 2) * (kSize / 2));
    std::vector<uint32_t> back(static_cast<size_t>(kSize) * kSize);
    const struct {
        int mode;
        const char* down;
        const char* up;
    } modes[] = {
        {kResampleBilinear, "resample bilinear to half", "resample bilinear back to full"},
        {kResampleBicubic, "resample bicubic to half", "resample bicubic back to full"},
        {kResampleNearest, "resample nearest to half", "resample nearest back to full"},
    };
    for (const auto& m : modes) {
        ok = true;
        ms = Time([] {},
                  [&] {
                      return ResampleImage(reinterpret_cast<BYTE*>(half.data()), kSize / 2, kSize / 2,
                                           source->m_colorBits, kSize, kSize, m.mode);
                  },
                  &ok);
        report(m.down, ms, ok);
        ok = true;
        ms = Time([] {},
                  [&] {
                      return ResampleImage(reinterpret_cast<BYTE*>(back.data()), kSize, kSize,
                                           reinterpret_cast<const BYTE*>(half.data()), kSize / 2, kSize / 2, m.mode);
                  },
                  &ok);
        report(m.up, ms, ok);
    }

    // Each effect on the whole image, on a fresh copy each run.
    FormatPtr work(DuplicateImageFormat(source.get()));
    if (!work || !work->m_header) {
        std::printf("cannot copy the image\n");
        return 1;
    }
    RECT all;
    SetRect(&all, 0, 0, kSize, kSize);
    const CImageEffect smooth(kEffectSmooth), blur(kEffectBlur), sharpen(kEffectSharpen), edges(kEffectEdges);
    auto convolution = [&](const CImageEffect& e) {
        return [&] {
            return ApplyConvolutionRect(work.get(), &all, e.Kernel(), e.m_columns, e.m_rows, e.m_divisor, e.m_bias);
        };
    };
    const struct {
        const char* what;
        std::function<bool()> run;
    } effects[] = {
        {"effect grayscale", [&] { return GrayscaleRect(work.get(), &all); }},
        {"effect smooth", convolution(smooth)},
        {"effect blur", convolution(blur)},
        {"effect sharpen", convolution(sharpen)},
        {"effect edges (and emboss)",
         [&] {
             return EdgeFilterRect(work.get(), &all, edges.Kernel(), edges.m_columns, edges.m_rows, edges.m_divisor,
                                   edges.m_bias);
         }},
        {"effect drop shadow", [&] { return DropShadowRect(work.get(), &all, 2, 1, 1); }},
        {"effect brightness +40", [&] { return AdjustBrightness(work.get(), &all, 40); }},
        {"effect contrast +50", [&] { return AdjustContrast(work.get(), &all, ContrastAngle(50)); }},
        {"effect opacity +50%", [&] { return IncreaseOpacityPercent(work.get(), 50); }},
        {"effect opacity -50%", [&] { return DecreaseOpacityPercent(work.get(), 50); }},
    };
    for (const auto& e : effects) {
        ok = true;
        ms = Time([&] { CopyXorBits(work.get(), source.get()); }, e.run, &ok);
        report(e.what, ms, ok);
    }
    return failures ? 1 : 0;
}
