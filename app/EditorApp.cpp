#include "app/EditorApp.h"

#include "image/DrawSpecs.h"

namespace {

// Bitmap resources of the shared objects, in the order they are made.
constexpr int kSharedBrushIds[] = {135, 238, 260, 264, 263};
constexpr int kSharedBitmapIds[] = {159, 160, 250, 249};

CEditorApp* g_app = nullptr;

} // namespace

CEditorApp::CEditorApp()
    : m_isWindows95(0), m_mainWindow(nullptr), m_resourceModule(GetModuleHandleA(nullptr)),
      m_sharedBrushes{}, m_sharedBitmaps{} {
    if (!g_app)
        g_app = this;
}

CEditorApp::~CEditorApp() {
    FreeSharedResources();
    if (g_app == this)
        g_app = nullptr;
}

void CEditorApp::CheckWindowsVersion() {
    m_isWindows95 = IsWindows95Version(GetVersion()) ? 1 : 0;
}

void CEditorApp::LoadSharedResources() {
    FreeSharedResources();
    for (int i = 0; i < kSharedBrushCount; ++i)
        m_sharedBrushes[i] = CreateBrushFromDibResource(kSharedBrushIds[i]);
    for (int i = 0; i < kSharedBitmapCount; ++i)
        m_sharedBitmaps[i] = LoadBitmapResource(m_resourceModule, kSharedBitmapIds[i]);
}

HBRUSH CEditorApp::GetSharedBrush(int id) const {
    for (int i = 0; i < kSharedBrushCount; ++i) {
        if (kSharedBrushIds[i] == id)
            return m_sharedBrushes[i];
    }
    return nullptr;
}

HBITMAP CEditorApp::GetSharedBitmap(int id) const {
    for (int i = 0; i < kSharedBitmapCount; ++i) {
        if (kSharedBitmapIds[i] == id)
            return m_sharedBitmaps[i];
    }
    return nullptr;
}

void CEditorApp::FreeSharedResources() {
    for (HBRUSH& brush : m_sharedBrushes) {
        if (brush) {
            DeleteObject(brush);
            brush = nullptr;
        }
    }
    for (HBITMAP& bitmap : m_sharedBitmaps) {
        if (bitmap) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
}

CEditorApp* GetEditorApp() {
    return g_app;
}

HINSTANCE GetResourceModule() {
    if (g_app && g_app->m_resourceModule)
        return g_app->m_resourceModule;
    return GetModuleHandleA(nullptr);
}

HWND GetMainWindow() {
    return g_app ? g_app->m_mainWindow : nullptr;
}

bool IsWindows95Version(DWORD version) {
    const bool family9x = (version & 0x80000000u) != 0;
    const int major = LOBYTE(LOWORD(version));
    const int minor = HIBYTE(LOWORD(version));
    return family9x && major >= 4 && minor == 0;
}
