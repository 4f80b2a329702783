// What the image dialogs' tests share: clean settings, the program's resources, and watched help requests
// and message boxes (recorded and answered at once, so that no test waits).
#pragma once

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "app/HelpLauncher.h"

#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace imagedlg {

// Help topics the hooked help display was asked for, in order. They are kept in a function-local
// static so that the plain-function hooks can reach them, and SetUp empties them before each test.
inline std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
inline void NoteHelp(const std::string& topic) { Seen().push_back(topic); }
// Records the message box text and returns IDOK at once, so the dialog code goes on as if the user
// had pressed OK and no box ever opens.
inline int NoteMessage(HWND, const std::string& text, UINT) {
    Messages().push_back(text);
    return IDOK;
}
// The topic path a test expects the help hook to have seen for the named window, built from the
// module folder and help file name.
inline std::string HelpTopic(const char* window) {
    return HelpTopicPath(CEditorApp::GetModuleFolder() + "\\" + HelpFileName(), window);
}

inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
inline bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
inline void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
// Reads the font the control answers to WM_GETFONT; the weight stays 0 when GetObjectA cannot fill
// the record.
inline LONG FontWeightOf(HWND dialog, int id) {
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font.lfWeight;
}

class ImageDialogTest : public ::testing::Test {
  protected:
    // The resources must be set before the app loads anything, and Clean runs before LoadSettings
    // so that each test starts from default settings. The records are emptied before the hooks go
    // in.
    void SetUp() override {
        ASSERT_NE(nullptr, m_resources.get());
        ProductKeyGuard::Clean();
        m_app.m_resourceModule = m_resources.get();
        m_app.SetRegistryKeys();
        m_app.LoadSettings();
        Seen().clear();
        Messages().clear();
        SetHelpDisplayHook(NoteHelp);
        SetDialogMessageHook(NoteMessage);
    }
    // Unhooks first so that nothing after the test calls into the records, then wipes what the
    // test wrote to the registry.
    void TearDown() override {
        SetHelpDisplayHook(nullptr);
        SetDialogMessageHook(nullptr);
        ProductKeyGuard::Clean();
    }

    ProgramResources m_resources;
    CEditorApp m_app;
};

} // namespace imagedlg
