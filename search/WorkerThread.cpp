#include "search/WorkerThread.h"

#include <process.h>

CWorkerThread::CWorkerThread() { m_startEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }

CWorkerThread::~CWorkerThread() {
    Stop(20000, true);
    if (m_startEvent)
        CloseHandle(m_startEvent);
}

int CWorkerThread::Run() { return 0; }

unsigned __stdcall CWorkerThread::ThreadProc(void* argument) {
    CWorkerThread* self = static_cast<CWorkerThread*>(argument);
    if (!self)
        return 2;
    self->m_running = true;
    SetEvent(self->m_startEvent);
    const int result = self->Run();
    // The owner may delete the object as soon as the flag drops: touch nothing of it afterwards.
    self->m_running = false;
    return static_cast<unsigned>(result);
}

bool CWorkerThread::Start(bool async) {
    if (m_running)
        return false;
    if (!async) {
        m_stop = false;
        m_running = true;
        const int result = Run();
        m_running = false;
        return result == 0;
    }
    if (!m_startEvent)
        return false;
    m_stop = false;
    ResetEvent(m_startEvent);
    if (m_thread) {
        // An earlier thread that ended by itself and was never stopped: its work is done, it only exits.
        WaitForSingleObject(m_thread, INFINITE);
        ForgetThread();
    }
    unsigned id = 0;
    const uintptr_t thread = _beginthreadex(nullptr, 0, &CWorkerThread::ThreadProc, this, 0, &id);
    if (!thread)
        return false;
    m_thread = reinterpret_cast<HANDLE>(thread);
    m_threadId = id;
    WaitForSingleObject(m_startEvent, INFINITE);
    return m_running;
}

bool CWorkerThread::Stop(DWORD milliseconds, bool terminate) {
    if (!m_thread)
        return false;
    m_stop = true;
    if (WaitForSingleObject(m_thread, milliseconds) == WAIT_OBJECT_0) {
        ForgetThread();
        return true;
    }
    if (!terminate)
        return false;
    const bool ended = TerminateThread(m_thread, 1) != 0;
    // Termination completes asynchronously; the owner may free the object once this returns.
    if (ended)
        WaitForSingleObject(m_thread, INFINITE);
    ForgetThread();
    m_running = false;
    return ended;
}

void CWorkerThread::ForgetThread() {
    CloseHandle(m_thread);
    m_thread = nullptr;
    m_threadId = 0;
    ResetEvent(m_startEvent);
}
