#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <variant>

namespace krellix::test {

// Dialogs answered in advance by a test. Every question the program asks must have been
// expected: a question without a prepared answer fails the test and is answered as a cancel.
class ScriptedDialogs : public Dialogs
{
public:
    ~ScriptedDialogs() override;

    // Prepare the answers, in the order the program will ask.
    void answerMessage(int answer = IDOK) { answers_.push_back(MessageAnswer{answer, {}}); }
    // The same, with `meanwhile` run while the message is open: what another program does on
    // the disk while the user reads and answers.
    void answerMessage(int answer, std::function<void()> meanwhile)
    {
        answers_.push_back(MessageAnswer{answer, std::move(meanwhile)});
    }
    void answerInput(const QString& text) { answers_.push_back(InputAnswer{text}); }
    void answerFolder(std::optional<QString> folder) { answers_.push_back(FolderAnswer{folder}); }
    void answerOpenFile(const QString& path) { answers_.push_back(OpenFileAnswer{path}); }
    // The button `choice` of a choice question (-1 cancels), the box ticked when `kept`.
    void answerChoice(int choice, bool kept = false)
    {
        answers_.push_back(ChoiceAnswer{choice, kept});
    }
    // OK on the stretch as proposed, on another one, or a cancel (nullopt).
    void acceptTimeRange() { answers_.push_back(TimeRangeAnswer{std::nullopt, true}); }
    void answerTimeRange(std::optional<cut::TimeRange> range)
    {
        answers_.push_back(TimeRangeAnswer{range, false});
    }
    // The progress display reports a cancel once `units` units were done.
    void cancelProgressAt(qint64 units) { cancelProgressAt_ = units; }
    // The last text a progress display showed above its bar.
    QString progressLabel() const { return progressLabel_; }

    // What was asked, in order.
    const QList<Message>& messages() const { return messages_; }
    const QList<QString>& inputPrompts() const { return inputPrompts_; }
    const QList<QString>& inputTitles() const { return inputTitles_; }
    const QList<QString>& inputDefaults() const { return inputDefaults_; }
    const QList<FolderBrowseRequest>& folderRequests() const { return folderRequests_; }
    const QList<OpenFileRequest>& openFileRequests() const { return openFileRequests_; }
    const QList<ChoiceRequest>& choiceRequests() const { return choiceRequests_; }
    const QList<TimeRangeRequest>& timeRangeRequests() const { return timeRangeRequests_; }
    int progressCount() const { return progressCount_; }
    bool allAnswered() const { return answers_.empty(); }

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const FolderBrowseRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    ChoiceAnswer askChoice(const ChoiceRequest& request) override;
    std::optional<cut::TimeRange> chooseTimeRange(const TimeRangeRequest& request) override;
    std::unique_ptr<Progress> beginProgress(const QString& title, qint64 total) override;

protected:
    int showMessage(const Message& message) override;

private:
    struct MessageAnswer
    {
        int answer;
        std::function<void()> meanwhile;
    };
    struct InputAnswer
    {
        QString text;
    };
    struct FolderAnswer
    {
        std::optional<QString> folder;
    };
    struct OpenFileAnswer
    {
        QString path;
    };
    struct TimeRangeAnswer
    {
        std::optional<cut::TimeRange> range;
        bool asProposed;
    };
    using Answer = std::variant<MessageAnswer, InputAnswer, FolderAnswer, OpenFileAnswer,
                                ChoiceAnswer, TimeRangeAnswer>;

    template <typename T> const T* next(const char* what, const QString& detail);

    std::deque<Answer> answers_;
    Answer current_;
    QList<Message> messages_;
    QList<QString> inputPrompts_, inputTitles_, inputDefaults_;
    QList<FolderBrowseRequest> folderRequests_;
    QList<OpenFileRequest> openFileRequests_;
    QList<ChoiceRequest> choiceRequests_;
    QList<TimeRangeRequest> timeRangeRequests_;
    qint64 cancelProgressAt_ = -1;
    QString progressLabel_;
    int progressCount_ = 0;
};

} // namespace krellix::test
