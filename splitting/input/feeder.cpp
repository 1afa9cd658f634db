/*
 * Runs work on a thread and ends it on request; the flag is set before wake(), so the woken thread
 * sees it.
 */
#include "feeder.h"

Feeder::Feeder(PlainSource &raw, const StopCheck &stop)
{
    raw.setStop([this, stop] { return quitRequested.load() || (stop && stop()); });
}

void Feeder::start(const std::function<void()> &work)
{
    quitRequested = false;
    thread = std::thread(work);
}

void Feeder::quit(const std::function<void()> &wake)
{
    if (!thread.joinable())
        return;
    quitRequested = true;
    wake();
    thread.join();
    quitRequested = false;
}
