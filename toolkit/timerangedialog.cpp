/*
 * Lets the user edit two m:ss texts and turns them into a stretch in milliseconds.
 * minutesSecondsMs() does the parsing, range() adds the limits, and checkRange() runs on each
 * change of text to keep the OK button, the problem line and the notes beside the boxes in step.
 * The parsed times are not stored: each reading starts again from the text in the boxes.
 */
#include "toolkit/timerangedialog.h"

#include "core/demo/detailstexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace krellix {

namespace {

// Stricter than the validator used while typing: "1:5" and "1:75" do not match, and 9999:59 is the
// largest time.
const QRegularExpression MinutesSeconds(QStringLiteral("^(\\d{1,4}):([0-5]\\d)$"));

} // namespace

std::optional<qint64> minutesSecondsMs(const QString& text)
{
    // The typing validator lets blanks stand around the time, so they are cut off first.
    const QRegularExpressionMatch match = MinutesSeconds.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // "2:05" gives (2 * 60 + 5) * 1000 = 125000.
    return (match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 1000;
}

TimeRangeDialog::TimeRangeDialog(const TimeRangeRequest& request, QWidget* parent)
    : QDialog(parent), lengthMs_(request.lengthMs), note_(request.note),
      fromAfterTo_(request.fromAfterTo), pastTheEnd_(request.pastTheEnd)
{
    setObjectName(QStringLiteral("dlgTimeRange"));
    setWindowTitle(request.title);
    auto* prompt = new QLabel(request.prompt, this);
    prompt->setObjectName(QStringLiteral("lblTimeRangePrompt"));
    prompt->setWordWrap(true);
    // While typing, "1:" and "1:2" are on their way to a time.
    auto* typing = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,4}(:[0-5]?\\d?)?\\s*")), this);
    txtFrom = new QLineEdit(demo::lengthText(request.fromMs), this);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtTo = new QLineEdit(demo::lengthText(request.toMs), this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    lblFromNote = new QLabel(this);
    lblFromNote->setObjectName(QStringLiteral("lblFromNote"));
    lblToNote = new QLabel(this);
    lblToNote->setObjectName(QStringLiteral("lblToNote"));
    auto* form = new QGridLayout;
    const struct
    {
        const QString& caption;
        QLineEdit* box;
        QLabel* note;
    } rows[] = {{request.fromLabel, txtFrom, lblFromNote}, {request.toLabel, txtTo, lblToNote}};
    for (int row = 0; row < 2; ++row) {
        const auto& [caption, box, note] = rows[row];
        box->setValidator(typing);
        box->setPlaceholderText(QStringLiteral("m:ss"));
        // checkRange() uses buttons_ and lblTimeRangeProblem, which are still null here: the text
        // of a box must not change before both are made.
        connect(box, &QLineEdit::textChanged, this, &TimeRangeDialog::checkRange);
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        form->addWidget(label, row, 0);
        form->addWidget(box, row, 1);
        form->addWidget(note, row, 2);
    }
    lblTimeRangeProblem = new QLabel(this);
    lblTimeRangeProblem->setObjectName(QStringLiteral("lblTimeRangeProblem"));
    lblTimeRangeProblem->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(form);
    layout->addWidget(lblTimeRangeProblem);
    layout->addWidget(buttons_);
    // The starting times were set before the signals were connected, so the first check is made by
    // hand.
    checkRange();
}

std::optional<cut::TimeRange> TimeRangeDialog::range() const
{
    const std::optional<qint64> from = minutesSecondsMs(txtFrom->text());
    const std::optional<qint64> to = minutesSecondsMs(txtTo->text());
    // The end may equal the length, but an empty stretch is refused. With a length of 90500 ms,
    // 1:30 (90000) is accepted as the end and 1:31 (91000) is not. The start needs no limit of its
    // own, being below the end.
    if (!from || !to || *from >= *to || *to > lengthMs_)
        return std::nullopt;
    return cut::TimeRange{*from, *to};
}

void TimeRangeDialog::checkRange()
{
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(range().has_value());
    // A time still being typed needs no word: its box shows the form it takes.
    const std::optional<qint64> from = minutesSecondsMs(txtFrom->text());
    const std::optional<qint64> to = minutesSecondsMs(txtTo->text());
    QString problem;
    // An end past the recording is named first, even when the order is wrong too. A start past the
    // end of the recording shows up as an order problem once the end time is valid.
    if (to && *to > lengthMs_)
        problem = pastTheEnd_.arg(demo::lengthText(lengthMs_));
    else if (from && to && *from >= *to)
        problem = fromAfterTo_;
    lblTimeRangeProblem->setText(problem);
    lblTimeRangeProblem->setVisible(!problem.isEmpty());
    for (const auto& [box, note] : {std::pair(txtFrom, lblFromNote), std::pair(txtTo, lblToNote)}) {
        const std::optional<qint64> ms = minutesSecondsMs(box->text());
        // note_ may be unset, and it is asked only about times within the recording; otherwise the
        // note is cleared.
        note->setText(note_ && ms && *ms <= lengthMs_ ? note_(*ms) : QString());
    }
}

} // namespace krellix
