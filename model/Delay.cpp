/*
 * Waits by running a local event loop until a single-shot timer quits it; off the window thread,
 * or with no application object, it sleeps instead.
 */
#include "model/Delay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

void Delay(int ms)
{
    QCoreApplication *app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    if (!windowThread) {
        // A negative ms sleeps for zero.
        QThread::msleep(ulong(std::max(ms, 0)));
        return;
    }
    QCoreApplication::processEvents();
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
