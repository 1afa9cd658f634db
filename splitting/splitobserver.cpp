/*
 * Empty bodies for the observer's notifications: an event nobody handles simply does nothing.
 */
#include "split.h"

SplitObserver::~SplitObserver() = default;
void SplitObserver::started(int, int) {}
void SplitObserver::linesDone(qint64, int) {}
void SplitObserver::progressed(qint64, qint64) {}
void SplitObserver::directoryCreated(const QByteArray &) {}
