/*
 * Keeps the single installed services pointer in a file-level variable; the free functions consult
 * it and fall back to the program's module or no window.
 */
#include "image/AppServices.h"

namespace {

CAppServices* g_services = nullptr;

} // namespace

CAppServices* SetAppServices(CAppServices* services) {
    CAppServices* previous = g_services;
    g_services = services;
    return previous;
}

HINSTANCE GetResourceModule() {
    const HINSTANCE module = g_services ? g_services->GetResourceModule() : nullptr;
    return module ? module : GetModuleHandleA(nullptr);
}

HWND GetMainWindow() {
    return g_services ? g_services->GetMainWindow() : nullptr;
}
