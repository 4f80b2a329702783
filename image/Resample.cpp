#include "image/Resample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace {

const int kChannels = 4; // blue, green, red, alpha
const int kAlpha = 3;

// One axis of the scaling: destination position i takes sum over k of weight[k] x source[index[k]],
// k from start[i] to start[i + 1] - 1. Built once per call.
//
// Shrinking: exact area averaging in whole units. Every source pixel counts `dst` units and every
// destination pixel collects `src` units; a weight is the overlap in units, so weights are integers and
// the sums along the axis stay exact integers in a double (below 2^53 for any image memory can hold).
// `norm` is then `src`, the units one destination pixel collects.
// Growing: interpolation at x = i x src / dst - 0.5 (bilinear or Catmull-Rom), indices clamped to
// the edge pixels; `norm` is 1.
// Equal sizes: the identity; `norm` is 1.
struct AxisTaps {
    std::vector<int> start;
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
    taps->start.assign(1, 0);
    taps->start.reserve(static_cast<size_t>(dst) + 1);
    if (src == dst) {
        for (int i = 0; i < dst; ++i) {
            taps->index.push_back(i);
            taps->weight.push_back(1);
            taps->start.push_back(static_cast<int>(taps->index.size()));
        }
        taps->norm = 1;
        return;
    }
    if (dst < src) {
        // Destination pixel i covers units [i x src, (i + 1) x src); source pixel s covers [s x dst, (s + 1) x dst).
        for (int i = 0; i < dst; ++i) {
            const int64_t begin = static_cast<int64_t>(i) * src;
            const int64_t end = begin + src;
            for (int64_t s = begin / dst; s * dst < end; ++s) {
                const int64_t lo = s * dst > begin ? s * dst : begin;
                const int64_t hi = (s + 1) * dst < end ? (s + 1) * dst : end;
                if (hi > lo) {
                    taps->index.push_back(static_cast<int>(s));
                    taps->weight.push_back(static_cast<double>(hi - lo));
                }
            }
            taps->start.push_back(static_cast<int>(taps->index.size()));
        }
        taps->norm = src;
        return;
    }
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
                taps->index.push_back(Clamp(x0 - 1 + k, 0, src - 1));
                taps->weight.push_back(w[k]);
            }
        } else {
            taps->index.push_back(Clamp(x0, 0, src - 1));
            taps->weight.push_back(1 - t);
            taps->index.push_back(Clamp(x0 + 1, 0, src - 1));
            taps->weight.push_back(t);
        }
        taps->start.push_back(static_cast<int>(taps->index.size()));
    }
    taps->norm = 1;
}

// n / d rounded half up for n >= 0, d > 0; exact while n and d are integers below 2^53.
double RoundedQuotient(double n, double d) {
    double q = std::floor(n / d);
    double r = n - q * d;
    if (r < 0) {
        q -= 1;
        r += d;
    } else if (r >= d) {
        q += 1;
        r -= d;
    }
    return 2 * r >= d ? q + 1 : q;
}

BYTE ToByte(double v) { return static_cast<BYTE>(v <= 0 ? 0 : (v >= 255 ? 255 : v)); }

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
        m_window.resize(kWindowRows * dstValues);
        m_sum.resize(dstValues);
        for (int& tag : m_windowRow)
            tag = -1;

        const double norm = m_columns.norm * m_rows.norm;
        for (int k = 0; k < m_dstHeight; ++k) {
            std::fill(m_sum.begin(), m_sum.end(), 0.0);
            for (int t = m_rows.start[k]; t < m_rows.start[k + 1]; ++t) {
                const double* row = HorizontalRow(m_rows.index[t]);
                const double w = m_rows.weight[t];
                for (size_t v = 0; v < dstValues; ++v)
                    m_sum[v] += w * row[v];
            }
            WriteRow(m_dst + static_cast<size_t>(k) * m_dstWidth * kChannels, norm);
        }
    }

private:
    static const int kWindowRows = 4;

    // Source row y premultiplied and resampled to the destination width; the last four rows are kept,
    // so each source row is converted once while the vertical taps slide over it.
    const double* HorizontalRow(int y) {
        int slot = 0;
        for (int i = 0; i < kWindowRows; ++i) {
            if (m_windowRow[i] == y)
                return &m_window[static_cast<size_t>(i) * m_dstWidth * kChannels];
            if (m_windowRow[i] < m_windowRow[slot])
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
        for (int i = 0; i < m_dstWidth; ++i) {
            double b = 0, g = 0, r = 0, a = 0;
            for (int t = m_columns.start[i]; t < m_columns.start[i + 1]; ++t) {
                const double* v = &m_sourceRow[static_cast<size_t>(m_columns.index[t]) * kChannels];
                const double w = m_columns.weight[t];
                b += w * v[0];
                g += w * v[1];
                r += w * v[2];
                a += w * v[kAlpha];
            }
            double* o = out + static_cast<size_t>(i) * kChannels;
            o[0] = b;
            o[1] = g;
            o[2] = r;
            o[kAlpha] = a;
        }
        m_windowRow[slot] = y;
        return out;
    }

    // Colour = sum(w c a) / sum(w a) and alpha = sum(w a) / norm, each rounded half up; a pixel whose
    // alpha is 0.001 or less becomes 0.
    void WriteRow(BYTE* out, double norm) {
        const double* v = m_sum.data();
        for (int i = 0; i < m_dstWidth; ++i, v += kChannels, out += kChannels) {
            const double a = v[kAlpha];
            if (a * 1000 <= norm) {
                std::memset(out, 0, kChannels);
                continue;
            }
            for (int c = 0; c < kAlpha; ++c) {
                const double n = v[c];
                out[c] = n <= 0 ? 0 : (n >= 255 * a ? 255 : ToByte(RoundedQuotient(n, a)));
            }
            out[kAlpha] = a >= 255 * norm ? 255 : ToByte(RoundedQuotient(a, norm));
        }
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
    std::vector<double> m_window;
    int m_windowRow[kWindowRows] = {};
    std::vector<double> m_sum;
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
