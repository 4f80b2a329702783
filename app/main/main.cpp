// The editor program's entry point: the one application object and the framework's run.
#include "app/EditorApp.h"
#include "app/dialogs/RotationToolDlg.h"
#include "editor/FlipRotate.h"
#include "search/SearchFrame.h"

namespace {

CEditorApp g_theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int cmdShow) {
    // The canvases make their rotation dialogs through the shell.
    SetRotationDialogMaker(CreateRotationToolDialog);
    // The image search sits above the shell and gives it the Search command.
    InstallImageSearch();
    return RunWinApp(g_theApp, cmdShow);
}
