#pragma once
// Carries a reporter's calls from a worker thread to the thread of a window: messages
// and questions wait there for the user; progress is posted without waiting, and only a
// few times a second unless an update says something new (another file, the last step),
// so a fast run never floods the event loop. The wizard's build and Ferrolink's publish
// both report through one.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <utility>

namespace kestrune {

class GuiRelay
{
public:
    GuiRelay(QObject* context, std::chrono::milliseconds interval) : m_context(context), m_interval(interval)
    {
        m_sinceSent.start();
    }

    // Runs f on the window's thread and returns once it has run there.
    template <class F> void Wait(F f) const
    {
        QMetaObject::invokeMethod(m_context, std::move(f), Qt::BlockingQueuedConnection);
    }

    // Queues f for the window's thread, or drops it when the last one went out less than
    // the interval ago and this one is no news.
    template <class F> void Post(bool news, F f)
    {
        if (!news && m_sinceSent.elapsed() < m_interval.count())
            return;
        m_sinceSent.restart();
        QMetaObject::invokeMethod(m_context, std::move(f), Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::chrono::milliseconds m_interval;
    QElapsedTimer m_sinceSent;
};

} // namespace kestrune
