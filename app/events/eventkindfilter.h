#pragma once

#include "app/events/eventkinds.h"

#include <QWidget>

class QCheckBox;

namespace krellix {

// A box for each kind of event, ticked while the events list and the timeline show that kind.
// What was shown is remembered for the next start.
class EventKindFilter : public QWidget
{
    Q_OBJECT

public:
    // `settingsPath`: the file that remembers the kinds shown.
    explicit EventKindFilter(const QString& settingsPath, QWidget* parent = nullptr);

    // The boxes' words, in the order of EventKinds' members, and what a screen reader says
    // each does.
    void setTexts(const QString& kills, const QString& teamKills, const QString& chat,
                  const QString& announcements, const QString& help);
    EventKinds kinds() const { return kinds_; }
    // Shows the event's kind again if it was hidden, as a click on its box does.
    void showKindOf(const demo::DemoEvent& event);

signals:
    void kindsChanged(const krellix::EventKinds& kinds);

private:
    void boxToggled();

    const QString settingsPath_;
    EventKinds kinds_;
    QList<QCheckBox*> boxes_; // in the order of EventKinds' members
};

} // namespace krellix
