/*
 * Puts the program's questions to the user with Qt widgets and turns each outcome into a plain
 * value. Apart from the progress display, a dialog lives on the stack of its method, blocks in
 * exec() and is read once that returns. A dismissed one gives an empty text, nullopt, IDNO or a
 * choice of -1, depending on the method. Progress works the other way round: beginProgress() hands
 * out an object, and the caller's own calls to advance() open the dialog, keep it painted and
 * report a cancel.
 */
#include "toolkit/qtdialogs.h"

#include "toolkit/folderbrowser.h"
#include "toolkit/timerangedialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

namespace krellix {

namespace {

// The program's texts end lines with CR LF; a label wants a plain line break.
QString displayText(const QString& text)
{
    // The replacement works in place, hence the copy; a lone CR or LF stays as it is.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox::Icon iconFor(const Message& message)
{
    switch (message.icon()) {
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The dialog is made only once the operation has taken half a second: most refreshes and
// copies end sooner, and building a dialog for each would cost them more than their work.
class QtProgress : public Progress
{
public:
    QtProgress(const QString& title, qint64 total, QWidget* owner)
        : title_(title), total_(total), owner_(owner)
    {
        // The half second counts from here, not from the first advance().
        sinceStart_.start();
    }
    // dialog_ is null when no dialog was opened or the owner already deleted it; deleting null
    // does nothing.
    ~QtProgress() override { delete dialog_; }
    Q_DISABLE_COPY_MOVE(QtProgress)

    bool advance(qint64 done) override
    {
        if (!dialog_) {
            if (opened_)
                return false; // its window is gone, and the operation with it
            // Until the dialog opens no events are processed either, so a short operation runs
            // without the user's input cutting in.
            if (sinceStart_.elapsed() < ShowAfterMs)
                return true;
            open();
        }
        // The bar has a fixed number of steps: a byte count does not fit its int range.
        if (total_ > 0)
            dialog_->setValue(
                int(double(qBound<qint64>(0, done, total_)) * Steps / double(total_)));
        // Lets the dialog repaint and the Cancel button work while the caller is busy. Those
        // events may also close the owner and delete the dialog, so the pointer is tested again
        // before it is used.
        QCoreApplication::processEvents();
        return dialog_ && !dialog_->wasCanceled();
    }

    void setLabelText(const QString& text) override
    {
        // Kept even without a dialog, for open() to use later.
        label_ = text;
        if (dialog_)
            dialog_->setLabelText(text);
    }

private:
    // With a total of 6,000,000,000 bytes, 1,500,000,000 done puts the bar at step 250.
    static constexpr int Steps = 1000;
    static constexpr qint64 ShowAfterMs = 500;

    void open()
    {
        // Lets advance() tell a dialog not yet made from one that was made and is gone: dialog_ is
        // null in both cases.
        opened_ = true;
        // A total of zero or less gives the range 0 to 0, which Qt shows as a busy bar without a
        // percentage.
        dialog_ =
            new QProgressDialog(label_.isEmpty() ? title_ : label_, QProgressDialog::tr("Cancel"),
                                0, total_ > 0 ? Steps : 0, owner_);
        dialog_->setWindowTitle(title_);
        dialog_->setWindowModality(Qt::WindowModal);
        // The wait is already over; Qt's own delay would come on top of it.
        dialog_->setMinimumDuration(0);
        // Without these two, reaching the last step would reset and hide the dialog while the
        // caller may still be working.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(0);
        dialog_->show();
    }

    const QString title_;
    const qint64 total_;
    // The owner may be destroyed between the start and the late open(); the dialog then simply has
    // no parent.
    QPointer<QWidget> owner_;
    QString label_;
    QElapsedTimer sinceStart_;
    bool opened_ = false;
    QPointer<QProgressDialog> dialog_; // the owner window deletes it when it goes first
};

} // namespace

int QtDialogs::showMessage(const Message& message)
{
    QMessageBox box(iconFor(message), message.title, displayText(message.text),
                    QMessageBox::NoButton, owner_);
    // Qt would otherwise guess the format and render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    if (!message.asksYesNo()) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the window's close button count as No.
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
}

// A cancel and an empty text accepted with OK both read as empty to the caller.
QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDialogs::browseForFolder(const FolderBrowseRequest& request)
{
    FolderBrowser browser(request, owner_);
    if (browser.exec() != QDialog::Accepted)
        return std::nullopt;
    return browser.chosenPath();
}

QString QtDialogs::openFile(const OpenFileRequest& request)
{
    // A name "Demos" with the pattern "*.dem" becomes "Demos (*.dem)", the form Qt parses; without
    // a pattern no filter is set.
    const QString filter =
        request.pattern.isEmpty() ? QString() : request.filterName + " (" + request.pattern + ")";
    // Qt's own dialog rather than the desktop's: the same behaviour everywhere. It has no
    // read-only box to hide.
    QFileDialog dialog(owner_, request.title, request.initialDirectory, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without the flag, the name of a file that does not exist is accepted too.
    dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

ChoiceAnswer QtDialogs::askChoice(const ChoiceRequest& request)
{
    QMessageBox box(QMessageBox::Question, request.title, displayText(request.text),
                    QMessageBox::NoButton, owner_);
    box.setTextFormat(Qt::PlainText);
    // Kept in the order of request.choices, so a button's position here is the number of its
    // choice.
    QList<QAbstractButton*> buttons;
    for (const QString& choice : request.choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    QAbstractButton* cancel = box.addButton(request.cancel, QMessageBox::RejectRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.constFirst()));
    box.setEscapeButton(cancel);
    if (!request.keepChoice.isEmpty())
        box.setCheckBox(new QCheckBox(request.keepChoice, &box));
    box.exec();
    ChoiceAnswer answer;
    // The second of three choices gives 1. Cancel is not in the list, so it gives -1, and the tick
    // in the check box is then ignored.
    answer.choice = int(buttons.indexOf(box.clickedButton()));
    answer.kept = answer.choice >= 0 && box.checkBox() && box.checkBox()->isChecked();
    return answer;
}

std::optional<cut::TimeRange> QtDialogs::chooseTimeRange(const TimeRangeRequest& request)
{
    TimeRangeDialog dialog(request, owner_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.range();
}

// The display keeps the owner of this moment; a later setOwner() does not move it.
std::unique_ptr<Progress> QtDialogs::beginProgress(const QString& title, qint64 total)
{
    return std::make_unique<QtProgress>(title, total, owner_);
}

} // namespace krellix
