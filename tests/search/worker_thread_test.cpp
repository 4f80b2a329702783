/*
 * Tests CWorkerThread through a subclass whose Run blocks until the test releases it. Start(true)
 * must run the work on a new thread and refuse a second start, Start(false) runs it on the calling
 * thread and succeeds only for a result of 0, and Stop sets the stop flag, waits up to the
 * time-out and, if asked, ends the thread by force. The subclass keeps its own copy of the worker
 * thread's handle, so exit codes can be read after the object closes its handle.
 */
#include "search/WorkerThread.h"

#include <gtest/gtest.h>

#include <process.h>

#include <atomic>

namespace {

// Work that waits for the test to release it, optionally honouring the stop flag, and keeps a handle of
// its own thread so that the test can read the exit code after the object has closed its handle.
class TestWorker : public CWorkerThread {
  public:
    explicit TestWorker(int result, bool honourStop = true) : m_result(result), m_honourStop(honourStop) {
        // Both events are manual-reset, so once set they stay set for every later run of the same
        // object.
        m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~TestWorker() override {
        // Releasing first lets work that ignores the stop flag finish on its own, so this stop
        // normally needs no force.
        Release();
        Stop(20000, true);
        if (m_thread)
            CloseHandle(m_thread);
        CloseHandle(m_release);
        CloseHandle(m_entered);
    }

    void Release() { SetEvent(m_release); }
    // Start returns once the thread has begun, which may be just before the work is entered.
    bool WaitEntered() const { return WaitForSingleObject(m_entered, 5000) == WAIT_OBJECT_0; }
    bool StopRequested() const { return IsStopRequested(); }
    HANDLE Thread() const { return m_thread; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeThread(m_thread, &code);
        return code;
    }

    std::atomic<int> runs{0};
    std::atomic<DWORD> runThread{0};

  protected:
    int Run() override {
        ++runs;
        runThread = GetCurrentThreadId();
        // Only the first run on a thread other than the constructing one stores a handle, so a
        // synchronous run stores none and later runs keep the first thread's handle.
        if (!m_thread && GetCurrentThreadId() != m_owner) {
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_thread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        }
        SetEvent(m_entered);
        // Polls every 5 ms, so a stop request is seen soon after it is set; with m_honourStop
        // false only Release ends the loop.
        while (WaitForSingleObject(m_release, 5) == WAIT_TIMEOUT) {
            if (m_honourStop && IsStopRequested())
                break;
        }
        return m_result;
    }

  private:
    const int m_result;
    const bool m_honourStop;
    const DWORD m_owner = GetCurrentThreadId();
    HANDLE m_release = nullptr;
    HANDLE m_entered = nullptr;
    HANDLE m_thread = nullptr;
};

TEST(WorkerThread, RunsOnItsOwnThreadAndStopsOnRequest) {
    TestWorker worker(7);
    ASSERT_TRUE(worker.Start(true));
    ASSERT_TRUE(worker.WaitEntered());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_NE(GetCurrentThreadId(), worker.runThread.load());
    EXPECT_FALSE(worker.Start(true)) << "one thread at a time";
    EXPECT_FALSE(worker.Start(false));
    EXPECT_EQ(1, worker.runs);

    // The work honours the flag and leaves well within the 20000 ms wait, so Stop reports success
    // without force.
    EXPECT_TRUE(worker.Stop(20000, false));
    EXPECT_TRUE(worker.StopRequested());
    EXPECT_FALSE(worker.IsRunning());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.Thread(), 5000));
    EXPECT_EQ(7u, worker.ExitCode()) << "the work's result is the exit code";
    EXPECT_FALSE(worker.Stop(0, true)) << "the handle was closed";
}

TEST(WorkerThread, ThreadThatEndedByItselfStopsAtOnce) {
    TestWorker worker(0);
    ASSERT_TRUE(worker.Start(true));
    worker.Release();
    // Waits up to 500 × 10 ms = 5 s for the released work to end.
    for (int i = 0; i < 500 && worker.IsRunning(); ++i)
        Sleep(10);
    ASSERT_FALSE(worker.IsRunning());
    const DWORD before = GetTickCount();
    EXPECT_TRUE(worker.Stop(20000, true));
    // The thread had already ended, so Stop returns without waiting out its 20000 ms time-out.
    EXPECT_LT(GetTickCount() - before, 1000u);

    // A new start clears the stop flag.
    EXPECT_TRUE(worker.StopRequested());
    EXPECT_TRUE(worker.Start(false));
    EXPECT_FALSE(worker.StopRequested());

    // Started again without a stop in between: the ended thread is let go and a new one runs.
    TestWorker again(0);
    again.Release();
    // m_release was set before the start, so both runs return at once and the second Start
    // succeeds with no Stop between.
    again.Start(true);
    while (again.IsRunning())
        Sleep(1);
    again.Start(true);
    EXPECT_TRUE(again.Stop(20000, false));
    EXPECT_EQ(2, again.runs);
}

TEST(WorkerThread, SynchronousRunCannotBeStopped) {
    TestWorker never(0);
    EXPECT_FALSE(never.Stop(0, true));
    EXPECT_FALSE(never.StopRequested());

    TestWorker done(0), failed(3);
    done.Release();
    failed.Release();
    EXPECT_TRUE(done.Start(false));
    EXPECT_EQ(GetCurrentThreadId(), done.runThread.load());
    // failed returns 3, so the synchronous start reports false.
    EXPECT_FALSE(failed.Start(false)) << "a result other than 0";
    EXPECT_FALSE(done.IsRunning());
    EXPECT_FALSE(done.Stop(0, true));
    EXPECT_FALSE(done.StopRequested());
}

TEST(WorkerThread, WorkThatIgnoresTheStopFlagIsEndedByForceAfterTheTimeOut) {
    TestWorker worker(0, false);
    ASSERT_TRUE(worker.Start(true));
    ASSERT_TRUE(worker.WaitEntered());

    DWORD before = GetTickCount();
    // The work ignores the flag, so the 150 ms wait runs out; the check allows 100 ms for
    // GetTickCount's coarse resolution.
    EXPECT_FALSE(worker.Stop(150, false));
    EXPECT_GE(GetTickCount() - before, 100u);
    EXPECT_TRUE(worker.IsRunning()) << "without terminate the thread goes on";
    EXPECT_TRUE(worker.StopRequested());

    before = GetTickCount();
    EXPECT_TRUE(worker.Stop(150, true));
    EXPECT_GE(GetTickCount() - before, 100u);
    EXPECT_FALSE(worker.IsRunning());
    // Stop returns only once the thread is gone: the owner may free the object right away.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.Thread(), 0));
    // The forced end leaves exit code 1 rather than the work's result 0.
    EXPECT_EQ(1u, worker.ExitCode());
    EXPECT_FALSE(worker.Stop(0, true));
}

TEST(WorkerThread, EntryWithoutObjectEndsWithCodeTwo) {
    // With a null argument ThreadProc has no object to run.
    const uintptr_t thread = _beginthreadex(nullptr, 0, &CWorkerThread::ThreadProc, nullptr, 0, nullptr);
    ASSERT_NE(0u, thread);
    const HANDLE handle = reinterpret_cast<HANDLE>(thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 5000));
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    EXPECT_EQ(2u, code);
    CloseHandle(handle);
}

} // namespace
