// The editor program's entry point: the one application object and the framework's run.
#include "app/EditorApp.h"

namespace {

CEditorApp g_theApp;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int cmdShow) {
    return RunWinApp(g_theApp, cmdShow);
}
