/*
 * Copies, defaults, checks and serializes the re-create settings to and from their fixed stored
 * image. Store writes each field at its own offset and zeroes the type words; Load reads into a
 * scratch record, checks it with IsValid and only then assigns it, so a rejected image leaves the
 * record untouched. The pointer constructors copy from another record only when one is given.
 */
#include "image/RecreateOptions.h"

#include "image/FileIo.h"

namespace {

// Offsets of the stored image; the words at 0, 11, 17 and 23 carry no data.
const size_t kResampleAt = 4;
const size_t kThresholdAt = 5;
const size_t kBlendAt = 6;
// The colour takes bytes 7 to 10, so the next type word starts at 11; depth pairs then sit between
// the words, ending with bytes 27 and 28 of 29.
const size_t kColorAt = 7;
const size_t kDepth8At = 15;
const size_t kDepth4At = 21;
const size_t kDepth1At = 27;
const size_t kTypeWordsAt[] = {0, 11, 17, 23};

} // namespace

// With null the members keep their defaults of 0.
CDepthOptions::CDepthOptions(const CDepthOptions* other) {
    if (other)
        *this = *other;
}

CDepthOptions& CDepthOptions::operator=(const CDepthOptions& other) {
    if (this != &other) {
        m_recalculatePalette = other.m_recalculatePalette;
        m_applyDithering = other.m_applyDithering;
    }
    return *this;
}

CRecreateOptions::CRecreateOptions(const CRecreateOptions* other) {
    // Defaults come first, so a null pointer leaves the default record.
    SetDefaults();
    if (other)
        *this = *other;
}

CRecreateOptions& CRecreateOptions::operator=(const CRecreateOptions& other) {
    if (this != &other) {
        m_resampleType = other.m_resampleType;
        m_opacityThreshold = other.m_opacityThreshold;
        m_blendChoice = other.m_blendChoice;
        m_customColor = other.m_customColor;
        m_depth8 = other.m_depth8;
        m_depth4 = other.m_depth4;
        m_depth1 = other.m_depth1;
    }
    return *this;
}

void CRecreateOptions::SetDefaults() {
    m_resampleType = 0;
    m_opacityThreshold = 128;
    m_blendChoice = kBlendWhite;
    m_customColor = RGB(255, 255, 255);
    m_depth8 = CDepthOptions(1, 0);
    m_depth4 = CDepthOptions(0, 1);
    m_depth1 = CDepthOptions(0, 1);
}

bool CRecreateOptions::IsValid() const {
    // Threshold, colour and depth bytes are not checked.
    return (m_resampleType < 2 || m_resampleType == 100) && m_blendChoice < 7;
}

void CRecreateOptions::Store(BYTE* out) const {
    if (!out)
        return;
    for (size_t at : kTypeWordsAt)
        PutU32(out + at, 0);
    out[kResampleAt] = m_resampleType;
    out[kThresholdAt] = m_opacityThreshold;
    out[kBlendAt] = m_blendChoice;
    PutU32(out + kColorAt, m_customColor);
    const CDepthOptions* depths[] = {&m_depth8, &m_depth4, &m_depth1};
    const size_t depthAt[] = {kDepth8At, kDepth4At, kDepth1At};
    for (int i = 0; i < 3; ++i) {
        // Each depth takes two bytes: the palette choice, then the dithering choice.
        out[depthAt[i]] = depths[i]->m_recalculatePalette;
        out[depthAt[i] + 1] = depths[i]->m_applyDithering;
    }
}

bool CRecreateOptions::Load(const BYTE* data, size_t size) {
    if (!data || size != kStoredSize)
        return false;
    // Every data field of scratch is overwritten from the image.
    CRecreateOptions scratch;
    scratch.m_resampleType = data[kResampleAt];
    scratch.m_opacityThreshold = data[kThresholdAt];
    scratch.m_blendChoice = data[kBlendAt];
    scratch.m_customColor = GetU32(data + kColorAt);
    scratch.m_depth8 = CDepthOptions(data[kDepth8At], data[kDepth8At + 1]);
    scratch.m_depth4 = CDepthOptions(data[kDepth4At], data[kDepth4At + 1]);
    scratch.m_depth1 = CDepthOptions(data[kDepth1At], data[kDepth1At + 1]);
    // Invalid data is rejected before anything is assigned.
    if (!scratch.IsValid())
        return false;
    *this = scratch;
    return true;
}
