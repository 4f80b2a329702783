// One request for an image effect, sent by the effect commands and the adjustment dialog to the
// canvas. It lives for one call and is never stored; it owns its kernel, so copies are independent.
#pragma once

#include "image/WinApi.h"

#include <vector>

enum ImageEffectType {
    kEffectGrayscale = 1,
    kEffectSmooth = 2,
    kEffectBlur = 3,
    kEffectSharpen = 4,
    kEffectEdges = 5,
    kEffectEmboss = 6,
    kEffectDropShadow = 7,
    kEffectBrightness = 8,
    kEffectContrast = 9,
    kEffectOpacity = 10,
};

enum ImageEffectPhase {
    kEffectFirst = 0,      // first application
    kEffectNextPreview = 1, // the sender has undone the previous preview
    kEffectEnd = 2,        // end of the preview: nothing is applied
};

class CImageEffect {
public:
    // Every field 0 except commit 1.
    CImageEffect();
    // The preset of the type: its kernel, divisor and bias; phase 0, amount 0, commit 1, shadow radius 2
    // and offset (1, 1).
    explicit CImageEffect(int type);

    // Kernel coefficients row by row, or null when the type has none.
    const int32_t* Kernel() const { return m_coefficients.empty() ? nullptr : m_coefficients.data(); }

    int32_t m_type;
    int32_t m_phase;
    std::vector<int32_t> m_coefficients; // m_columns x m_rows values
    int32_t m_columns;
    int32_t m_rows;
    int32_t m_divisor; // the weighted sum is divided by it (0: not divided)
    int32_t m_bias;    // added after the division
    int32_t m_amount;  // brightness or contrast change, opacity percent; negative lowers
    BYTE m_commit;     // set: the canvas marks the image modified and restores its tool afterwards
    int32_t m_shadowRadius;
    int32_t m_shadowOffsetX;
    int32_t m_shadowOffsetY;
};
