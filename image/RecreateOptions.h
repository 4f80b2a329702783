// How an image is re-created at another size or colour depth. The settings store keeps the record in
// the registry as a fixed 29-byte image (alone, and inside the resize and paste settings), so the stored
// layout is a file format: it is written and read field by field, never as the object's memory.
#pragma once

#include "image/WinApi.h"

#include <cstddef>

// Palette and dithering choice for one indexed result depth; each byte is 0 or 1.
class CDepthOptions {
public:
    CDepthOptions() = default;
    CDepthOptions(BYTE recalculatePalette, BYTE applyDithering)
        : m_recalculatePalette(recalculatePalette), m_applyDithering(applyDithering) {}
    CDepthOptions(const CDepthOptions& other) = default;
    explicit CDepthOptions(const CDepthOptions* other);
    virtual ~CDepthOptions() = default;
    CDepthOptions& operator=(const CDepthOptions& other);

    BYTE m_recalculatePalette = 0; // palette built from the image's colours instead of the default one
    BYTE m_applyDithering = 0;
};

enum RecreateBlendChoice {
    kBlendNone = 0,
    kBlendWhite = 1,
    kBlendBlack = 2,
    kBlendScreenColor = 3,
    kBlendForegroundColor = 4,
    kBlendBackgroundColor = 5,
    kBlendCustomColor = 6,
};

class CRecreateOptions {
public:
    static const size_t kStoredSize = 29;

    CRecreateOptions() { SetDefaults(); }
    CRecreateOptions(const CRecreateOptions& other) = default;
    explicit CRecreateOptions(const CRecreateOptions* other);
    virtual ~CRecreateOptions() = default;
    CRecreateOptions& operator=(const CRecreateOptions& other);

    void SetDefaults();
    // Resample type 0, 1 or 100 and a blend choice below 7; the other fields take any value.
    bool IsValid() const;

    // Writes the kStoredSize-byte image: the four type words that carry no data are written as 0.
    void Store(BYTE* out) const;
    // Takes the data fields of a stored image when exactly kStoredSize bytes came and they are valid;
    // otherwise the record stays as it was and the result is false.
    bool Load(const BYTE* data, size_t size);

    BYTE m_resampleType;     // 0 bilinear, 1 bicubic, 100 nearest neighbour
    BYTE m_opacityThreshold; // pixels of the 32-bit intermediate with less opacity become transparent
    BYTE m_blendChoice;      // RecreateBlendChoice
    COLORREF m_customColor;  // the colour of kBlendCustomColor
    CDepthOptions m_depth8;
    CDepthOptions m_depth4;
    CDepthOptions m_depth1;
};
