// A critical section and the scoped lock that enters it. The owning thread may enter it again.
#pragma once

#include "image/WinApi.h"

class CCritSect {
  public:
    CCritSect() { InitializeCriticalSection(&m_section); }
    ~CCritSect() { DeleteCriticalSection(&m_section); }
    CCritSect(const CCritSect&) = delete;
    CCritSect& operator=(const CCritSect&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

  private:
    CRITICAL_SECTION m_section;
};

class CCritSectLock {
  public:
    explicit CCritSectLock(CCritSect& section) : m_section(section) { m_section.Enter(); }
    ~CCritSectLock() { m_section.Leave(); }
    CCritSectLock(const CCritSectLock&) = delete;
    CCritSectLock& operator=(const CCritSectLock&) = delete;

  private:
    CCritSect& m_section;
};
