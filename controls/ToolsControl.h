// "ToolsControl": a framed grid of "RollOverButtonControl" buttons of which the last one pressed with the left
// button stays held.
#pragma once

#include "controls/RollOverButtonControl.h"

#include <vector>

constexpr char kToolsControlClass[] = "ToolsControl";

constexpr UINT TLSM_SETDESC = WM_USER;     // L: CToolsControlDesc*, copied
constexpr UINT TLSM_GETDESC = WM_USER + 1; // the control's own description

constexpr int TLSN_SELECTED = -956;

// The description of the control; it owns its button descriptions.
struct CToolsControlDesc {
    CToolsControlDesc();
    explicit CToolsControlDesc(const CToolsControlDesc* other);
    ~CToolsControlDesc();
    CToolsControlDesc(const CToolsControlDesc& other) : CToolsControlDesc(&other) {}
    CToolsControlDesc& operator=(const CToolsControlDesc& other);

    void Defaults();
    void Free();
    // False when memory ran out; the button list then holds the copies made so far.
    bool CopyFrom(const CToolsControlDesc& other);

    std::vector<CRollOverButtonDesc*> buttons;
    int buttonWidth = 22;
    int buttonHeight = 22;
    HCURSOR cursor = nullptr;
    BYTE borderWidth = 1;
    COLORREF borderColor = 0;
    COLORREF background = 0;
    int leftMargin = 2;
    int topMargin = 2;
    int rightMargin = 2;
    int bottomMargin = 2;
    int spacingX = 2;
    int spacingY = 2;
    const char* text = nullptr;
};

// The per-window record (GWLP_USERDATA).
struct CToolsControlData {
    CToolsControlDesc desc;
    HWND selected = nullptr;
};
