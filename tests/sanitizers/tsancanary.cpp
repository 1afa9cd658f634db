// A race that ThreadSanitizer must report under the settings tests/sanitize.sh
// runs the test suite with: an object on a QThread, started the way Worker
// is, counts while the main thread reads the count without a lock. If this
// goes unreported, those settings have hidden our own code's races.

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QThread thread;
    QObject worker;
    worker.moveToThread(&thread);
    int count = 0;
    QObject::connect(&thread, &QThread::started, &worker, [&count, &thread] {
        for (int i = 0; i < 1000; ++i)
            ++count;
        thread.quit();
    });
    thread.start();
    int seen = 0;
    for (int i = 0; i < 1000; ++i)
        seen += count;
    thread.wait();
    std::printf("%d\n", seen);
    return 0;
}
