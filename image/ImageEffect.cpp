/*
 * Builds effect requests. The default constructor zeroes every field except m_commit; the typed
 * one adds the shadow defaults and, for a type listed in kPresets, copies its 3x3 kernel, divisor
 * and bias.
 */
#include "image/ImageEffect.h"

namespace {

struct KernelPreset {
    int type;
    int32_t kernel[9];
    int32_t divisor;
    int32_t bias;
};

// A divisor of 0 means no division, so emboss only adds 127; edges divide by -1 and add 255. Types
// without a row keep an empty kernel, so Kernel() returns null.
const KernelPreset kPresets[] = {
    {kEffectSmooth, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 16, 0},
    {kEffectBlur, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
    {kEffectSharpen, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},
    {kEffectEdges, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, -1, 255},
    {kEffectEmboss, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 0, 127},
};

} // namespace

CImageEffect::CImageEffect()
    : m_type(0), m_phase(0), m_columns(0), m_rows(0), m_divisor(0), m_bias(0), m_amount(0), m_commit(1),
      m_shadowRadius(0), m_shadowOffsetX(0), m_shadowOffsetY(0) {}

CImageEffect::CImageEffect(int type) : CImageEffect() {
    m_type = type;
    m_shadowRadius = 2;
    m_shadowOffsetX = 1;
    m_shadowOffsetY = 1;
    // There is no break, so a type listed twice would take its last row.
    for (const KernelPreset& preset : kPresets) {
        if (preset.type != type)
            continue;
        m_coefficients.assign(preset.kernel, preset.kernel + 9);
        m_columns = 3;
        m_rows = 3;
        m_divisor = preset.divisor;
        m_bias = preset.bias;
    }
}
