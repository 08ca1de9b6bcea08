#pragma once

#include "core/demo/demoevents.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <stop_token>

namespace krellix::store {

using SharedEvents = std::shared_ptr<const demo::DemoEvents>;

// Reads the events of one recording at a time on a thread of its own and hands them to the
// thread it lives in (the window's). A new read cancels the one before: only the last asked
// for is ever delivered.
class DemoEventsLoader : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<demo::DemoEvents(const QByteArray& path, std::stop_token stop)>;

    explicit DemoEventsLoader(Reader reader = demo::readDemoEvents, QObject* parent = nullptr);
    // Cancels the reading and waits for it: a reading stops within a few records.
    ~DemoEventsLoader() override;

    // `path`: the recording's path as the system knows its bytes.
    void read(const QByteArray& path);
    // Stops the current reading: nothing more is delivered until the next read().
    void cancel();

signals:
    void eventsRead(const QByteArray& path, const krellix::store::SharedEvents& events);

private:
    const Reader reader_;
    std::stop_source stop_;
    quint64 generation_ = 0; // touched on the loader's thread only
    QThreadPool pool_;       // last member: destroyed (and waited for) before everything it uses
};

} // namespace krellix::store
