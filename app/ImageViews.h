// Two plain views of a whole image that the shell keeps beside its edit view: one format at a time in an
// "ImageControl", or a column of small cells, one per format. Each shows its own copies of the formats.
#pragma once

#include "framework/Wnd.h"
#include "image/ImageFormat.h"
#include "image/MultiImage.h"

#include <memory>
#include <vector>

// One format shown at most 48 x 48 pixels, centred above its "%dx%d" caption.
class CThumbnailCell : public CWnd {
  public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 70;
    static constexpr int kCaptionHeight = 18;
    static constexpr int kPictureMax = 48;

    CThumbnailCell() = default;
    ~CThumbnailCell() override;

    bool CreateCell(HWND parent, UINT id, int x, int y, const CImageFormat* format);
    HWND GetImageWnd() const { return m_image; }
    HWND GetCaptionWnd() const { return m_caption; }

  private:
    std::unique_ptr<CImageFormat> m_format;
    HWND m_image = nullptr;
    HWND m_caption = nullptr;
};

// White view with one "ImageControl" (id 1) for the chosen format.
class CViewImg : public CWnd {
  public:
    CViewImg();
    ~CViewImg() override;

    bool CreateView(HWND parent, UINT id, const RECT& rect);
    // Shows a copy of the format at the 0-based index; false when there is none or no window.
    bool ShowFormat(const CMultiImage* image, int index);
    HWND GetImageWnd() const { return m_image; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void DropImage();

    HBRUSH m_background;
    std::unique_ptr<CImageFormat> m_format;
    HWND m_image = nullptr;
};

// Grey view with a column of cells, one per format, from 5,5 with 5 pixels between them.
class CViewThumbnails : public CWnd {
  public:
    static constexpr int kMargin = 5;

    CViewThumbnails();
    ~CViewThumbnails() override;

    bool CreateView(HWND parent, UINT id, const RECT& rect);
    // Replaces the cells by one per format of the image; false when a cell could not be made.
    bool ShowImage(const CMultiImage* image);
    const std::vector<std::unique_ptr<CThumbnailCell>>& GetCells() const { return m_cells; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    HBRUSH m_background;
    std::vector<std::unique_ptr<CThumbnailCell>> m_cells;
};
