#pragma once

#include "core/demo/demoevents.h"
#include "core/demo/evententity.h"
#include "core/demo/matchstate.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <array>
#include <optional>

namespace krellix::demo {

// The announcement that a popup message entity (EV_POPUPMESSAGE) makes, when it tells what
// happened to an objective: dynamite planted or defused, something constructed, damaged or
// destroyed, an objective stolen or returned. Nothing for the other popups (a player joined a
// team, mines spotted). Its times are left to the caller.
std::optional<DemoEvent> popupAnnouncement(const EventEntity& popup, const MatchState& match);

// The announcement that a print in the middle of the screen makes (`cp`, `cpm` or `cpmi`,
// which the maps' scripts send), when its text tells what happened to an objective; nothing
// for other prints and other commands.
std::optional<DemoEvent> printAnnouncement(const QList<QByteArray>& words);

// The player whose name a print's text begins with (the longest such name; names shorter than
// three letters are not looked for), or -1: some servers' announcements say who did it so, and
// a name anywhere else in the text would as often be a word of it ("the", "Gate").
int playerNamedIn(QStringView text, const std::array<QByteArray, MaxClients>& names);

// What a map's announcement says happened, by the words it uses; None when it says none.
ObjectiveAction objectiveOfText(QStringView text);

// The word by which scripts know what an announcement says happened: "planted", "defused",
// "constructed", "damaged", "destroyed", "taken", "returned", "secured", "captured"; empty
// for None.
QString objectiveActionName(ObjectiveAction action);

// Dynamite planted or defused.
bool isDynamite(ObjectiveAction action);

// The team that did what a map's announcement says (1 Axis, 2 Allies, 0 none named), from the
// team it names first: the one that "has" or "have" done it, else the owner of what it names
// ("the Allied Command Post has been destroyed"), whose enemy destroys or steals and who builds,
// defuses, returns and secures.
int actingTeamOf(QStringView text, ObjectiveAction action);

} // namespace krellix::demo
