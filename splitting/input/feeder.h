#ifndef FEEDER_H
#define FEEDER_H

#include "plainsource.h"

#include <atomic>
#include <functional>
#include <thread>

// A thread that reads raw ahead of its reader. A read of raw that waits for
// data (a pipe) ends when the thread is to quit, or when stop turns true.
class Feeder
{
public:
    // The owner quits the thread before it goes: only it knows how to wake it.
    Feeder(PlainSource &raw, const StopCheck &stop);
    Feeder(const Feeder &) = delete;
    Feeder &operator=(const Feeder &) = delete;

    bool running() const { return thread.joinable(); }
    void start(const std::function<void()> &work);
    // Tells the thread to quit, wakes it from whatever else it may wait on,
    // and waits for it to end.
    void quit(const std::function<void()> &wake);
    bool quitting() const { return quitRequested.load(); }

private:
    std::thread thread;
    std::atomic<bool> quitRequested{false};
};

#endif // FEEDER_H
