/*
 * Keeps a row of check boxes, the set of kinds shown and the list of hidden kinds in the settings
 * file in step. The constructor restores the boxes from the file; from then on each toggle goes
 * through boxToggled, which updates the set, saves it and announces it. Box, flag and text of a
 * kind are matched by their index in KindBoxes.
 */
#include "app/events/eventkindfilter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSettings>

#include <iterator>

namespace krellix {

namespace {

const QString HiddenKindsKey = QStringLiteral("Events/hiddenKinds");

// Each kind's member, its name in the settings and its box's object name. The settings list
// the hidden kinds, so that a kind added later shows until it is hidden.
struct KindBox
{
    bool EventKinds::*shown;
    const char* setting;
    const char* objectName;
};
// The order must match setTexts' parameters. A changed setting name would make a saved hidden kind
// show again.
constexpr KindBox KindBoxes[] = {
    {&EventKinds::kills, "kills", "chkEventsKills"},
    {&EventKinds::teamKills, "teamKills", "chkEventsTeamKills"},
    {&EventKinds::chat, "chat", "chkEventsChat"},
    {&EventKinds::announcements, "announcements", "chkEventsAnnouncements"},
};

} // namespace

EventKindFilter::EventKindFilter(const QString& settingsPath, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("pnlEventKinds"));
    // Without a saved value the list is empty and every kind shows.
    const QStringList hidden =
        QSettings(settingsPath_, QSettings::IniFormat).value(HiddenKindsKey).toStringList();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const KindBox& kind : KindBoxes) {
        kinds_.*kind.shown = !hidden.contains(QLatin1String(kind.setting));
        auto* box = new QCheckBox(this);
        box->setObjectName(QLatin1String(kind.objectName));
        // Ticked before the connection is made; otherwise boxToggled would run with boxes_ half
        // filled and overwrite the saved list.
        box->setChecked(kinds_.*kind.shown);
        connect(box, &QCheckBox::toggled, this, &EventKindFilter::boxToggled);
        layout->addWidget(box);
        boxes_.append(box);
    }
    layout->addStretch(1);
}

void EventKindFilter::setTexts(const QString& kills, const QString& teamKills, const QString& chat,
                               const QString& announcements, const QString& help)
{
    const QString texts[] = {kills, teamKills, chat, announcements};
    static_assert(std::size(texts) == std::size(KindBoxes));
    for (int i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->setText(texts[i]);
        boxes_[i]->setAccessibleDescription(help);
    }
}

void EventKindFilter::showKindOf(const demo::DemoEvent& event)
{
    for (int i = 0; i < boxes_.size(); ++i) {
        // A set with one kind on tells whether the event belongs to that box.
        EventKinds only{false, false, false, false};
        only.*KindBoxes[i].shown = true;
        if (only.shows(event))
            boxes_[i]->setChecked(true);
    }
}

void EventKindFilter::boxToggled()
{
    // Rebuilt from all boxes at each toggle: with only chat unticked it holds just "chat". kinds_
    // is complete before the signal, so listeners may call kinds().
    QStringList hidden;
    for (int i = 0; i < boxes_.size(); ++i) {
        kinds_.*KindBoxes[i].shown = boxes_[i]->isChecked();
        if (!boxes_[i]->isChecked())
            hidden.append(QLatin1String(KindBoxes[i].setting));
    }
    QSettings(settingsPath_, QSettings::IniFormat).setValue(HiddenKindsKey, hidden);
    emit kindsChanged(kinds_);
}

} // namespace krellix
