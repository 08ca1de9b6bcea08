#include "core/store/demoeventsloader.h"

namespace krellix::store {

DemoEventsLoader::DemoEventsLoader(Reader reader, QObject* parent)
    : QObject(parent), reader_(std::move(reader))
{
    // A cancelled reading may still be winding down while the next one starts.
    pool_.setMaxThreadCount(2);
}

DemoEventsLoader::~DemoEventsLoader()
{
    cancel();
}

void DemoEventsLoader::read(const QByteArray& path)
{
    cancel();
    const quint64 generation = generation_;
    std::stop_token stop = stop_.get_token();
    pool_.start([this, path, stop, generation] {
        auto events = std::make_shared<const demo::DemoEvents>(reader_(path, stop));
        if (stop.stop_requested())
            return;
        // Runs on the loader's thread, and not at all once the loader is gone.
        QMetaObject::invokeMethod(
            this,
            [this, path, events, generation] {
                if (generation_ == generation)
                    emit eventsRead(path, events);
            },
            Qt::QueuedConnection);
    });
}

void DemoEventsLoader::cancel()
{
    stop_.request_stop();
    stop_ = std::stop_source();
    ++generation_;
}

} // namespace krellix::store
