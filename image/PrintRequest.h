// What the shell's print command hands to the editor's printing with the printer DC: where on the page
// the image goes, which formats are printed, the header and footer texts, the scaling options and how many
// copies, collated or not.
#pragma once

#include "image/WinApi.h"

#include <string>

// Two ints. As print options: the scaling mode (0: the image's size on the screen, scaled by the ratio
// of the screen's and the printer's pixels per inch; else scaled to the area), and in the low byte of
// the second a flag for scaling by a whole factor that keeps the image within the area.
class CIntPair {
public:
    CIntPair() = default;
    CIntPair(const CIntPair& other) = default;
    explicit CIntPair(const CIntPair* other);
    ~CIntPair() = default;
    CIntPair& operator=(const CIntPair& other) = default;
    CIntPair& operator=(const CIntPair* other);

    void Clear();
    void CopyFrom(const CIntPair* other);
    void Free() {}

    int32_t m_first = 0;
    int32_t m_second = 0;
};

class CPrintRequest {
public:
    CPrintRequest() { Reset(); }
    CPrintRequest(const CPrintRequest& other) = default;
    explicit CPrintRequest(const CPrintRequest* other);
    ~CPrintRequest() = default;
    CPrintRequest& operator=(const CPrintRequest& other) = default;
    CPrintRequest& operator=(const CPrintRequest* other);

    void Reset();
    // Copies every field (nothing for null); the options are shared, not copied.
    void CopyFrom(const CPrintRequest* other);
    void Free() {}

    RECT m_area;            // printer device units: where header, image and footer are laid out
    int32_t m_firstFormat;  // from 1; 0 and 0 print the format shown
    int32_t m_lastFormat;
    std::string m_header;   // codes of ExpandHeaderFooter
    std::string m_footer;
    CIntPair* m_options;    // borrowed, may be null
    int32_t m_copies;       // how many times the formats are printed; below 1 counts as 1
    bool m_collate;         // each copy whole in turn, rather than each page's copies together
};
