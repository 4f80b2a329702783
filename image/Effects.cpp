#include "image/Effects.h"

#include "image/Argb.h"
#include "image/RasterEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <emmintrin.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace {

inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Alpha(uint32_t p) { return p >> 24; }

inline uint32_t ClampByte(int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The image's 32-bit rows and the rectangle clipped to it; false when either is missing or empty.
bool PrepareRect(CImageFormat* image, const RECT* rect, RasterRows* rows, RECT* clip) {
    if (!rect)
        return false;
    *rows = GetColorRows(image, 32);
    return rows->Valid() && ClipRectToImage(image, rect, clip);
}

// Red, green and blue of every pixel with alpha through one 256-entry table.
void ApplyColorTable(const RasterRows& rows, const RECT& r, const BYTE table[256]) {
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* p = rows.Row32(y);
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t v = p[x];
            if (Alpha(v) == 0)
                continue;
            p[x] = (v & 0xFF000000u) | static_cast<uint32_t>(table[Red(v)]) << 16 |
                   static_cast<uint32_t>(table[Green(v)]) << 8 | table[Blue(v)];
        }
    }
}

// Truncated 0.299 r + 0.587 g + 0.114 b as doubles give it. Away from whole numbers the exact
// thousandths decide alone (the doubles are off by far less than 0.001); on a whole number the doubles
// may land just below it, so they are evaluated, each step rounded to a double as memory holds it.
inline uint32_t GreyOf(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t thousandths = 299 * r + 587 * g + 114 * b;
    if (thousandths % 1000 != 0)
        return thousandths / 1000;
    volatile double red = 0.299 * r;
    volatile double green = 0.587 * g;
    volatile double blue = 0.114 * b;
    volatile double sum = red + green;
    sum = sum + blue;
    return static_cast<uint32_t>(sum);
}

inline uint32_t GreyPixel(uint32_t v) {
    return Alpha(v) ? (v & 0xFF000000u) | GreyOf(Red(v), Green(v), Blue(v)) * 0x010101u : v;
}

// Eight pixels at a time: the thousandths t from 16-bit products, t / 1000 as (t / 8) / 125 by a
// 16-bit reciprocal (exact for t / 8 below 2^15, and t is at most 255000). The rare whole numbers
// (t divisible by 1000) go back to GreyPixel.
void GreyRow(uint32_t* p, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_set_epi16(0, 299, 587, 114, 0, 299, 587, 114);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(33555)); // ceil(2^22 / 125)
    const __m128i n125 = _mm_set1_epi16(125);
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // The thousandths of four pixels, in 32-bit lanes.
    auto thousandths = [&](__m128i four) {
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(four, zero), weights);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(four, zero), weights);
        const __m128 a = _mm_castsi128_ps(lo), b = _mm_castsi128_ps(hi);
        return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
    };
    // Grey of four pixels from their 16-bit quotients, alpha kept; alpha-0 pixels unchanged.
    auto compose = [&](__m128i four, __m128i q32) {
        const __m128i grey =
            _mm_or_si128(_mm_or_si128(q32, _mm_slli_epi32(q32, 8)), _mm_slli_epi32(q32, 16));
        const __m128i alpha = _mm_and_si128(four, alphaBits);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i changed = _mm_or_si128(alpha, grey);
        return _mm_or_si128(_mm_and_si128(clear, four), _mm_andnot_si128(clear, changed));
    };
    const __m128i low3 = _mm_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + 4));
        const __m128i t0 = thousandths(p0), t1 = thousandths(p1);
        const __m128i eighths = _mm_packs_epi32(_mm_srli_epi32(t0, 3), _mm_srli_epi32(t1, 3));
        const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(eighths, reciprocal), 6);
        const __m128i rest = _mm_sub_epi16(eighths, _mm_mullo_epi16(q, n125));
        const __m128i lowBits = _mm_packs_epi32(_mm_and_si128(t0, low3), _mm_and_si128(t1, low3));
        const int whole = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(rest, lowBits), zero));
        if (whole) {
            for (int i = 0; i < 8; ++i)
                p[x + i] = GreyPixel(p[x + i]);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), compose(p0, _mm_unpacklo_epi16(q, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 4), compose(p1, _mm_unpackhi_epi16(q, zero)));
    }
    for (; x < n; ++x)
        p[x] = GreyPixel(p[x]);
}

// The pixels a kernel reads, with the kernel's reach around them; coordinates outside the image take the
// nearest edge pixel.
struct SourceCopy {
    std::vector<uint32_t> pixels;
    int width = 0;
};

// The copy of a filter done in bands of rows, so that the rows it reads stay in the cache: it holds one
// band of the rectangle with the kernel's reach. Each band is copied before it is written; the rows above
// it that the previous band has already written come from the previous copy, which holds them as they were.
class BandCopy {
public:
    static const int kBandRows = 16;

    // A transparent pixel is copied as `transparent`.
    bool Start(const RasterRows& rows, const RECT& r, int left, int top, int right, int bottom,
               uint32_t transparent = 0x00FFFFFFu) {
        const int64_t width = static_cast<int64_t>(r.right - r.left) + left + right;
        const int64_t height = static_cast<int64_t>(kBandRows) + top + bottom;
        if (width * height > INT_MAX / 4)
            return false;
        m_rows = &rows;
        m_rect = r;
        m_transparent = transparent;
        m_top = top;
        m_reach = top + bottom;
        copy.width = static_cast<int>(width);
        copy.pixels.resize(static_cast<size_t>(width * height));
        m_column.resize(static_cast<size_t>(width));
        for (int64_t i = 0; i < width; ++i)
            m_column[static_cast<size_t>(i)] =
                static_cast<int>(std::min<int64_t>(std::max<int64_t>(r.left - left + i, 0), rows.width - 1));
        return true;
    }

    // Copies the band of rows [first, first + count) of the rectangle, count at most kBandRows, right
    // after the band before it.
    void Load(int first, int count) {
        const size_t width = static_cast<size_t>(copy.width);
        int j = 0;
        if (first > m_rect.top) {
            // The previous band's last rows with the reach are the first rows of this one.
            const size_t keep = static_cast<size_t>(m_reach) * width;
            std::memmove(copy.pixels.data(), copy.pixels.data() + static_cast<size_t>(m_loadedRows) * width - keep,
                         keep * sizeof(uint32_t));
            j = m_reach;
        }
        const int total = count + m_reach;
        for (; j < total; ++j) {
            const int64_t source = static_cast<int64_t>(first) - m_top + j;
            const int y = static_cast<int>(std::min<int64_t>(std::max<int64_t>(source, 0), m_rows->height - 1));
            const uint32_t* from = m_rows->Row32(y);
            uint32_t* to = copy.pixels.data() + static_cast<size_t>(j) * width;
            for (size_t i = 0; i < width; ++i) {
                const uint32_t v = from[m_column[i]];
                to[i] = Alpha(v) ? v : m_transparent;
            }
        }
        m_loadedRows = total;
    }

    SourceCopy copy;

private:
    const RasterRows* m_rows = nullptr;
    RECT m_rect = {};
    int m_top = 0;
    int m_reach = 0;
    int m_loadedRows = 0;
    uint32_t m_transparent = 0;
    std::vector<int> m_column;
};

// Sum is int32_t when 255 x the sum of |k| fits, else int64_t.
template <typename Sum>
void Convolve(const RasterRows& rows, const RECT& r, const SourceCopy& copy, const int32_t* kernel, int columns,
              int kernelRows, int divisor, int bias) {
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* out = rows.Row32(y);
        const uint32_t* base = copy.pixels.data() + static_cast<size_t>(y - r.top) * copy.width;
        for (int x = r.left; x < r.right; ++x, ++base) {
            Sum sb = 0, sg = 0, sr = 0, sa = 0;
            const uint32_t* line = base;
            const int32_t* k = kernel;
            for (int kr = 0; kr < kernelRows; ++kr, line += copy.width) {
                for (int kc = 0; kc < columns; ++kc, ++k) {
                    const Sum w = *k;
                    const uint32_t p = line[kc];
                    sb += w * static_cast<Sum>(Blue(p));
                    sg += w * static_cast<Sum>(Green(p));
                    sr += w * static_cast<Sum>(Red(p));
                    sa += w * static_cast<Sum>(Alpha(p));
                }
            }
            // Division truncates towards zero.
            auto channel = [divisor, bias](Sum s) {
                return ClampByte(static_cast<int64_t>(divisor ? s / divisor : s) + bias);
            };
            out[x] = channel(sa) << 24 | channel(sr) << 16 | channel(sg) << 8 | channel(sb);
        }
    }
}

// Kernels whose weights fit 16 bits, whose sums (with the bias) stay within 2^25 in every channel and whose
// divisor lies within 2^16: taps are taken two at a time, the four channels of both pixels interleaved so
// that one multiply-add gives w0 x c0 + w1 x c1 for every channel. The quotient is the sum times the
// divisor's reciprocal in doubles, off by less than 2^-26; a quotient that is not whole lies at least 2^-16
// from the next whole number, so a push of 2^-20 away from zero makes truncation exact.
struct TapPairs {
    std::vector<int16_t> weights; // (w0, w1) four times per pair
    std::vector<ptrdiff_t> offsets; // two per pair, in pixels of the copy; an odd tap count pairs the last with weight 0
};

bool SmallKernel(const int32_t* kernel, int64_t taps, int divisor, int bias) {
    if (divisor < -(1 << 16) || divisor > (1 << 16))
        return false;
    int64_t weight = 0;
    for (int64_t i = 0; i < taps; ++i) {
        if (kernel[i] < -32768 || kernel[i] > 32767)
            return false;
        weight += std::llabs(kernel[i]);
    }
    return weight * 255 <= (1 << 24) && bias >= -(1 << 24) && bias <= (1 << 24);
}

void PairTaps(const int32_t* kernel, int columns, int rows, int stride, TapPairs* pairs) {
    const int taps = columns * rows;
    for (int i = 0; i < taps; i += 2) {
        const int j = i + 1 < taps ? i + 1 : i;
        const int32_t w0 = kernel[i], w1 = i + 1 < taps ? kernel[i + 1] : 0;
        for (int c = 0; c < 4; ++c) {
            pairs->weights.push_back(static_cast<int16_t>(w0));
            pairs->weights.push_back(static_cast<int16_t>(w1));
        }
        pairs->offsets.push_back(static_cast<ptrdiff_t>(i / columns) * stride + i % columns);
        pairs->offsets.push_back(static_cast<ptrdiff_t>(j / columns) * stride + j % columns);
    }
}

// Pairs is the pair count when known at compile time, else 0.
template <int Pairs, bool Divide>
void ConvolveSmall(const RasterRows& rows, const RECT& r, const SourceCopy& copy, const TapPairs& pairs, int divisor,
                   int bias) {
    const int count = Pairs ? Pairs : static_cast<int>(pairs.offsets.size() / 2);
    const __m128i zero = _mm_setzero_si128();
    const __m128i biases = _mm_set1_epi32(bias);
    const __m128d reciprocal = _mm_set1_pd(1.0 / (divisor ? divisor : 1));
    const __m128d push = _mm_set1_pd(1.0 / (1 << 20));
    const __m128d sign = _mm_set1_pd(-0.0);
    auto quotient = [&](__m128i two) {
        const __m128d q = _mm_mul_pd(_mm_cvtepi32_pd(two), reciprocal);
        return _mm_cvttpd_epi32(_mm_add_pd(q, _mm_or_pd(_mm_and_pd(q, sign), push)));
    };
    const int16_t* weights = pairs.weights.data();
    const ptrdiff_t* offsets = pairs.offsets.data();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* out = rows.Row32(y);
        const uint32_t* base = copy.pixels.data() + static_cast<size_t>(y - r.top) * copy.width;
        for (int x = r.left; x < r.right; ++x, ++base) {
            __m128i sum = zero;
            for (int k = 0; k < count; ++k) {
                const __m128i p0 = _mm_cvtsi32_si128(static_cast<int>(base[offsets[2 * k]]));
                const __m128i p1 = _mm_cvtsi32_si128(static_cast<int>(base[offsets[2 * k + 1]]));
                const __m128i both = _mm_unpacklo_epi8(_mm_unpacklo_epi8(p0, p1), zero); // b0 b1 g0 g1 r0 r1 a0 a1
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * k));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(both, w));
            }
            if (Divide) {
                sum = _mm_unpacklo_epi64(quotient(sum), quotient(_mm_srli_si128(sum, 8)));
            }
            const __m128i words = _mm_packs_epi32(_mm_add_epi32(sum, biases), zero); // clamps through saturation
            out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
        }
    }
}

template <int Pairs>
void ConvolveSmall(const RasterRows& rows, const RECT& r, const SourceCopy& copy, const TapPairs& pairs, int divisor,
                   int bias) {
    if (divisor)
        ConvolveSmall<Pairs, true>(rows, r, copy, pairs, divisor, bias);
    else
        ConvolveSmall<Pairs, false>(rows, r, copy, pairs, divisor, bias);
}

} // namespace

bool GrayscaleRect(CImageFormat* image, const RECT* rect) {
    RasterRows rows;
    RECT r;
    if (!PrepareRect(image, rect, &rows, &r))
        return false;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* p = rows.Row32(y);
        GreyRow(p + r.left, r.right - r.left);
    }
    return true;
}

bool ApplyConvolutionRect(CImageFormat* image, const RECT* rect, const int32_t* kernel, int columns, int rows,
                          int divisor, int bias) {
    RasterRows raster;
    RECT r;
    if (!kernel || columns < 1 || rows < 1 || !PrepareRect(image, rect, &raster, &r))
        return false;
    const int64_t taps = static_cast<int64_t>(columns) * rows;
    if (taps > INT_MAX / 4)
        return false;
    uint64_t weight = 0;
    for (int64_t i = 0; i < taps; ++i)
        weight += static_cast<uint64_t>(std::llabs(kernel[i]));
    // A channel sum is at most 255 x the weight; beyond what 64 bits hold the kernel is refused.
    if (weight > static_cast<uint64_t>(INT64_MAX) / 255)
        return false;
    const bool narrow = weight <= static_cast<uint64_t>(INT_MAX) / 255;
    const int hc = columns / 2, hr = rows / 2;
    try {
        BandCopy band;
        if (!band.Start(raster, r, hc, hr, columns - 1 - hc, rows - 1 - hr))
            return false;
        const bool small = SmallKernel(kernel, taps, divisor, bias);
        TapPairs pairs;
        if (small)
            PairTaps(kernel, columns, rows, band.copy.width, &pairs);
        for (int top = r.top; top < r.bottom; top += BandCopy::kBandRows) {
            const int count = std::min(BandCopy::kBandRows, static_cast<int>(r.bottom - top));
            band.Load(top, count);
            RECT part = r;
            part.top = top;
            part.bottom = top + count;
            if (small && pairs.offsets.size() == 10) // 3 x 3
                ConvolveSmall<5>(raster, part, band.copy, pairs, divisor, bias);
            else if (small)
                ConvolveSmall<0>(raster, part, band.copy, pairs, divisor, bias);
            else if (narrow)
                Convolve<int32_t>(raster, part, band.copy, kernel, columns, rows, divisor, bias);
            else
                Convolve<int64_t>(raster, part, band.copy, kernel, columns, rows, divisor, bias);
        }
    } catch (const std::exception&) {
        return false; // nothing written yet
    }
    return true;
}

bool EdgeFilterRect(CImageFormat* image, const RECT* rect, const int32_t* kernel, int, int, int, int) {
    RasterRows rows;
    RECT r;
    if (!kernel || !PrepareRect(image, rect, &rows, &r))
        return false;
    if (r.right - r.left < 3 || r.bottom - r.top < 3)
        return true; // all border
    try {
        // The rows inside the border, in bands with the row above and below; a transparent neighbour is
        // copied as 0 and so counts nothing.
        const RECT inner = {r.left, r.top + 1, r.right, r.bottom - 1};
        BandCopy band;
        if (!band.Start(rows, inner, 0, 1, 0, 1, 0))
            return false;
        const __m128i zero = _mm_setzero_si128();
        const __m128i offset = _mm_set1_epi16(128);
        auto lanes = [zero](uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero); };
        for (int top = inner.top; top < inner.bottom; top += BandCopy::kBandRows) {
            const int count = std::min(BandCopy::kBandRows, static_cast<int>(inner.bottom - top));
            band.Load(top, count);
            const int stride = band.copy.width;
            for (int y = top; y < top + count; ++y) {
                uint32_t* out = rows.Row32(y);
                const uint32_t* centre = band.copy.pixels.data() + static_cast<size_t>(y - top + 1) * stride + 1;
                for (int x = r.left + 1; x < r.right - 1; ++x, ++centre) {
                    const uint32_t c = *centre;
                    if (Alpha(c) == 0)
                        continue;
                    // 8 x the centre less its neighbours, plus 128, clamped by the saturating pack.
                    const __m128i above = _mm_add_epi16(_mm_add_epi16(lanes(centre[-stride - 1]), lanes(centre[-stride])),
                                                        lanes(centre[-stride + 1]));
                    const __m128i below = _mm_add_epi16(_mm_add_epi16(lanes(centre[stride - 1]), lanes(centre[stride])),
                                                        lanes(centre[stride + 1]));
                    const __m128i around =
                        _mm_add_epi16(_mm_add_epi16(above, below), _mm_add_epi16(lanes(centre[-1]), lanes(centre[1])));
                    const __m128i sum = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(lanes(c), 3), around), offset);
                    const uint32_t colour = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
                    out[x] = (c & 0xFF000000u) | (colour & 0x00FFFFFFu);
                }
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

float ContrastAngle(int amount) {
    const double pi = 3.141592653589793;
    const int a = std::min(std::max(amount, -100), 100);
    return static_cast<float>(pi / 2 - (a + 100) * (pi / 400));
}

bool AdjustContrast(CImageFormat* image, const RECT* rect, float angle) {
    RasterRows rows;
    RECT r;
    if (!std::isfinite(angle) || !PrepareRect(image, rect, &rows, &r))
        return false;
    // An angle past a right angle (where -100 lands as a float) is a right angle: flat grey.
    const double a = std::min(static_cast<double>(angle), 1.5707963267948966);
    // The angle carries a float's precision, so its tangent is taken at that precision too: 45 degrees
    // then gives exactly 1 and leaves the colours as they are.
    const double t = static_cast<float>(std::tan(a));
    // Bounds held within a range where truncation keeps their order against 0-255.
    auto bound = [](double v) { return static_cast<int>(std::min(std::max(v, -1024.0), 1024.0)); };
    const int hi = bound(t * 128 + 128);
    const int lo = bound(128 - t * 128);
    BYTE table[256];
    for (int i = 0; i < 256; ++i) {
        if (lo < i && i < hi)
            table[i] = static_cast<BYTE>(ClampByte(static_cast<int64_t>((i - 128) / t + 128)));
        else
            table[i] = i < hi ? 0 : 255;
    }
    ApplyColorTable(rows, r, table);
    return true;
}

bool AdjustBrightness(CImageFormat* image, const RECT* rect, int amount) {
    RasterRows rows;
    RECT r;
    if (!PrepareRect(image, rect, &rows, &r))
        return false;
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<BYTE>(ClampByte(static_cast<int64_t>(i) + amount));
    ApplyColorTable(rows, r, table);
    return true;
}

bool DropShadowRect(CImageFormat* image, const RECT* rect, int radius, int dx, int dy) {
    // The weights, 5 x 5 around the pixel; they sum to 65.
    static const int kWeights[5][5] = {
        {1, 1, 1, 1, 1}, {1, 4, 4, 4, 1}, {1, 4, 17, 4, 1}, {1, 4, 4, 4, 1}, {1, 1, 1, 1, 1},
    };
    RasterRows rows;
    RECT r;
    if (radius != 2 || !PrepareRect(image, rect, &rows, &r))
        return false;
    RECT moved = {static_cast<LONG>(std::max<int64_t>(static_cast<int64_t>(r.left) + dx, INT_MIN)),
                  static_cast<LONG>(std::max<int64_t>(static_cast<int64_t>(r.top) + dy, INT_MIN)),
                  static_cast<LONG>(std::min<int64_t>(static_cast<int64_t>(r.right) + dx, INT_MAX)),
                  static_cast<LONG>(std::min<int64_t>(static_cast<int64_t>(r.bottom) + dy, INT_MAX))};
    RECT s;
    if (!ClipRectToImage(image, &moved, &s))
        return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    try {
        // The rectangle's alpha with a ring of 2 zeros: neighbours outside the rectangle count nothing.
        const int pw = w + 4;
        std::vector<BYTE> alpha(static_cast<size_t>(pw) * (h + 4), 0);
        for (int y = 0; y < h; ++y) {
            const uint32_t* p = rows.Row32(r.top + y) + r.left;
            BYTE* a = &alpha[static_cast<size_t>(y + 2) * pw + 2];
            for (int x = 0; x < w; ++x)
                a[x] = static_cast<BYTE>(Alpha(p[x]));
        }
        std::vector<BYTE> shadow(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const BYTE* a = &alpha[static_cast<size_t>(y) * pw + x];
                int sum = 0;
                for (int j = 0; j < 5; ++j, a += pw)
                    for (int i = 0; i < 5; ++i)
                        sum += kWeights[j][i] * a[i];
                shadow[static_cast<size_t>(y) * w + x] = static_cast<BYTE>(sum / 65);
            }
        }

        // The shadow pixel at (x, y): black with the alpha cast from (x - dx, y - dy) of the rectangle.
        auto shadowAt = [&](int x, int y) -> uint32_t {
            if (x < s.left || x >= s.right || y < s.top || y >= s.bottom)
                return 0;
            const int64_t sx = static_cast<int64_t>(x) - dx - r.left, sy = static_cast<int64_t>(y) - dy - r.top;
            if (sx < 0 || sx >= w || sy < 0 || sy >= h)
                return 0;
            return static_cast<uint32_t>(shadow[static_cast<size_t>(sy) * w + static_cast<size_t>(sx)]) << 24;
        };
        const int left = std::min(r.left, s.left), top = std::min(r.top, s.top);
        const int right = std::max(r.right, s.right), bottom = std::max(r.bottom, s.bottom);
        for (int y = top; y < bottom; ++y) {
            uint32_t* p = rows.Row32(y);
            const bool rowInR = y >= r.top && y < r.bottom;
            for (int x = left; x < right; ++x) {
                if (rowInR && x >= r.left && x < r.right) {
                    // The picture over its shadow.
                    uint32_t result = shadowAt(x, y);
                    CompositeOverPixel(p[x], &result);
                    p[x] = result;
                } else {
                    CompositeOverPixel(shadowAt(x, y), &p[x]); // nothing where no shadow falls
                }
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
