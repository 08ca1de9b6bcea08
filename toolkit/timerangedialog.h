#pragma once

#include "core/dialogs.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace krellix {

// Two times of a recording, each as minutes and seconds from its first snapshot, which the user
// may change before pressing OK; OK is open only while the stretch is one and lies within the
// recording, and a line under the times says why while it is not.
class TimeRangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TimeRangeDialog(const TimeRangeRequest& request, QWidget* parent = nullptr);

    // The stretch typed, when it is a valid one.
    std::optional<cut::TimeRange> range() const;

private:
    void checkRange();

    const qint64 lengthMs_;
    const std::function<QString(qint64)> note_;
    const QString fromAfterTo_;
    const QString pastTheEnd_;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QLabel* lblFromNote = nullptr;
    QLabel* lblToNote = nullptr;
    QLabel* lblTimeRangeProblem = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// "m:ss" (any count of minutes, two digits of seconds) as ms; none for any other text.
std::optional<qint64> minutesSecondsMs(const QString& text);

} // namespace krellix
