// What the controls and the editor need of the program that runs them (its resource module comes through
// image/AppServices.h): the shared pattern brushes and bitmaps that descriptions borrow, and the Windows 95 flag that
// narrows some layouts. The program installs its own at start-up and tests install theirs; without one,
// there is no shared brush or bitmap and the layouts are the wide ones.
#pragma once

#include "image/WinApi.h"

class CControlServices {
public:
    CControlServices() = default;
    CControlServices(const CControlServices&) = delete;
    CControlServices& operator=(const CControlServices&) = delete;
    virtual ~CControlServices() = default;

    // Borrowed handles, null for an id that is not shared; the installer keeps ownership.
    virtual HBRUSH SharedBrush(int id) const;
    virtual HBITMAP SharedBitmap(int id) const;
    virtual bool IsWindows95() const;
};

// The installed services, else the defaults.
const CControlServices& ControlServices();
// Installs `services` (null: the defaults) and returns the one it replaces (null for the defaults). The caller
// keeps ownership and installs the previous one again before it destroys its own.
const CControlServices* SetControlServices(const CControlServices* services);
