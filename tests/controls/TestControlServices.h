// Control services that a test installs for its own lifetime, answering what the test sets.
#pragma once

#include "controls/ControlServices.h"

#include <map>

class CTestControlServices : public CControlServices {
public:
    // Installs itself as the current services when built and keeps the ones it replaced. The
    // destructor puts those back, so nested instances have to end in the reverse order of their
    // creation.
    CTestControlServices() : m_previous(SetControlServices(this)) {}
    ~CTestControlServices() override { SetControlServices(m_previous); }

    HBRUSH SharedBrush(int id) const override { return Find(m_brushes, id); }
    HBITMAP SharedBitmap(int id) const override { return Find(m_bitmaps, id); }
    bool IsWindows95() const override { return m_windows95; }

    std::map<int, HBRUSH> m_brushes;
    std::map<int, HBITMAP> m_bitmaps;
    bool m_windows95 = false;

private:
    // Looks the id up with find on the const map, so an id the test never set answers nullptr and
    // adds no entry.
    template <typename Handle>
    static Handle Find(const std::map<int, Handle>& handles, int id) {
        const auto found = handles.find(id);
        return found == handles.end() ? nullptr : found->second;
    }

    const CControlServices* m_previous;
};
