// What the "Create a New Image" and "Add a New Format Image" dialogs share: where the pixels come from
// (a blank image, a file, the current image, the clipboard or a capture), the colour depth and the size
// with its presets, the file browser and the reading of a source's size.
#pragma once

#include "framework/Dialog.h"
#include "image/ImageFormat.h"
#include "image/RecreateOptions.h"

#include <string>
#include <vector>

enum NewImageSource {
    kSourceNew = 0,
    kSourceFile = 1,
    kSourceCurrent = 2,
    kSourceClipboard = 3,
    kSourceCapture = 4,
};

class CImageSourceDlg : public CDialog {
  public:
    CImageSourceDlg(UINT templateId, HWND parent);
    ~CImageSourceDlg() override;

    // "New Image", "Image File", "Current Image", "Clipboard Image", "Captured Image"; null for others.
    static const char* SourceName(int source);
    // Depth index 0..4 to 1, 4, 8, 24, 32 bits and back (an unknown bit count gives 0).
    static int BitCountOf(int depthIndex);
    static int DepthIndexOf(int bitCount);
    // 16, 24, 32, 48, 128 for the presets 0..4; 0 for Custom and others.
    static int PresetSizeOf(int sizeIndex);

    // Offers a source; the box lists them in the order offered.
    void AddSource(int source) { m_sources.push_back(source); }
    // A size from a list entry, a file, the current image, the clipboard or clamping: taken as 16-bit
    // values; unequal sizes clear Square and choose Custom, equal ones their preset or Custom.
    void SetSize(int width, int height);

    std::vector<int> m_sources;
    int m_source = kSourceNew;
    const CImageFormat* m_currentFormat = nullptr; // borrowed
    std::string m_fileName;
    std::string m_keptFileName;
    int m_depthIndex = 0;
    int m_sizeIndex = 0; // 0 16x16, 1 24x24, 2 32x32, 3 48x48, 4 128x128, 5 custom
    int m_square = 1;
    int m_width = 1;
    int m_height = 1;
    int m_sourceIndex = 0;
    int m_remember = 0;
    CRecreateOptions m_options;

  protected:
    // The largest width and height the dialog accepts.
    virtual int SizeLimit() const = 0;
    // The image type the options dialog is opened for (0 bitmap, 1 icon, 2 cursor).
    virtual int OptionsImageType() const = 0;
    virtual const char* HelpWindow() const = 0;
    virtual void MarkModified() {}

    // Reads every control into the members; a bad width or height is complained about and gives false.
    virtual bool ReadControls();
    virtual void ShowControls();

    bool OnCommand(UINT id, UINT code, HWND control) override;

    void SetUpCommon();
    void FillSources();
    void ChooseSource(int source);
    void OnSourceChange();
    void Browse();
    void OnGetImageAttributes();
    void OnOptions();
    void EnableSourceControls();
    void EnableCustomFields();
    // The presets set both sides; Custom keeps sides within 1..customLimit (else both become 16) and,
    // when asked, squares the height to the width.
    void ApplySizePresetWithin(int customLimit, bool squareCustom);
    bool FileNameGiven();

    bool m_showing = false;
    HFONT m_boldFont = nullptr;
    HICON m_attributesIcon = nullptr;
};
