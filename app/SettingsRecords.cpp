/*
 * Turns the settings records into fixed byte images and comma-separated texts, and back. Each
 * Store writes its fields at fixed offsets through PutInt or as single bytes, and the matching
 * Load reads the same offsets, so both must change together with the record's kStoredSize. Records
 * that embed recreate options validate them into a local copy and commit only after it loads. The
 * copy operations of records that own lists duplicate every non-null entry instead of sharing it.
 */
#include "app/SettingsRecords.h"

#include "image/FileIo.h"

#include <climits>

namespace {

void PutInt(BYTE* p, int value) {
    PutU32(p, static_cast<uint32_t>(value));
}

int GetInt(const BYTE* p) {
    return static_cast<int>(GetU32(p));
}

// Decimal conversion in the manner of atoi (blanks, a sign, digits up to the first other character), but
// clamped instead of overflowing.
int ParseNumber(const std::string& piece) {
    size_t at = 0;
    while (at < piece.size() && (piece[at] == ' ' || piece[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == '+' || piece[at] == '-'))
        negative = piece[at++] == '-';
    long long value = 0;
    for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
        value = value * 10 + (piece[at] - '0');
        // Capped at INT_MAX + 1, so a long run of digits cannot overflow and a negated cap gives
        // exactly INT_MIN. Example: "-99999999999" gives INT_MIN and "99999999999" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // Only the positive cap, INT_MAX + 1, can exceed INT_MAX here.
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// Pieces end at each "," and at the last character, so one comma after the last number adds nothing.
std::vector<int> SplitNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::string piece;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ',')
            piece += c;
        // Example: "120,80," gives 120 and 80, "1,,2" gives 1, 0 and 2, and an empty text gives no
        // numbers.
        if (c == ',' || i + 1 == text.size()) {
            numbers.push_back(ParseNumber(piece));
            piece.clear();
        }
    }
    return numbers;
}

} // namespace

void CGeneralSettings::Store(BYTE* out) const {
    // Layout: four ints at offsets 0, 4, 8 and 12, then three bytes at 16 to 18, 19 bytes in all.
    PutInt(out, m_startupImageType);
    PutInt(out + 4, m_bitmapZoom);
    PutInt(out + 8, m_iconZoom);
    PutInt(out + 12, m_cursorZoom);
    out[16] = m_associateBmp;
    out[17] = m_associateIco;
    out[18] = m_associateCur;
}

void CGeneralSettings::Load(const BYTE* data) {
    m_startupImageType = GetInt(data);
    m_bitmapZoom = GetInt(data + 4);
    m_iconZoom = GetInt(data + 8);
    m_cursorZoom = GetInt(data + 12);
    m_associateBmp = data[16];
    m_associateIco = data[17];
    m_associateCur = data[18];
}

void ClearImageFormatList(FormatSpecList& list) {
    list.clear();
}

void CopyImageFormatList(FormatSpecList& target, const FormatSpecList& source) {
    // A self-copy returns early, because clearing the target would first destroy the source's
    // entries.
    if (&target == &source)
        return;
    ClearImageFormatList(target);
    for (const auto& entry : source) {
        if (entry)
            target.push_back(std::make_unique<ImageFormatSpec>(*entry));
    }
}

CNewImageSettings::CNewImageSettings(const CNewImageSettings& other) {
    *this = other;
}

CNewImageSettings& CNewImageSettings::operator=(const CNewImageSettings& other) {
    if (this != &other) {
        m_depthIndex = other.m_depthIndex;
        m_sizeIndex = other.m_sizeIndex;
        m_customWidth = other.m_customWidth;
        m_customHeight = other.m_customHeight;
        m_square = other.m_square;
        m_imageSource = other.m_imageSource;
        CopyImageFormatList(m_formats, other.m_formats);
        m_sourceFile = other.m_sourceFile;
    }
    return *this;
}

void CNewImageSettings::Store(BYTE* out) const {
    // Layout: four ints in bytes 0 to 15, then two bytes at 16 and 17. The format list and the
    // source file are not stored.
    PutInt(out, m_depthIndex);
    PutInt(out + 4, m_sizeIndex);
    PutInt(out + 8, m_customWidth);
    PutInt(out + 12, m_customHeight);
    out[16] = m_square;
    out[17] = m_imageSource;
}

void CNewImageSettings::Load(const BYTE* data) {
    m_depthIndex = GetInt(data);
    m_sizeIndex = GetInt(data + 4);
    m_customWidth = GetInt(data + 8);
    m_customHeight = GetInt(data + 12);
    m_square = data[16];
    m_imageSource = data[17];
}

CPrintPageSettings::CPrintPageSettings() : m_metric(LocaleIsMetric()) {
    // The values are left, top, right, bottom: 20 mm sides with 25 mm top and bottom when metric,
    // else 0.75 inch sides with 1 inch top and bottom.
    if (m_metric)
        SetRect(&m_margins, 2000, 2500, 2000, 2500);
    else
        SetRect(&m_margins, 750, 1000, 750, 1000);
}

BYTE CPrintPageSettings::LocaleIsMetric() {
    char measure[8] = {};
    // LOCALE_IMEASURE is "0" for metric and "1" for the U.S. system; a failed query counts as not
    // metric.
    if (GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IMEASURE, measure, sizeof(measure)) == 0)
        return 0;
    return (measure[0] == '0' && measure[1] == '\0') ? 1 : 0;
}

void CPrintPageSettings::StoreMargins(BYTE* out) const {
    PutInt(out, m_margins.left);
    PutInt(out + 4, m_margins.top);
    PutInt(out + 8, m_margins.right);
    PutInt(out + 12, m_margins.bottom);
}

RECT CPrintPageSettings::LoadMargins(const BYTE* data) {
    RECT margins;
    SetRect(&margins, GetInt(data), GetInt(data + 4), GetInt(data + 8), GetInt(data + 12));
    return margins;
}

std::string CFlagList::Format() const {
    // One character per flag, even for a byte above 9, so that the flags after it keep their places.
    std::string text;
    for (BYTE flag : m_flags)
        text += flag ? '1' : '0';
    return text;
}

void CFlagList::Parse(const std::string& text) {
    m_flags.clear();
    for (char c : text)
        m_flags.push_back(c == '0' ? 0 : 1);
}

CColumnInfoList::CColumnInfoList(const CColumnInfoList& other) {
    *this = other;
}

CColumnInfoList& CColumnInfoList::operator=(const CColumnInfoList& other) {
    if (this != &other) {
        // Entries are copied, not shared, and null entries of the source are dropped.
        Clear();
        for (const auto& column : other.m_columns) {
            if (column)
                m_columns.push_back(std::make_unique<ColumnInfo>(*column));
        }
    }
    return *this;
}

bool CColumnInfoList::Format(std::string& indexText, std::string& widthText) const {
    indexText.clear();
    widthText.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i])
            return false;
        const char* separator = i + 1 < m_columns.size() ? "," : "";
        indexText += std::to_string(m_columns[i]->m_index) + separator;
        widthText += std::to_string(m_columns[i]->m_width) + separator;
    }
    return true;
}

void CColumnInfoList::Parse(const std::string& indexText, const std::string& widthText) {
    Clear();
    if (indexText.empty() || widthText.empty())
        return;
    const std::vector<int> indexes = SplitNumbers(indexText);
    const std::vector<int> widths = SplitNumbers(widthText);
    // Mismatched counts leave the list empty rather than pairing only part of the numbers.
    if (indexes.size() != widths.size())
        return;
    for (size_t i = 0; i < indexes.size(); ++i) {
        auto column = std::make_unique<ColumnInfo>();
        column->m_index = indexes[i];
        column->m_width = widths[i];
        m_columns.push_back(std::move(column));
    }
}

void CToolWindowState::Store(BYTE* out) const {
    // Layout: two bytes, then ints at offsets 2, 6 and 10, unaligned, 14 bytes in all.
    out[0] = m_visible;
    out[1] = m_floating;
    PutInt(out + 2, m_top);
    PutInt(out + 6, m_left);
    PutInt(out + 10, m_dockSide);
}

void CToolWindowState::Load(const BYTE* data) {
    m_visible = data[0];
    m_floating = data[1];
    m_top = GetInt(data + 2);
    m_left = GetInt(data + 6);
    m_dockSide = GetInt(data + 10);
}

void CDialogStatus::Store(BYTE* out) const {
    out[0] = m_remember;
    // The second byte is always written as 1; Load reads back only the first.
    out[1] = 1;
}

void CDialogStatus::Load(const BYTE* data) {
    m_remember = data[0];
}

void CResizeSettings::Store(BYTE* out) const {
    // Layout: width and height as 16-bit words at 0 and 2, the scale flag at 4 and the recreate
    // options from 5.
    PutU16(out, m_width);
    PutU16(out + 2, m_height);
    out[4] = m_scaleToFit;
    m_options.Store(out + 5);
}

bool CResizeSettings::Load(const BYTE* data) {
    // Loaded into a local first, so a rejected image leaves the record unchanged.
    CRecreateOptions options;
    if (!options.Load(data + 5, CRecreateOptions::kStoredSize))
        return false;
    m_width = GetU16(data);
    m_height = GetU16(data + 2);
    m_scaleToFit = data[4];
    m_options = options;
    return true;
}

void CPasteSettings::Store(BYTE* out) const {
    // The paste mode takes bytes 0 to 3, and the recreate options start at 4.
    PutInt(out, m_pasteMode);
    m_options.Store(out + 4);
}

bool CPasteSettings::Load(const BYTE* data) {
    CRecreateOptions options;
    if (!options.Load(data + 4, CRecreateOptions::kStoredSize))
        return false;
    m_pasteMode = GetInt(data);
    m_options = options;
    return true;
}
