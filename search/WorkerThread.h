// Base of an object that does its work on a thread of its own: start, poll, ask to stop, end by force.
#pragma once

#include "image/WinApi.h"

#include <atomic>

class CWorkerThread {
  public:
    CWorkerThread();
    // Stops the thread (20000 ms, then by force). A derived class whose work touches its own members
    // must stop the thread in its own destructor.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // async: runs the work on a new thread and returns, once the thread has begun, whether the work still
    // runs. Otherwise runs it here and returns whether it completed (result 0). False while it runs.
    bool Start(bool async);
    // Sets the stop flag and waits for the thread; after the time-out, ends it with exit code 1 when
    // `terminate` is set. False without a thread.
    bool Stop(DWORD milliseconds, bool terminate);
    bool IsRunning() const { return m_running.load(); }

    // The thread entry; the argument is the object. Exit code 2 without one.
    static unsigned __stdcall ThreadProc(void* argument);

  protected:
    // The work; its result becomes the thread's exit code (0: completed). It polls IsStopRequested.
    virtual int Run();
    bool IsStopRequested() const { return m_stop.load(); }

  private:
    // Closes the handle of a thread that has ended.
    void ForgetThread();

    unsigned m_threadId = 0;
    HANDLE m_thread = nullptr;
    HANDLE m_startEvent = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};
