// The description classes of the controls: one per window class, each adding the fields only that control
// reads. Every class has the same operations: default constructor, deep copy from a pointer of its class
// (null gives the defaults), assignment, Defaults, Free and CopyFrom; copying into a class gives the copy
// that class's type code.
#pragma once

#include "controls/ContainerItem.h"
#include "controls/PaletteSettings.h"
#include "image/MultiImage.h"

using ColorList = std::vector<COLORREF>;

// "XButtonControl": an image strip and a caption.
class CXButtonItem : public CControlItem {
public:
    CXButtonItem();
    CXButtonItem(const CXButtonItem& other);
    explicit CXButtonItem(const CXButtonItem* other);
    // The base part takes SetPreset(preset).
    explicit CXButtonItem(int preset);
    ~CXButtonItem() override;
    CXButtonItem& operator=(const CXButtonItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXButtonItem* other);

    COLORREF GetCurrentTextColor() const;
    void SetTextColors(const ColorList& colors);

    uint32_t m_imageBitmap; // resource id; 0 without images
    int32_t m_imageCount;
    COLORREF m_maskColor;
    std::string m_caption;
    LOGFONTA* m_font;
    ColorList m_textColors;
    RECT* m_margins; // only the left margin is read
    int32_t m_vertAlign;
    int32_t m_horzAlign;

private:
    void ClearOwnPointers();
};

// "XBrushControl": one colour or brush swatch.
class CXBrushItem : public CControlItem {
public:
    CXBrushItem();
    CXBrushItem(const CXBrushItem& other);
    explicit CXBrushItem(const CXBrushItem* other);
    explicit CXBrushItem(COLORREF color);
    // Null keeps the solid white swatch.
    explicit CXBrushItem(const CBrushSpec* brush);
    ~CXBrushItem() override;
    CXBrushItem& operator=(const CXBrushItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXBrushItem* other);

    RECT* GetSwatchRect() const { return m_swatchGeometryKind == GEOMETRY_RECT ? m_swatchRect : nullptr; }
    SIZE* GetSwatchSize() const { return m_swatchGeometryKind == GEOMETRY_CELL ? m_swatchSize : nullptr; }
    void SetSwatchRect(const RECT* rect);
    void SetSwatchSize(const SIZE* size);

    BYTE m_swatchBorderWidth;
    CBorderPens* m_swatchPens;
    CBrushSpec* m_swatchBrush;
    BYTE m_leftDblClkEdits;
    BYTE m_rightDblClkEdits;
    BYTE m_swatchGeometryKind; // 0 rectangle, 1 size centred in the client area
    RECT* m_swatchRect;
    SIZE* m_swatchSize;

private:
    void ClearOwnPointers();
};

// "XImageControl": the image editor's canvas.
class CXImageItem : public CControlItem {
public:
    CXImageItem();
    CXImageItem(const CXImageItem& other);
    explicit CXImageItem(const CXImageItem* other);
    ~CXImageItem() override;
    CXImageItem& operator=(const CXImageItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXImageItem* other);
    // 0 both lists, 1 the integers, 2 the screen-colour brushes.
    void FreeLists(int which);

    bool SetImage(CMultiImage* image, bool copy);
    void SetScreenBrushes(const BrushSpecList& brushes);
    // The screen-colour brush of the current visual state.
    CBrushSpec* GetCurrentBrush() const;
    bool SetCurrentBrush(const CBrushSpec* brush);

    CImageRef* m_image;
    BYTE m_formatNumber; // 1-based
    int32_t m_fitMode;
    BYTE m_zoom;
    BrushSpecList m_screenBrushes;
    BYTE m_grid;
    CBrushSpec* m_gridBrush;
    std::vector<int32_t> m_integers;
    int32_t m_tool;
    CBrushSpec* m_foreBrush;
    CBrushSpec* m_backBrush;
    BYTE m_flag;
    int32_t m_backgroundMode; // 1 transparent, 2 opaque

private:
    void ClearOwnPointers();
};

// "XPickBrushControl": the colour box.
class CXPickBrushItem : public CContainerItem {
public:
    CXPickBrushItem();
    CXPickBrushItem(const CXPickBrushItem& other);
    explicit CXPickBrushItem(const CXPickBrushItem* other);
    // Swatches: 0 two, 1 sixteen standard colours, 2 the system's default palette, else none.
    explicit CXPickBrushItem(int swatchPreset);
    ~CXPickBrushItem() override;
    CXPickBrushItem& operator=(const CXPickBrushItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXPickBrushItem* other);

    bool SetBrushes(const BrushSpecList* brushes);
    bool SetColors(const ColorList* colors);
    bool GetColors(ColorList* colors) const;

    BrushSpecList m_swatches;
    CBrushSpec* m_screenBrush;
    CBrushSpec* m_inverseBrush;
    CPaletteSettings* m_paletteSettings;
    BYTE m_lowDepthChangeableWithScreen;
    BYTE m_lowDepthChangeableWithoutScreen;

private:
    void ClearOwnPointers();
    void FreeSwatches();
};

// "XEditImageControl": the composite image editor.
class CXEditImageItem : public CContainerItem {
public:
    CXEditImageItem();
    CXEditImageItem(const CXEditImageItem& other);
    explicit CXEditImageItem(const CXEditImageItem* other);
    ~CXEditImageItem() override;
    CXEditImageItem& operator=(const CXEditImageItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXEditImageItem* other);
    bool SetImage(CMultiImage* image, bool copy);

    CImageRef* m_image;
    CBrushSpec* m_firstBrush;
    CBrushSpec* m_secondBrush;

private:
    void ClearOwnPointers();
};

// "XThumbnailsControl": the strip of formats.
class CXThumbnailsItem : public CContainerItem {
public:
    CXThumbnailsItem();
    CXThumbnailsItem(const CXThumbnailsItem& other);
    explicit CXThumbnailsItem(const CXThumbnailsItem* other);
    ~CXThumbnailsItem() override;
    CXThumbnailsItem& operator=(const CXThumbnailsItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CXThumbnailsItem* other);
    bool SetImage(CMultiImage* image, bool copy);

    CImageRef* m_image;
    BYTE m_formatNumber; // 1-based
    CContainerItem* m_cellTemplate;

private:
    void ClearOwnPointers();
};

// "XDrawToolsControl": the drawing-tools box.
class CXDrawToolsItem : public CContainerItem {
public:
    CXDrawToolsItem();
    CXDrawToolsItem(const CXDrawToolsItem& other);
    explicit CXDrawToolsItem(const CXDrawToolsItem* other);
    ~CXDrawToolsItem() override;
    CXDrawToolsItem& operator=(const CXDrawToolsItem& other);

    void Defaults();
    void Free() {}
    void CopyFrom(const CXDrawToolsItem* other);

    int32_t m_tool;
    int32_t m_brushShape;
    BYTE m_lineWidth;
    int32_t m_backgroundMode;
    int32_t m_rectStyle;
    int32_t m_roundRectStyle;
    int32_t m_ellipseStyle;
};

// "PickClrSliderControl": the colour editor.
class CPickClrSliderItem : public CContainerItem {
public:
    CPickClrSliderItem();
    CPickClrSliderItem(const CPickClrSliderItem& other);
    explicit CPickClrSliderItem(const CPickClrSliderItem* other);
    ~CPickClrSliderItem() override;
    CPickClrSliderItem& operator=(const CPickClrSliderItem& other);

    void Defaults();
    void Free() {}
    void CopyFrom(const CPickClrSliderItem* other);

    int32_t m_colorModel; // 0 red, green, blue; 1 hue, saturation, brightness
    int32_t m_reserved;
    BYTE m_reservedByte;
};

// The shared part of the "Static", "Edit" and "Button" descriptions.
class CTextItem : public CControlItem {
public:
    ~CTextItem() override;

    void Free();

    std::string m_text;
    LOGFONTA* m_font; // null: the owning control's choice
    int32_t m_value;

protected:
    explicit CTextItem(int typeCode);
    CTextItem(const CTextItem* other, int typeCode);
    void TextDefaults(int typeCode);
    void CopyText(const CTextItem* other, int typeCode);
};

class CStaticItem : public CTextItem {
public:
    CStaticItem() : CTextItem(CONTROL_STATIC) {}
    CStaticItem(const CStaticItem& other) : CTextItem(&other, CONTROL_STATIC) {}
    explicit CStaticItem(const CStaticItem* other) : CTextItem(other, CONTROL_STATIC) {}
    ~CStaticItem() override = default;
    CStaticItem& operator=(const CStaticItem& other) { return AssignDescription(*this, other); }
    void Defaults() { TextDefaults(CONTROL_STATIC); }
    void CopyFrom(const CStaticItem* other) { CopyText(other, CONTROL_STATIC); }
};

class CEditItem : public CTextItem {
public:
    CEditItem() : CTextItem(CONTROL_EDIT) {}
    CEditItem(const CEditItem& other) : CTextItem(&other, CONTROL_EDIT) {}
    explicit CEditItem(const CEditItem* other) : CTextItem(other, CONTROL_EDIT) {}
    ~CEditItem() override = default;
    CEditItem& operator=(const CEditItem& other) { return AssignDescription(*this, other); }
    void Defaults() { TextDefaults(CONTROL_EDIT); }
    void CopyFrom(const CEditItem* other) { CopyText(other, CONTROL_EDIT); }
};

class CButtonItem : public CTextItem {
public:
    CButtonItem() : CTextItem(CONTROL_BUTTON) {}
    CButtonItem(const CButtonItem& other) : CTextItem(&other, CONTROL_BUTTON) {}
    explicit CButtonItem(const CButtonItem* other) : CTextItem(other, CONTROL_BUTTON) {}
    ~CButtonItem() override = default;
    CButtonItem& operator=(const CButtonItem& other) { return AssignDescription(*this, other); }
    void Defaults() { TextDefaults(CONTROL_BUTTON); }
    void CopyFrom(const CButtonItem* other) { CopyText(other, CONTROL_BUTTON); }
};

// "msctls_trackbar32".
class CTrackbarItem : public CControlItem {
public:
    CTrackbarItem();
    CTrackbarItem(const CTrackbarItem& other);
    explicit CTrackbarItem(const CTrackbarItem* other);
    ~CTrackbarItem() override;
    CTrackbarItem& operator=(const CTrackbarItem& other);

    void Defaults();
    void Free() {}
    void CopyFrom(const CTrackbarItem* other);

    int32_t m_rangeMin;
    int32_t m_rangeMax;
    int32_t m_position;
    int32_t m_pageSize;
};

// "ComboBox".
class CComboBoxItem : public CControlItem {
public:
    CComboBoxItem();
    CComboBoxItem(const CComboBoxItem& other);
    explicit CComboBoxItem(const CComboBoxItem* other);
    ~CComboBoxItem() override;
    CComboBoxItem& operator=(const CComboBoxItem& other);

    void Defaults();
    void Free();
    void CopyFrom(const CComboBoxItem* other);

    LOGFONTA* m_font; // null: the owning control's choice
};

// The library's default font: "Tahoma", height -11, weight 400.
LOGFONTA* NewDefaultFont();
