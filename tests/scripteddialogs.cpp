/*
 * Answers the program's dialogs from a queue that a test filled beforehand. Each question is
 * recorded first and then takes the front answer through next(), so the answers must stand in the
 * order in which the questions come. A missing answer, or one for another kind of dialog, fails
 * the test and the caller gets a fallback so that it can go on. Progress displays take nothing
 * from the queue.
 */
#include "tests/scripteddialogs.h"

#include <gtest/gtest.h>

namespace krellix::test {

ScriptedDialogs::~ScriptedDialogs()
{
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " prepared answer(s) were never asked for";
}

// The answer is used up even when it is of the wrong kind. The pointer returned leads into
// current_, so it holds only until the next call.
template <typename T> const T* ScriptedDialogs::next(const char* what, const QString& detail)
{
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": " << detail.toStdString();
        return nullptr;
    }
    current_ = answers_.front();
    answers_.pop_front();
    const T* answer = std::get_if<T>(&current_);
    if (!answer)
        ADD_FAILURE() << "a different question was expected before this " << what << ": "
                      << detail.toStdString();
    return answer;
}

int ScriptedDialogs::showMessage(const Message& message)
{
    messages_.append(message);
    const auto* answer = next<MessageAnswer>("message box", message.title + " | " + message.text);
    // The fallback must be a button the box has: No for a yes/no question, otherwise OK.
    if (!answer)
        return message.asksYesNo() ? IDNO : IDOK;
    // Runs after the message is recorded and before the program gets its answer.
    if (answer->meanwhile)
        answer->meanwhile();
    return answer->answer;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText)
{
    inputPrompts_.append(prompt);
    inputTitles_.append(title);
    inputDefaults_.append(defaultText);
    const auto* answer = next<InputAnswer>("input box", title + " | " + prompt);
    return answer ? answer->text : QString();
}

std::optional<QString> ScriptedDialogs::browseForFolder(const FolderBrowseRequest& request)
{
    folderRequests_.append(request);
    const auto* answer = next<FolderAnswer>("folder browser", request.title);
    return answer ? answer->folder : std::nullopt;
}

QString ScriptedDialogs::openFile(const OpenFileRequest& request)
{
    openFileRequests_.append(request);
    const auto* answer = next<OpenFileAnswer>("open-file dialog", request.title);
    return answer ? answer->path : QString();
}

ChoiceAnswer ScriptedDialogs::askChoice(const ChoiceRequest& request)
{
    choiceRequests_.append(request);
    const auto* answer = next<ChoiceAnswer>("choice", request.title + " | " + request.text);
    return answer ? *answer : ChoiceAnswer();
}

std::optional<cut::TimeRange> ScriptedDialogs::chooseTimeRange(const TimeRangeRequest& request)
{
    timeRangeRequests_.append(request);
    const auto* answer =
        next<TimeRangeAnswer>("time range", request.title + " | " + request.prompt);
    if (!answer)
        return std::nullopt;
    // Checked first, because acceptTimeRange() leaves the range empty, which would otherwise mean
    // a cancel.
    if (answer->asProposed)
        return cut::TimeRange{request.fromMs, request.toMs};
    return answer->range;
}

namespace {
class ScriptedProgress : public Progress
{
public:
    ScriptedProgress(qint64 cancelAt, QString& label) : cancelAt_(cancelAt), label_(label) {}
    // A negative limit never cancels. With a limit of 3, advance(2) goes on and advance(3) reports
    // the cancel.
    bool advance(qint64 done) override { return cancelAt_ < 0 || done < cancelAt_; }
    void setLabelText(const QString& text) override { label_ = text; }

private:
    qint64 cancelAt_;
    // Refers to the dialogs' own string, so the last label outlives the display.
    QString& label_;
};
} // namespace

std::unique_ptr<Progress> ScriptedDialogs::beginProgress(const QString&, qint64)
{
    ++progressCount_;
    return std::make_unique<ScriptedProgress>(cancelProgressAt_, progressLabel_);
}

} // namespace krellix::test
