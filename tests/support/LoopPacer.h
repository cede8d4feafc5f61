#pragma once
// The pacer a window test gives the polling loop (TMainForm, TPollPacer):
// every pause is short, so the loop runs fast whatever the usual lengths are,
// and is counted by kind. A test that looks at what the window shows first
// holds the loop at a pause (HoldAt): the loop has then carried out every
// update it asked for and asks for none until Release(), so the window keeps
// still while the test looks. Tests wait for pauses, never for time.
//
// A held loop cannot end: release it before the port is closed or the window
// goes (the test's cleanup releases it too).

#include "app/ThreadPack.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>

class LoopPacer
{
public:
    // Length of a pause that is not held. Only speed depends on it.
    static constexpr int PauseMs = 5;

    // Decides on the polling thread whether to hold at this pause.
    using Condition = std::function<bool(TPollPause pause)>;

    TPollPacer Pacer()
    {
        return [this](TPollPause pause, int) {
            std::unique_lock lock(Mutex);
            ++Counts[std::size_t(pause)];
            Changed.notify_all();
            if (HoldWhen && HoldWhen(pause)) {
                HoldWhen = nullptr;
                Holding = true;
                Changed.notify_all();
                Changed.wait(lock, [this] { return !Holding; });
            }
            return PauseMs;
        };
    }

    int Count(TPollPause pause) const
    {
        const std::lock_guard lock(Mutex);
        return Counts[std::size_t(pause)];
    }
    // Pauses of every kind taken so far.
    int Total() const
    {
        const std::lock_guard lock(Mutex);
        int total = 0;
        for (int n : Counts)
            total += n;
        return total;
    }

    // The first later pause for which `when` is true holds the loop.
    void HoldAt(Condition when)
    {
        const std::lock_guard lock(Mutex);
        HoldWhen = std::move(when);
    }
    void HoldAtNext(TPollPause kind)
    {
        HoldAt([kind](TPollPause pause) { return pause == kind; });
    }
    bool Held() const
    {
        const std::lock_guard lock(Mutex);
        return Holding;
    }
    // Lets a held loop go on and drops a hold not reached yet.
    void Release()
    {
        const std::lock_guard lock(Mutex);
        HoldWhen = nullptr;
        Holding = false;
        Changed.notify_all();
    }

private:
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::array<int, 4> Counts{};
    Condition HoldWhen;
    bool Holding = false;
};
