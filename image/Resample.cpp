#include "image/Resample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <exception>
#include <vector>

namespace {

const int kChannels = 4; // blue, green, red, alpha
const int kAlpha = 3;

// One axis of the scaling: destination position i takes sum over k of weight[i x count + k] x
// source[index[i x count + k]], k from 0 to count - 1. Every position has the same number of taps (the
// shorter lists are padded with weight 0 on their last index), so the loops over them have a fixed length.
// Built once per call.
//
// Shrinking: exact area averaging in whole units. Every source pixel counts `dst` units and every
// destination pixel collects `src` units; a weight is the overlap in units, so weights are integers and
// the sums along the axis stay exact integers in a double (below 2^53 for any image memory can hold).
// `norm` is then `src`, the units one destination pixel collects.
// Growing: interpolation at x = i x src / dst - 0.5 (bilinear or Catmull-Rom), indices clamped to
// the edge pixels; `norm` is 1.
// Equal sizes: the identity; `norm` is 1.
struct AxisTaps {
    int count = 0;
    std::vector<int> index;
    std::vector<double> weight;
    double norm = 1;
};

int Clamp(int64_t v, int lo, int hi) { return static_cast<int>(v < lo ? lo : (v > hi ? hi : v)); }

// Catmull-Rom weights of the samples at x0 - 1, x0, x0 + 1, x0 + 2 for the fraction t.
void CatmullRomWeights(double t, double w[4]) {
    w[0] = t * (t * (2 - t) - 1) / 2;
    w[1] = (t * t * (3 * t - 5) + 2) / 2;
    w[2] = t * (t * (4 - 3 * t) + 1) / 2;
    w[3] = t * t * (t - 1) / 2;
}

void BuildTaps(int src, int dst, int mode, AxisTaps* taps) {
    std::vector<int> start(1, 0);
    std::vector<int> index;
    std::vector<double> weight;
    start.reserve(static_cast<size_t>(dst) + 1);
    taps->norm = 1;
    if (src == dst) {
        for (int i = 0; i < dst; ++i) {
            index.push_back(i);
            weight.push_back(1);
            start.push_back(static_cast<int>(index.size()));
        }
    } else if (dst < src) {
        // Destination pixel i covers units [i x src, (i + 1) x src); source pixel s covers [s x dst, (s + 1) x dst).
        for (int i = 0; i < dst; ++i) {
            const int64_t begin = static_cast<int64_t>(i) * src;
            const int64_t end = begin + src;
            for (int64_t s = begin / dst; s * dst < end; ++s) {
                const int64_t lo = s * dst > begin ? s * dst : begin;
                const int64_t hi = (s + 1) * dst < end ? (s + 1) * dst : end;
                if (hi > lo) {
                    index.push_back(static_cast<int>(s));
                    weight.push_back(static_cast<double>(hi - lo));
                }
            }
            start.push_back(static_cast<int>(index.size()));
        }
        taps->norm = src;
    } else {
        for (int i = 0; i < dst; ++i) {
            // x = i x src / dst - 1/2 = (2 i src - dst) / (2 dst), split exactly into floor and fraction.
            const int64_t num = 2 * static_cast<int64_t>(i) * src - dst;
            const int64_t den = 2 * static_cast<int64_t>(dst);
            int64_t x0 = num / den;
            if (num % den < 0)
                --x0;
            const double t = static_cast<double>(num - x0 * den) / static_cast<double>(den);
            if (mode == 1) {
                double w[4];
                CatmullRomWeights(t, w);
                for (int k = 0; k < 4; ++k) {
                    index.push_back(Clamp(x0 - 1 + k, 0, src - 1));
                    weight.push_back(w[k]);
                }
            } else {
                index.push_back(Clamp(x0, 0, src - 1));
                weight.push_back(1 - t);
                index.push_back(Clamp(x0 + 1, 0, src - 1));
                weight.push_back(t);
            }
            start.push_back(static_cast<int>(index.size()));
        }
    }
    int count = 1;
    for (int i = 0; i < dst; ++i)
        count = std::max(count, start[i + 1] - start[i]);
    taps->count = count;
    taps->index.assign(static_cast<size_t>(dst) * count, 0);
    taps->weight.assign(static_cast<size_t>(dst) * count, 0.0);
    for (int i = 0; i < dst; ++i) {
        const size_t at = static_cast<size_t>(i) * count;
        const int n = start[i + 1] - start[i];
        for (int k = 0; k < count; ++k) {
            // Padding repeats the last index with weight 0: adding 0 leaves a sum as it is.
            taps->index[at + k] = index[start[i] + std::min(k, n - 1)];
            taps->weight[at + k] = k < n ? weight[start[i] + k] : 0.0;
        }
    }
}

// Two values n / d rounded half up, as 32-bit lanes that the caller limits to 0..255 by saturation: at
// most 0 when n <= 0 and at least 255 when n >= 255 d (d > 0). The quotient is truncated and then
// corrected by the remainder; the result is exact while n and d are integers below 2^53. The quotient is
// estimated with the reciprocal of d: it is off by at most one, and only next to a whole number, where
// the correction takes it back to the same result. That correction is rare, so it is a branch; the
// rounding goes either way at random, so it is not.
inline __m128i RoundedQuotients(__m128d n, __m128d d, __m128d reciprocal) {
    const __m128d one = _mm_set1_pd(1.0);
    __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(n, reciprocal)));
    __m128d r = _mm_sub_pd(n, _mm_mul_pd(q, d));
    __m128d below = _mm_cmplt_pd(r, _mm_setzero_pd());
    if (_mm_movemask_pd(_mm_or_pd(below, _mm_cmpge_pd(r, d)))) {
        q = _mm_sub_pd(q, _mm_and_pd(below, one));
        r = _mm_add_pd(r, _mm_and_pd(below, d));
        const __m128d above = _mm_cmpge_pd(r, d);
        q = _mm_add_pd(q, _mm_and_pd(above, one));
        r = _mm_sub_pd(r, _mm_and_pd(above, d));
    }
    q = _mm_add_pd(q, _mm_and_pd(_mm_cmpge_pd(_mm_add_pd(r, r), d), one));
    return _mm_cvttpd_epi32(q);
}

// Pixel i of a row of four doubles per pixel: sum over its taps of weight x value, in tap order, two
// channels to a register. Count is the tap count when known at compile time, else 0.
template <int Count>
void ApplyTaps(const AxisTaps& taps, int n, const double* in, double* out) {
    const int count = Count ? Count : taps.count;
    const int* index = taps.index.data();
    const double* weight = taps.weight.data();
    for (int i = 0; i < n; ++i, index += count, weight += count, out += kChannels) {
        __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
        for (int k = 0; k < count; ++k) {
            const double* v = in + static_cast<size_t>(index[k]) * kChannels;
            const __m128d w = _mm_set1_pd(weight[k]);
            lo = _mm_add_pd(lo, _mm_mul_pd(w, _mm_loadu_pd(v)));
            hi = _mm_add_pd(hi, _mm_mul_pd(w, _mm_loadu_pd(v + 2)));
        }
        _mm_storeu_pd(out, lo);
        _mm_storeu_pd(out + 2, hi);
    }
}

void ApplyTaps(const AxisTaps& taps, int n, const double* in, double* out) {
    switch (taps.count) {
    case 1:
        ApplyTaps<1>(taps, n, in, out);
        break;
    case 2:
        ApplyTaps<2>(taps, n, in, out);
        break;
    case 3:
        ApplyTaps<3>(taps, n, in, out);
        break;
    case 4:
        ApplyTaps<4>(taps, n, in, out);
        break;
    default:
        ApplyTaps<0>(taps, n, in, out);
        break;
    }
}

class Resampler {
public:
    Resampler(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight, int mode)
        : m_dst(dst), m_dstWidth(dstWidth), m_dstHeight(dstHeight), m_src(src), m_srcWidth(srcWidth),
          m_srcHeight(srcHeight), m_mode(mode) {}

    void Run() {
        BuildTaps(m_srcWidth, m_dstWidth, m_mode, &m_columns);
        BuildTaps(m_srcHeight, m_dstHeight, m_mode, &m_rows);
        const size_t dstValues = static_cast<size_t>(m_dstWidth) * kChannels;
        m_sourceRow.resize(static_cast<size_t>(m_srcWidth) * kChannels);
        // One window row per vertical tap, and never fewer than four.
        m_windowRows = std::max(m_rows.count, 4);
        m_window.resize(static_cast<size_t>(m_windowRows) * dstValues);
        m_windowRow.assign(static_cast<size_t>(m_windowRows), -1);
        m_windowUse.assign(static_cast<size_t>(m_windowRows), 0);
        m_rowPointers.resize(static_cast<size_t>(m_rows.count));

        const double norm = m_columns.norm * m_rows.norm;
        const int count = m_rows.count;
        for (int k = 0; k < m_dstHeight; ++k) {
            const int* index = &m_rows.index[static_cast<size_t>(k) * count];
            const double* weight = &m_rows.weight[static_cast<size_t>(k) * count];
            for (int t = 0; t < count; ++t)
                m_rowPointers[t] = HorizontalRow(index[t], k + 1);
            BYTE* out = m_dst + static_cast<size_t>(k) * dstValues;
            switch (count) {
            case 1:
                SumRows<1>(weight, out, norm);
                break;
            case 2:
                SumRows<2>(weight, out, norm);
                break;
            case 3:
                SumRows<3>(weight, out, norm);
                break;
            case 4:
                SumRows<4>(weight, out, norm);
                break;
            default:
                SumRows<0>(weight, out, norm);
                break;
            }
        }
    }

private:
    // Destination row `out` from the window rows: per pixel the sums start at 0 and take the rows in tap
    // order, two values to a register, and go straight to WritePixel. Count is the tap count when known at
    // compile time, else 0.
    template <int Count>
    void SumRows(const double* weight, BYTE* out, double norm) {
        const int count = Count ? Count : m_rows.count;
        __m128d w[Count ? Count : 1];
        const double* row[Count ? Count : 1];
        for (int t = 0; t < (Count ? Count : 0); ++t) {
            w[t] = _mm_set1_pd(weight[t]);
            row[t] = m_rowPointers[t];
        }
        const double perNorm = 1.0 / norm;
        const size_t values = static_cast<size_t>(m_dstWidth) * kChannels;
        for (size_t v = 0; v < values; v += kChannels, out += kChannels) {
            __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
            for (int t = 0; t < count; ++t) {
                const __m128d wt = Count ? w[t] : _mm_set1_pd(weight[t]);
                const double* in = (Count ? row[t] : m_rowPointers[t]) + v;
                lo = _mm_add_pd(lo, _mm_mul_pd(wt, _mm_loadu_pd(in)));
                hi = _mm_add_pd(hi, _mm_mul_pd(wt, _mm_loadu_pd(in + 2)));
            }
            WritePixel(lo, hi, out, norm, perNorm);
        }
    }

    // Source row y premultiplied and resampled to the destination width. The rows of recent destination
    // rows are kept, so each source row is converted once while the vertical taps slide over it; the row
    // least recently used makes room (user: 1 + the destination row, 0 for an empty slot).
    const double* HorizontalRow(int y, int user) {
        int slot = 0;
        for (int i = 0; i < m_windowRows; ++i) {
            if (m_windowRow[i] == y) {
                m_windowUse[i] = user;
                return &m_window[static_cast<size_t>(i) * m_dstWidth * kChannels];
            }
            if (m_windowUse[i] < m_windowUse[slot] ||
                (m_windowUse[i] == m_windowUse[slot] && m_windowRow[i] < m_windowRow[slot]))
                slot = i;
        }
        // Colour channels carry colour x alpha and the alpha channel the alpha: both exact integers.
        const BYTE* p = m_src + static_cast<size_t>(y) * m_srcWidth * kChannels;
        double* s = m_sourceRow.data();
        for (int x = 0; x < m_srcWidth; ++x, p += kChannels, s += kChannels) {
            const int a = p[kAlpha];
            s[0] = p[0] * a;
            s[1] = p[1] * a;
            s[2] = p[2] * a;
            s[kAlpha] = a;
        }
        double* out = &m_window[static_cast<size_t>(slot) * m_dstWidth * kChannels];
        ApplyTaps(m_columns, m_dstWidth, m_sourceRow.data(), out);
        m_windowRow[slot] = y;
        m_windowUse[slot] = user;
        return out;
    }

    // Colour = sum(w c a) / sum(w a) and alpha = sum(w a) / norm, each rounded half up, from the sums
    // blue, green and red, alpha; a pixel whose alpha is 0.001 or less becomes 0.
    static void WritePixel(__m128d bg, __m128d ra, BYTE* out, double norm, double perNorm) {
        const double a = _mm_cvtsd_f64(_mm_unpackhi_pd(ra, ra));
        if (a * 1000 <= norm) {
            std::memset(out, 0, kChannels);
            return;
        }
        // Blue and green over alpha, red over alpha and alpha over the norm.
        const double perAlpha = 1.0 / a;
        const __m128i bgq = RoundedQuotients(bg, _mm_set1_pd(a), _mm_set1_pd(perAlpha));
        const __m128i raq = RoundedQuotients(ra, _mm_set_pd(norm, a), _mm_set_pd(perNorm, perAlpha));
        const __m128i bgra = _mm_unpacklo_epi64(bgq, raq);
        const __m128i words = _mm_packs_epi32(bgra, bgra); // saturating: then 0..255 below
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out, &bytes, kChannels);
    }

    BYTE* m_dst;
    int m_dstWidth;
    int m_dstHeight;
    const BYTE* m_src;
    int m_srcWidth;
    int m_srcHeight;
    int m_mode;
    AxisTaps m_columns;
    AxisTaps m_rows;
    std::vector<double> m_sourceRow;
    int m_windowRows = 0;
    std::vector<double> m_window;
    std::vector<int> m_windowRow;
    std::vector<int> m_windowUse;
    std::vector<const double*> m_rowPointers;
};

// Destination column j takes source column (src x j + src / 2) / dst, rows likewise.
void ResampleNearest(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight) {
    std::vector<size_t> columnOffset(static_cast<size_t>(dstWidth));
    for (int j = 0; j < dstWidth; ++j)
        columnOffset[j] =
            static_cast<size_t>((static_cast<int64_t>(srcWidth) * j + srcWidth / 2) / dstWidth) * kChannels;
    const size_t srcStride = static_cast<size_t>(srcWidth) * kChannels;
    const size_t dstStride = static_cast<size_t>(dstWidth) * kChannels;
    int64_t previous = -1;
    for (int i = 0; i < dstHeight; ++i) {
        BYTE* out = dst + i * dstStride;
        const int64_t y = (static_cast<int64_t>(srcHeight) * i + srcHeight / 2) / dstHeight;
        if (y == previous) {
            std::memcpy(out, out - dstStride, dstStride);
            continue;
        }
        const BYTE* row = src + static_cast<size_t>(y) * srcStride;
        for (int j = 0; j < dstWidth; ++j)
            std::memcpy(out + static_cast<size_t>(j) * kChannels, row + columnOffset[j], kChannels);
        previous = y;
    }
}

} // namespace

bool ResampleImage(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight, int mode) {
    if (!dst || !src || dstWidth < 1 || dstHeight < 1 || srcWidth < 1 || srcHeight < 1)
        return false;
    // Blocks this large cannot be addressed; refusing them keeps every offset below in range.
    const int64_t limit = INT_MAX / kChannels;
    if (static_cast<int64_t>(dstWidth) * dstHeight > limit || static_cast<int64_t>(srcWidth) * srcHeight > limit)
        return false;
    try {
        if (mode == 0 || mode == 1) {
            Resampler resampler(dst, dstWidth, dstHeight, src, srcWidth, srcHeight, mode);
            resampler.Run();
        } else {
            ResampleNearest(dst, dstWidth, dstHeight, src, srcWidth, srcHeight);
        }
    } catch (const std::exception&) {
        return false; // working rows could not be allocated; nothing was written yet
    }
    return true;
}
