// Text rendered into the pixels of the image object: GDI draws it into a scratch section, whose lit pixels
// then decide which image pixels receive the colour.
#include "codec/CodecDrawing.h"

#include "codec/CodecGdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using codec_gdi::GdiObject;
using codec_gdi::MemoryDc;
using codec_gdi::ScreenDc;
using codec_gdi::Selection;

namespace {

// A font made from a description, or the stock GUI font when that fails; the made one is deleted.
class TextFont {
public:
    // If CreateFontIndirectA returns null, get falls back to the stock GUI font, which is returned
    // directly and never stored in m_font.
    explicit TextFont(const LOGFONTA& description) : m_font(CreateFontIndirectA(&description)) {}
    HFONT get() const
    {
        return m_font.get() ? m_font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }

private:
    GdiObject<HFONT> m_font;
};

// Text is drawn white on an opaque black background. Every lit pixel then has a non-zero first
// (blue) byte and every other pixel is 0, so the scan loops test only that byte.
void PrepareTextDc(HDC dc)
{
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
}

} // namespace

int CCodecImage::RenderText(HDC dc, int x, int y, const char* text, RGBQUAD color, const char* faceName, int height,
                            int weight, BYTE italic, BYTE underline, bool setAlpha)
{
    if (!m_block || !text)
        return 1;
    MemoryDc memory(dc);
    if (!memory.get())
        return 1;
    // Zeroed first so that each LOGFONT field not set here is 0. strncpy with LF_FACESIZE - 1
    // leaves the last byte 0 as the terminator.
    LOGFONTA description = {};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfItalic = italic;
    description.lfUnderline = underline;
    if (faceName)
        std::strncpy(description.lfFaceName, faceName, LF_FACESIZE - 1);
    TextFont font(description);
    Selection fontSelected(memory.get(), font.get());
    PrepareTextDc(memory.get());

    RECT bounds = {0, 0, 0, 0};
    // DT_CALCRECT only measures: it fills bounds with the extent of the text and draws nothing.
    DrawTextA(memory.get(), text, -1, &bounds, DT_CALCRECT);
    const int textWidth = bounds.right - bounds.left;
    const int textHeight = bounds.bottom - bounds.top;
    // Room on the right for an italic overhang.
    const int sectionWidth = textWidth + textHeight;
    if (textHeight <= 0 || sectionWidth <= 0)
        return 1;
    BYTE* bits = nullptr;
    uint32_t stride = 0;
    // Section rows lie stride bytes apart, with three bytes per pixel; bits points into the
    // section's memory while section exists.
    GdiObject<HBITMAP> section(codec_gdi::CreateSection24(memory.get(), sectionWidth, textHeight, &bits, &stride));
    if (!section.get())
        return 1;
    {
        Selection sectionSelected(memory.get(), section.get());
        if (!sectionSelected.ok())
            return 1;
        // The whole section, so that the overhang of italic text is drawn too.
        RECT area = {0, 0, sectionWidth, textHeight};
        DrawTextA(memory.get(), text, -1, &area, 0);
        // GdiFlush makes the queued drawing reach bits before the loops below read it.
        GdiFlush();
    }

    // Both count rows from the bottom.
    const int64_t baseRow = int64_t{GetHeight()} - y - 1;
    for (int j = 0; j < textHeight; ++j) {
        const BYTE* row = bits + static_cast<size_t>(j) * stride;
        for (int i = 0; i < sectionWidth; ++i) {
            if (row[3 * i] == 0)
                continue;
            const int64_t px = int64_t{x} + i;
            const int64_t py = baseRow + j;
            // Pixels outside the image are skipped, so text may start at a negative x or run past
            // any edge.
            if (px >= 0 && px < GetWidth() && py >= 0 && py < GetHeight())
                SetPixelRgba(static_cast<int32_t>(px), static_cast<int32_t>(py), color, setAlpha);
        }
    }
    return 1;
}

int CCodecImage::RenderTextBox(HDC dc, int x, int y, const CTextBoxInfo* info, bool setAlpha)
{
    if (!m_block || !info)
        return -1;
    ScreenDc screen;
    // With no DC given, the screen DC is the one the memory DC is made compatible with.
    if (!dc)
        dc = screen.get();
    MemoryDc memory(dc);
    if (!memory.get())
        return 1;
    LOGFONTA description = info->font;
    // Terminates the copied face name even if the caller filled the whole array.
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    TextFont font(description);
    Selection fontSelected(memory.get(), font.get());
    PrepareTextDc(memory.get());

    // Painted colours are opaque: with setAlpha the alpha plane takes their fourth byte.
    RGBQUAD textColor = RgbToRgbQuad(info->textColor);
    RGBQUAD boxColor = RgbToRgbQuad(info->boxColor);
    textColor.rgbReserved = 255;
    boxColor.rgbReserved = 255;
    // Alignment 0, 1 and 2 select left, centre and right from kAlign below, and any other value
    // falls back to centre. A corner radius above 50 becomes 10.
    const int32_t alignment = info->alignment >= 0 && info->alignment <= 2 ? info->alignment : 1;
    const int radius = info->cornerRadius > 50 ? 10 : info->cornerRadius;
    float transparency = info->boxTransparency;
    // The negated test also catches NaN, which fails every comparison; out-of-range values give an
    // unblended box.
    if (!(transparency >= 0.0f) || transparency > 1.0f)
        transparency = 0.0f;

    const int length = static_cast<int>(strnlen(info->text, CODEC_TEXT_BOX_TEXT_SIZE));
    // Lines are counted by carriage returns, so "A\r\nB" gives 2, and lineHeight is the measured
    // height split evenly between them.
    const int lines = 1 + static_cast<int>(std::count(info->text, info->text + length, '\r'));
    RECT bounds = {0, 0, 0, 0};
    DrawTextA(memory.get(), info->text, length, &bounds, DT_NOPREFIX | DT_CALCRECT);
    int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const int lineHeight = height / lines;
    if (info->font.lfItalic)
        width += height / 2 / lines;
    int r = 0;
    int margin = 0;
    if (info->box) {
        // cornerRadius is a percentage of the line height. With lineHeight 40 and radius 20, r =
        // 8, margin = static_cast<int>(8 * 0.29289) = 2 on each side, and the box gains 40 / 3 =
        // 13 extra columns.
        r = lineHeight * radius / 100;
        margin = static_cast<int>(r * 0.29289);
        width += lineHeight / 3;
    }
    const int sectionWidth = width + 2 * margin;
    const int sectionHeight = height + 2 * margin;
    if (sectionWidth <= 0 || sectionHeight <= 0)
        return 1;
    BYTE* bits = nullptr;
    uint32_t stride = 0;
    GdiObject<HBITMAP> section(codec_gdi::CreateSection24(memory.get(), sectionWidth, sectionHeight, &bits, &stride));
    if (!section.get())
        return 1;
    {
        Selection sectionSelected(memory.get(), section.get());
        if (!sectionSelected.ok())
            return 1;
        static const UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        RECT area = {0, 0, width, height};
        // Text is laid out in the width x height area at the top left of the section; the rest of
        // the section stays black and the scan skips it.
        DrawTextA(memory.get(), info->text, length, &area, kAlign[alignment] | DT_NOPREFIX);
        GdiFlush();
    }
    // x becomes the left, centre or right edge of the whole section, clamped to 0. With centre, x
    // 100 and sectionWidth 60, the section starts at 70.
    if (alignment == 1)
        x = std::max(0, x - sectionWidth / 2);
    else if (alignment == 2)
        x = std::max(0, x - sectionWidth);

    const int64_t imageWidth = GetWidth();
    const int64_t imageHeight = GetHeight();
    const int64_t baseRow = imageHeight - y - 1;
    auto inside = [&](int64_t px, int64_t py) { return px >= 0 && px < imageWidth && py >= 0 && py < imageHeight; };

    if (info->box) {
        for (int k = 0; k < sectionWidth; ++k) {
            // Rows nearer than cut to the top or bottom edge lie outside the rounded corners.
            int d = -1;
            if (k <= r)
                d = r - k;
            else if (k >= sectionWidth - 1 - r)
                d = k - (sectionWidth - 1 - r);
            int cut = 0;
            if (d >= 0)
                cut = std::max(0, static_cast<int>(std::floor(r + 0.5 - std::sqrt(double(r) * r - double(d) * d))));
            for (int l = cut; l < sectionHeight - cut; ++l) {
                const int64_t px = int64_t{x} + k;
                const int64_t py = baseRow + l;
                if (!inside(px, py))
                    continue;
                RGBQUAD color = boxColor;
                // transparency weighs the existing pixel: 0.25 with old red 200 and box red 40
                // gives 200 * 0.25 + 40 * 0.75 = 80. Only values strictly between 0 and 1 blend;
                // the others paint boxColor as it is.
                if (transparency > 0.0f && transparency < 1.0f) {
                    const RGBQUAD old = GetPixelRgba(static_cast<int32_t>(px), static_cast<int32_t>(py), false);
                    color.rgbBlue = static_cast<BYTE>(old.rgbBlue * transparency + boxColor.rgbBlue * (1 - transparency));
                    color.rgbGreen = static_cast<BYTE>(old.rgbGreen * transparency + boxColor.rgbGreen * (1 - transparency));
                    color.rgbRed = static_cast<BYTE>(old.rgbRed * transparency + boxColor.rgbRed * (1 - transparency));
                }
                SetPixelRgba(static_cast<int32_t>(px), static_cast<int32_t>(py), color, setAlpha);
            }
        }
    }

    // Text pixels are painted after the box, so they sit on top of it. They are shifted right and
    // down by margin, which keeps them inside the rounded corners.
    for (int l = 0; l < sectionHeight; ++l) {
        const BYTE* row = bits + static_cast<size_t>(l) * stride;
        for (int k = 0; k < sectionWidth; ++k) {
            if (row[3 * k] == 0)
                continue;
            const int64_t px = int64_t{x} + k + margin;
            const int64_t py = baseRow + l - margin;
            if (inside(px, py))
                SetPixelRgba(static_cast<int32_t>(px), static_cast<int32_t>(py), textColor, setAlpha);
        }
    }
    return 1;
}

// Fills a CTextBoxInfo with values RenderTextBox accepts: all other fields zero, centred text, a
// box with corner radius 20, and no transparency.
void CCodecImage::InitTextBox(CTextBoxInfo* info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof(*info));
    std::strcpy(info->text, "Sample Text 01234\xF5\xFB");
    info->font.lfHeight = -36;
    info->font.lfWeight = 400;
    info->font.lfCharSet = 238;
    info->font.lfQuality = 2;
    std::strcpy(info->font.lfFaceName, "Arial");
    info->textColor = 0xA0FFFF;
    info->alignment = 1;
    info->box = 1;
    info->boxColor = 0x006020;
    info->boxTransparency = 0.0f;
    info->cornerRadius = 20;
}
