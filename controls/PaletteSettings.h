// How a palette is applied to an image; shared by the settings records and the control descriptions.
#pragma once

// 0 nearest colour, 1 keep the indexes, 2 dither.
class CPaletteSettings {
public:
    CPaletteSettings() = default;
    CPaletteSettings(const CPaletteSettings& other) = default;
    // Null gives the defaults.
    explicit CPaletteSettings(const CPaletteSettings* other) {
        if (other)
            CopyFrom(*other);
    }
    virtual ~CPaletteSettings() = default;
    CPaletteSettings& operator=(const CPaletteSettings& other) = default;

    void Reset() { m_applyType = 0; }
    void CopyFrom(const CPaletteSettings& other) { m_applyType = other.m_applyType; }

    int m_applyType = 0;
};
