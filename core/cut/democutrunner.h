#pragma once

#include "core/dialogs.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <stop_token>

namespace krellix {

// A cut the user asked for: a stretch of a demo in ms from its first snapshot.
struct CutOrder
{
    QString demoPath;
    qint32 demoStart = 0; // the server time of the demo's first snapshot
    TimeRange range;

    qint32 fromServerTime() const { return qint32(demoStart + range.fromMs); }
    qint32 toServerTime() const { return qint32(demoStart + range.toMs); }
};

// What became of a cut.
struct CutOutcome
{
    enum class Result
    {
        Written,
        NotARecording, // the demo can no longer be read
        Damaged,       // within the stretch
        Empty,         // nothing to play in the stretch
        NotWritten,    // the disk refused the new file
        Cancelled,     // the window closed meanwhile
    };
    Result result = Result::NotARecording;
    QString writtenPath; // the new demo, beside the old one
    QString reason;      // why the disk refused, in the system's words
};

// Cuts one demo at a time on a thread of its own and writes the cut beside it, so that the
// window stays responsive over a long match; hands what became of it to the thread it lives
// in (the window's).
class DemoCutRunner : public QObject
{
    Q_OBJECT

public:
    explicit DemoCutRunner(QObject* parent = nullptr);
    // Stops a cut under way and waits for it: it leaves no file behind.
    ~DemoCutRunner() override;

    // Starts the cut; false, doing nothing, while another one runs.
    bool start(const CutOrder& order);

signals:
    void finished(const krellix::CutOrder& order, const krellix::CutOutcome& outcome);

private:
    std::stop_source stop_;
    bool running_ = false;
    QThreadPool pool_; // last member: destroyed (and waited for) before everything it uses
};

// Cuts the demo and writes the cut into its folder, named after the stretch and never over an
// existing file. Checks `stop` as it goes.
CutOutcome cutBesideDemo(const CutOrder& order, std::stop_token stop);

} // namespace krellix
