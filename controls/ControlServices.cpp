/*
 * Keeps one process-wide pointer to installed services; ControlServices returns it, or a static
 * default whose hooks give null handles and false.
 */
#include "controls/ControlServices.h"

namespace {

const CControlServices* g_installed = nullptr;

} // namespace

HBRUSH CControlServices::SharedBrush(int) const { return nullptr; }

HBITMAP CControlServices::SharedBitmap(int) const { return nullptr; }

bool CControlServices::IsWindows95() const { return false; }

const CControlServices& ControlServices() {
    static const CControlServices defaults;
    return g_installed ? *g_installed : defaults;
}

const CControlServices* SetControlServices(const CControlServices* services) {
    const CControlServices* previous = g_installed;
    g_installed = services;
    // Returning the replaced pointer lets nested installs unwind in reverse order.
    return previous;
}
