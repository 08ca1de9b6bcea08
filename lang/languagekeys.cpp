/*
 * Lists the texts that are looked up in a language file: the section and key each stands under,
 * and where it goes, either to a named control or to a member of HeldTexts. Three constexpr
 * helpers build the entries and leave the unused target null, and languageKeys() hands the table
 * out as a view. textWhenMissing() gives the English wording that some entries carry.
 * givesAnyLanguageKey() runs the same table against a file through FindIniString. The table is
 * constant, so the functions can be called in any order.
 */
#include "lang/languagekeys.h"
#include "lang/inireader.h"

#include <algorithm>

namespace krellix {

namespace {

// Builds an entry whose text belongs to a control. The control is given by name, as plain text, so
// the compiler cannot tell a wrong name from a right one: lblFullscreen and a misspelling of it
// compile alike. Being constexpr, the helper can fill the constexpr table below. The pointers it
// stores are those of the string literals passed in, which last as long as the program, so nothing
// is copied and nothing has to be freed.
constexpr LanguageKey caption(const char* section, const char* key, const char* control)
{
    // The null text marks an entry without a member of HeldTexts. Code that walks the table has to
    // test for it before applying the pointer to an object, because using a null member pointer is
    // undefined behaviour. The fifth field is not listed and takes its default, as in held(). The
    // first row of the table thus becomes section Options, key optFullscreen, control
    // lblFullscreen and no member.
    return {section, key, control, nullptr};
}

// Builds an entry whose text is kept in a member of HeldTexts. A pointer to member names the field
// without naming an object, so one table serves whichever HeldTexts is being filled or read,
// through the expression object.*text. The compiler checks that the member exists and is a
// QString, but not that it fits the key. In the table both carry the same name; a row pairing
// errRenaming with &HeldTexts::errCharacters would compile and put one message in the other's
// place.
constexpr LanguageKey held(const char* section, const char* key, QString HeldTexts::*text)
{
    // The null control is the counterpart of the null text in caption(): together they tell which
    // of the two targets an entry has. No English wording is given, so for a language file that
    // lacks the key textWhenMissing() has only the empty text to offer. A text that has to be
    // readable even then belongs in heldWithEnglish().
    return {section, key, nullptr, text};
}

// Builds the same kind of entry as held() with an English wording beside it, so that a language
// file without the key still leads to readable text. The wording must not be null, since null is
// how textWhenMissing() recognises an entry without one. Long wordings are split into adjacent
// literals, which the compiler joins with nothing in between, so the space has to stand inside one
// of them: errTempConfig ends its first literal with "was not " before "started:" follows.
constexpr LanguageKey heldWithEnglish(const char* section, const char* key,
                                      QString HeldTexts::*text, const char* english)
{
    // The values follow the order of the fields in LanguageKey: section, key, control, text,
    // english. The helpers take section, key and english as plain character pointers, so swapping
    // two of them in a row of the table would still compile and show only as a key that is not
    // found or a wrong text; the member pointer alone has a type of its own. Going through the
    // helpers keeps the order of the fields in three places instead of in each row.
    return {section, key, nullptr, text, english};
}

// Section and key are what a language file is searched for, letter case aside, so respelling
// optLunchDemo here would stop files that use it from matching. Rows of one section need not stand
// together, because each lookup names its section. Equal wordings keep keys of their own:
// itmPlayers and itmPlayersTab are both "Players" in English but can differ in a translation. The
// array takes its length from its rows, and both the span and the search below cover it from end
// to end, so a new row needs no count changed.
constexpr LanguageKey Keys[] = {
    caption("Options", "optFullscreen", "lblFullscreen"),
    caption("Options", "opt2DObjects", "lblShow2dObjects"),
    caption("Options", "optNameTags", "lblShowNameTags"),
    caption("Options", "optDynamitCounter", "lblShowDynCounter"),
    caption("Options", "optConfigFile", "lblConfigFileCap"),
    caption("Options", "optExecAtTime", "lblExecAtTimeCap"),
    caption("Options", "optLunchDemo", "cmdStartDemo"),
    caption("Controls", "ctrlFile", "mnuFile"),
    caption("Controls", "ctrlExplore", "mnuExplore"),
    caption("Controls", "ctrlExecute", "mnuExecute"),
    caption("Controls", "ctrlReload", "mnuReload"),
    caption("Controls", "ctrlRename", "mnuRename"),
    caption("Controls", "ctrlDuplicate", "mnuDuplicate"),
    caption("Controls", "ctrlDelete", "mnuDelete"),
    caption("Controls", "ctrlNotes", "mnuNotes"),
    held("Actions", "actChooseDirectory", &HeldTexts::actChooseDirectory),
    held("Actions", "actIExample", &HeldTexts::actIExample),
    held("Actions", "actChooseConfig", &HeldTexts::actChooseConfig),
    held("Actions", "actChooseConfigETpro", &HeldTexts::actChooseConfigETpro),
    held("Actions", "actChooseDemo", &HeldTexts::actChooseDemo),
    held("Errors", "errInvalidSelection", &HeldTexts::errInvalidSelection),
    held("Errors", "errProgramEnd", &HeldTexts::errProgramEnd),
    held("Errors", "errDemoDirectory", &HeldTexts::errDemoDirectory),
    held("Errors", "errUnableToLoad", &HeldTexts::errUnableToLoad),
    held("Errors", "errFileUnreacheable", &HeldTexts::errFileUnreacheable),
    held("Errors", "errValidFileName", &HeldTexts::errValidFileName),
    held("Errors", "errCharacters", &HeldTexts::errCharacters),
    held("Errors", "errInvalidFilename", &HeldTexts::errInvalidFilename),
    held("Errors", "errExistingDemo", &HeldTexts::errExistingDemo),
    held("Errors", "errExistingDirectory", &HeldTexts::errExistingDirectory),
    held("Errors", "errRenaming", &HeldTexts::errRenaming),
    held("Errors", "ErrRunning", &HeldTexts::ErrRunning),
    held("Errors", "errExecGame", &HeldTexts::errExecGame),
    held("Errors", "errFileLocation", &HeldTexts::errFileLocation),
    heldWithEnglish("Errors", "errTempConfig", &HeldTexts::errTempConfig,
                    "The temporary config file could not be written, so the demo was not "
                    "started:"),
    heldWithEnglish("Errors", "errNoteNotCreated", &HeldTexts::errNoteNotCreated,
                    "The note could not be created:"),
    heldWithEnglish("Errors", "errFolderLineBreak", &HeldTexts::errFolderLineBreak,
                    "The name of this folder holds a line break, so it cannot be remembered. "
                    "Rename the folder or choose another one."),
    heldWithEnglish("Errors", "errExecNativeGame", &HeldTexts::errExecNativeGame,
                    "The game could not be started. Check the game installation: %1 must be in "
                    "the game folder and able to run."),
    heldWithEnglish("Errors", "errNoHomeFolder", &HeldTexts::errNoHomeFolder,
                    "The Linux game keeps its demos in your home folder, but your account has "
                    "none: HOME is not set and the password database names no home."),
    heldWithEnglish("Errors", "errItemChanged", &HeldTexts::errItemChanged,
                    "%1 was renamed, replaced or removed by another program in the meantime, so "
                    "nothing was done. Choose the item again in the list."),
    held("Items", "itmDelete", &HeldTexts::itmDelete),
    held("Items", "itmDeletion", &HeldTexts::itmDeletion),
    held("Items", "itmConfig", &HeldTexts::itmConfig),
    held("Items", "itmNone", &HeldTexts::itmNone),
    held("Items", "itmError", &HeldTexts::itmError),
    held("Items", "itmRename", &HeldTexts::itmRename),
    held("Items", "itmDemo", &HeldTexts::itmDemo),
    held("Items", "itmDir", &HeldTexts::itmDir),
    held("Items", "itmCopy", &HeldTexts::itmCopy),
    heldWithEnglish("Items", "itmScanning", &HeldTexts::itmScanning, "Reading the demo folder"),
    heldWithEnglish("Items", "itmScanCount", &HeldTexts::itmScanCount,
                    "%1 folders and %2 demos found so far"),
    heldWithEnglish("Actions", "actOtherMod", &HeldTexts::actOtherMod,
                    "This demo was recorded with the mod %1, not with ETpro, and may not play. "
                    "Play it anyway?"),
    heldWithEnglish("Items", "itmName", &HeldTexts::itmName, "Name"),
    heldWithEnglish("Items", "itmMap", &HeldTexts::itmMap, "Map"),
    heldWithEnglish("Items", "itmLength", &HeldTexts::itmLength, "Length"),
    heldWithEnglish("Items", "itmPlayers", &HeldTexts::itmPlayers, "Players"),
    heldWithEnglish("Items", "itmRecordedAt", &HeldTexts::itmRecordedAt, "Recorded at"),
    heldWithEnglish("Items", "itmMod", &HeldTexts::itmMod, "Mod"),
    heldWithEnglish("Items", "itmServer", &HeldTexts::itmServer, "Server"),
    heldWithEnglish("Items", "itmRecordedBy", &HeldTexts::itmRecordedBy, "Recorded by"),
    heldWithEnglish("Items", "itmAxis", &HeldTexts::itmAxis, "Axis"),
    heldWithEnglish("Items", "itmAllies", &HeldTexts::itmAllies, "Allies"),
    heldWithEnglish("Items", "itmSpectators", &HeldTexts::itmSpectators, "Spectators"),
    heldWithEnglish("Items", "itmRedTeam", &HeldTexts::itmRedTeam, "Red"),
    heldWithEnglish("Items", "itmBlueTeam", &HeldTexts::itmBlueTeam, "Blue"),
    heldWithEnglish("Items", "itmNamelessPlayer", &HeldTexts::itmNamelessPlayer, "client %1"),
    heldWithEnglish("Items", "itmNoDemos", &HeldTexts::itmNoDemos,
                    "No demos yet. The game writes the demos you record into %1: open the "
                    "game's console and type /record to start recording, /stoprecord to stop."),
    heldWithEnglish("Items", "itmReading", &HeldTexts::itmReading, "Reading\u2026"),
    heldWithEnglish("Errors", "errRecordingUnreadable", &HeldTexts::errRecordingUnreadable,
                    "This file cannot be read as a recording."),
    heldWithEnglish("Errors", "errRecordingDamaged", &HeldTexts::errRecordingDamaged,
                    "The recording is damaged after %1; the moments before it are shown."),
    heldWithEnglish("Items", "itmNoEvents", &HeldTexts::itmNoEvents,
                    "No kills and no chat in this recording."),
    heldWithEnglish("Items", "itmNoKills", &HeldTexts::itmNoKills, "No kills in this recording."),
    heldWithEnglish("Items", "itmRecordingCutOff", &HeldTexts::itmRecordingCutOff,
                    "The recording stops at %1, where the game stopped writing it."),
    heldWithEnglish("Items", "itmAllPlayers", &HeldTexts::itmAllPlayers, "All players"),
    heldWithEnglish("Items", "itmClock", &HeldTexts::itmClock, "Clock"),
    heldWithEnglish("Items", "itmKiller", &HeldTexts::itmKiller, "Killer"),
    heldWithEnglish("Items", "itmWeapon", &HeldTexts::itmWeapon, "Weapon"),
    heldWithEnglish("Items", "itmVictim", &HeldTexts::itmVictim, "Victim"),
    heldWithEnglish("Items", "itmWorld", &HeldTexts::itmWorld, "World"),
    heldWithEnglish("Items", "itmChat", &HeldTexts::itmChat, "says"),
    heldWithEnglish("Items", "itmTeamChat", &HeldTexts::itmTeamChat, "says to the team"),
    heldWithEnglish("Items", "itmLead", &HeldTexts::itmLead, "Start before the moment"),
    heldWithEnglish("Actions", "actWatchFromHere", &HeldTexts::actWatchFromHere, "Watch from here"),
    heldWithEnglish("Actions", "actWatchThese", &HeldTexts::actWatchThese, "Watch these"),
    heldWithEnglish("Actions", "actWatchPlayerKills", &HeldTexts::actWatchPlayerKills,
                    "Watch this player's kills"),
    heldWithEnglish("Actions", "actWatchReel", &HeldTexts::actWatchReel,
                    "The game plays these %1 moments one after another, then goes back to its "
                    "menu. A key pressed in the game stops the reel. Watch them?"),
    heldWithEnglish("Items", "itmReplayWholeDemo", &HeldTexts::itmReplayWholeDemo,
                    "The whole demo plays instead, fast up to the moment."),
    heldWithEnglish("Items", "itmHighlights", &HeldTexts::itmHighlights, "Highlights"),
    heldWithEnglish("Items", "itmTripleKill", &HeldTexts::itmTripleKill, "Triple kill"),
    heldWithEnglish("Items", "itmQuadrupleKill", &HeldTexts::itmQuadrupleKill, "Quadruple kill"),
    heldWithEnglish("Items", "itmMultiKill", &HeldTexts::itmMultiKill, "Multi-kill \u00d7%1"),
    heldWithEnglish("Items", "itmSpree", &HeldTexts::itmSpree, "Spree of %1"),
    heldWithEnglish("Items", "itmTeam", &HeldTexts::itmTeam, "Team"),
    heldWithEnglish("Items", "itmKills", &HeldTexts::itmKills, "Kills"),
    heldWithEnglish("Items", "itmDeaths", &HeldTexts::itmDeaths, "Deaths"),
    heldWithEnglish("Items", "itmTeamKills", &HeldTexts::itmTeamKills, "Team kills"),
    heldWithEnglish("Items", "itmSuicides", &HeldTexts::itmSuicides, "Suicides"),
    heldWithEnglish("Items", "itmBestSpree", &HeldTexts::itmBestSpree, "Best spree"),
    heldWithEnglish("Items", "itmRecorder", &HeldTexts::itmRecorder, "%1 recorded this demo"),
    heldWithEnglish("Items", "itmTeamKill", &HeldTexts::itmTeamKill, "Team kill"),
    heldWithEnglish("Items", "itmTeamKillMark", &HeldTexts::itmTeamKillMark, "TK"),
    heldWithEnglish("Items", "itmHeadshot", &HeldTexts::itmHeadshot, "Headshot"),
    heldWithEnglish("Items", "itmHeadshotMark", &HeldTexts::itmHeadshotMark, "HS"),
    heldWithEnglish("Items", "itmRoundWon", &HeldTexts::itmRoundWon, "won the round"),
    heldWithEnglish("Items", "itmTeamScore", &HeldTexts::itmTeamScore, "score %1"),
    heldWithEnglish("Items", "itmDynamitePlanted", &HeldTexts::itmDynamitePlanted,
                    "Dynamite planted"),
    heldWithEnglish("Items", "itmDynamiteDefused", &HeldTexts::itmDynamiteDefused,
                    "Dynamite defused"),
    heldWithEnglish("Items", "itmConstructed", &HeldTexts::itmConstructed, "Constructed"),
    heldWithEnglish("Items", "itmDamaged", &HeldTexts::itmDamaged, "Damaged"),
    heldWithEnglish("Items", "itmDestroyed", &HeldTexts::itmDestroyed, "Destroyed"),
    heldWithEnglish("Items", "itmObjectiveTaken", &HeldTexts::itmObjectiveTaken, "Objective taken"),
    heldWithEnglish("Items", "itmObjectiveReturned", &HeldTexts::itmObjectiveReturned,
                    "Objective returned"),
    heldWithEnglish("Items", "itmObjectiveSecured", &HeldTexts::itmObjectiveSecured,
                    "Objective secured"),
    heldWithEnglish("Items", "itmCaptured", &HeldTexts::itmCaptured, "Captured"),
    heldWithEnglish("Items", "itmChatLines", &HeldTexts::itmChatLines, "Chat"),
    heldWithEnglish("Items", "itmAnnouncements", &HeldTexts::itmAnnouncements, "Announcements"),
    heldWithEnglish("Items", "itmOwnKills", &HeldTexts::itmOwnKills, "%1 kills"),
    heldWithEnglish("Items", "itmOwnDeaths", &HeldTexts::itmOwnDeaths, "%1 dies"),
    heldWithEnglish("Actions", "actCutDemo", &HeldTexts::actCutDemo, "Cut\u2026"),
    heldWithEnglish("Items", "itmCutTitle", &HeldTexts::itmCutTitle, "Cut the demo"),
    heldWithEnglish("Items", "itmCutPrompt", &HeldTexts::itmCutPrompt,
                    "The part of %1 to keep as a demo of its own, in minutes and seconds from the "
                    "start of the demo (it lasts %2):"),
    heldWithEnglish("Items", "itmCutFrom", &HeldTexts::itmCutFrom, "From"),
    heldWithEnglish("Items", "itmCutTo", &HeldTexts::itmCutTo, "To"),
    heldWithEnglish("Items", "itmCutClock", &HeldTexts::itmCutClock, "%1 on the match clock"),
    heldWithEnglish("Items", "itmCutFromAfterTo", &HeldTexts::itmCutFromAfterTo,
                    "From must come before To."),
    heldWithEnglish("Items", "itmCutPastEnd", &HeldTexts::itmCutPastEnd,
                    "To lies past the end of the demo (%1)."),
    heldWithEnglish("Items", "itmCutting", &HeldTexts::itmCutting, "Cutting\u2026"),
    heldWithEnglish("Errors", "errCutDamaged", &HeldTexts::errCutDamaged,
                    "The recording is damaged within this part, so no cut was written."),
    heldWithEnglish("Errors", "errCutEmpty", &HeldTexts::errCutEmpty,
                    "The recording holds nothing to play between %1 and %2, so no cut was "
                    "written."),
    heldWithEnglish("Errors", "errCutNotWritten", &HeldTexts::errCutNotWritten,
                    "The cut could not be written into %1: %2"),
    heldWithEnglish("Items", "itmPlayer", &HeldTexts::itmPlayer, "Player"),
    heldWithEnglish("Items", "itmPlayerHelp", &HeldTexts::itmPlayerHelp,
                    "Shows the moments of one player only, or of all players."),
    heldWithEnglish("Items", "itmLeadHelp", &HeldTexts::itmLeadHelp,
                    "How long before a chosen moment the game starts playing at normal speed."),
    heldWithEnglish(
        "Items", "itmWatchHelp", &HeldTexts::itmWatchHelp,
        "Plays the demo fast up to a little before the chosen moment, then normally (Enter)."),
    heldWithEnglish(
        "Items", "itmCutHelp", &HeldTexts::itmCutHelp,
        "Keeps the chosen events, or the stretch dragged on the timeline, as a demo of its own."),
    heldWithEnglish("Items", "itmEventKindHelp", &HeldTexts::itmEventKindHelp,
                    "Shows or hides this kind of moment in the list and on the timeline."),
    heldWithEnglish("Items", "itmTimeline", &HeldTexts::itmTimeline, "Timeline"),
    heldWithEnglish("Items", "itmTimelineHelp", &HeldTexts::itmTimelineHelp,
                    "The kills and announcements along the demo: a click or the arrow keys choose "
                    "one, a drag chooses a stretch to cut, Esc drops it."),
    heldWithEnglish("Items", "itmHighlightsHelp", &HeldTexts::itmHighlightsHelp,
                    "The demo's best moments: choosing one selects its events and puts its time "
                    "into the time code."),
    heldWithEnglish("Items", "itmEvents", &HeldTexts::itmEvents, "Events"),
    heldWithEnglish("Items", "itmEventsHelp", &HeldTexts::itmEventsHelp,
                    "The kills, chat lines and announcements of the demo: a double click puts a "
                    "moment into the time code, Enter watches it."),
    heldWithEnglish("Items", "itmScoreboard", &HeldTexts::itmScoreboard, "Scoreboard"),
    heldWithEnglish("Items", "itmScoreboardHelp", &HeldTexts::itmScoreboardHelp,
                    "Each player's tallies: choosing a player shows only their moments."),
    heldWithEnglish("Items", "itmSearchBox", &HeldTexts::itmSearchBox, "Search demos"),
    heldWithEnglish("Items", "itmClearSearch", &HeldTexts::itmClearSearch, "Clear the search"),
    heldWithEnglish("Items", "itmClearSearchHelp", &HeldTexts::itmClearSearchHelp,
                    "Empties the search box: the tree shows every demo again."),
    heldWithEnglish("Items", "itmSearch", &HeldTexts::itmSearch, "Search demos (Ctrl+F)"),
    heldWithEnglish(
        "Items", "itmSearchHelp", &HeldTexts::itmSearchHelp,
        "Words find demos by name, map, server, player. Fields: map: player: server: mod: "
        "kills:NAME killed:NAME weapon:NAME; tk team kills; multikill:4 spree:7 dynamite "
        "objective highlights; len>10m; after:2024-05-01, before:. Quotes: player:\"mr x\". "
        "Esc clears."),
    heldWithEnglish("Items", "itmSearchCount", &HeldTexts::itmSearchCount, "%1 of %2 demos"),
    heldWithEnglish("Items", "itmSearchNotIndexed", &HeldTexts::itmSearchNotIndexed,
                    "(%1 not indexed yet)"),
    heldWithEnglish("Items", "itmSearchNotUnderstood", &HeldTexts::itmSearchNotUnderstood,
                    "\u2014 not understood, so left out: %1"),
    heldWithEnglish("Items", "itmIndexing", &HeldTexts::itmIndexing, "Indexing %1 of %2 demos"),
    heldWithEnglish("Items", "itmIndexingPaused", &HeldTexts::itmIndexingPaused,
                    "Indexing paused at %1 of %2 demos (its menu resumes it)"),
    heldWithEnglish("Actions", "actPauseIndexing", &HeldTexts::actPauseIndexing, "Pause indexing"),
    heldWithEnglish("Items", "itmIndexReadOnly", &HeldTexts::itmIndexReadOnly,
                    "Index read-only: %1 of %2 demos indexed, it cannot be updated"),
    heldWithEnglish("Items", "itmIndexDiskFull", &HeldTexts::itmIndexDiskFull,
                    "Disk full: %1 of %2 demos indexed, the index is updated once there is room"),
    heldWithEnglish("Items", "itmIndexFailing", &HeldTexts::itmIndexFailing,
                    "The index cannot be written: %1 of %2 demos indexed"),
    heldWithEnglish("Items", "itmOpenDemo", &HeldTexts::itmOpenDemo, "Open a demo"),
    heldWithEnglish("Errors", "errOpenMissing", &HeldTexts::errOpenMissing,
                    "%1 was not found: there is no such file."),
    heldWithEnglish("Errors", "errOpenFolder", &HeldTexts::errOpenFolder,
                    "%1 is a folder: Krellix opens one demo at a time."),
    heldWithEnglish("Errors", "errOpenNotDemo", &HeldTexts::errOpenNotDemo,
                    "%1 is not a demo: its name must end in .dm_ and two more characters, as "
                    "match.dm_84 does."),
    heldWithEnglish("Errors", "errOpenUnreadable", &HeldTexts::errOpenUnreadable,
                    "%1 cannot be read: you may not read this file."),
    heldWithEnglish("Items", "itmTakeIn", &HeldTexts::itmTakeIn,
                    "%1 is outside the demo folder, from which the game plays demos. Copy it or "
                    "move it into %2?"),
    heldWithEnglish("Items", "itmTakeInCopy", &HeldTexts::itmTakeInCopy, "Copy"),
    heldWithEnglish("Items", "itmTakeInMove", &HeldTexts::itmTakeInMove, "Move"),
    heldWithEnglish("Items", "itmTakeInCancel", &HeldTexts::itmTakeInCancel, "Cancel"),
    heldWithEnglish("Items", "itmTakeInKeep", &HeldTexts::itmTakeInKeep,
                    "Do this every time (krellix --ask asks again)"),
    heldWithEnglish("Errors", "errTakeIn", &HeldTexts::errTakeIn, "%1 could not be moved into %2."),
    heldWithEnglish("Errors", "errOpenNotRecording", &HeldTexts::errOpenNotRecording,
                    "%1 is not a demo recording, though its name is a demo's: it is empty or "
                    "holds something else."),
    heldWithEnglish("Errors", "errHandOver", &HeldTexts::errHandOver,
                    "Krellix is already running, but %1 could not be handed to it: no Krellix of "
                    "yours answers at %2. Open the demo in the running Krellix, or close it and "
                    "try again."),
    heldWithEnglish("Items", "itmAlreadyInLibrary", &HeldTexts::itmAlreadyInLibrary,
                    "%1 is in the demo folder already, byte for byte, as %2: it is selected there, "
                    "and nothing was copied or moved."),
    heldWithEnglish("Items", "itmTimeCodeCleared", &HeldTexts::itmTimeCodeCleared, "Pick a moment"),
    heldWithEnglish("Items", "itmTimeCodeOtherDemo", &HeldTexts::itmTimeCodeOtherDemo,
                    "The time code held a moment of %1, which stays with that demo and comes "
                    "back when it is shown again. Choose a moment in this demo's events, or type "
                    "a time code."),
    heldWithEnglish("Actions", "actChooseGame", &HeldTexts::actChooseGame,
                    "The game folder %1 holds more than one game. Which one should play the "
                    "demos? Krellix keeps the choice for this folder."),
    heldWithEnglish("Items", "itmGameLegacy", &HeldTexts::itmGameLegacy, "ET: Legacy (%1)"),
    heldWithEnglish("Items", "itmGameTerritory", &HeldTexts::itmGameTerritory,
                    "Enemy Territory 2.60b (%1)"),
    heldWithEnglish("Items", "itmGameCancel", &HeldTexts::itmGameCancel, "Cancel"),
    heldWithEnglish("Actions", "actOtherModLegacy", &HeldTexts::actOtherModLegacy,
                    "This demo was recorded with the mod %1, not with legacy, the mod of ET: "
                    "Legacy, and may not play. Play it anyway?"),
    heldWithEnglish("Errors", "errModMissing", &HeldTexts::errModMissing,
                    "This demo was recorded with the mod %1, which the game does not have, so it "
                    "plays with %2. The game finds a mod in a folder of its name in:"),
    heldWithEnglish("Errors", "errDemoLink", &HeldTexts::errDemoLink,
                    "The demo could not be linked into the demo folder of the mod that plays it, "
                    "so it was not started:"),
    heldWithEnglish("Items", "itmPlayersTab", &HeldTexts::itmPlayersTab, "Players"),
    heldWithEnglish("Items", "itmPlayersCount", &HeldTexts::itmPlayersCount,
                    "%1 players in the demos found"),
    heldWithEnglish("Items", "itmMomentsTab", &HeldTexts::itmMomentsTab, "Moments (%1)"),
    heldWithEnglish("Items", "itmMomentsShown", &HeldTexts::itmMomentsShown,
                    "The first %1 of %2 moments, as sorted"),
    heldWithEnglish("Items", "itmMomentsHint", &HeldTexts::itmMomentsHint,
                    "Type multikill:4, spree:7, dynamite or objective in the search box to list "
                    "those moments of every demo found."),
    heldWithEnglish("Items", "itmDemos", &HeldTexts::itmDemos, "Demos"),
    heldWithEnglish("Items", "itmKillsPerDeath", &HeldTexts::itmKillsPerDeath, "K/D"),
    heldWithEnglish("Items", "itmWeapons", &HeldTexts::itmWeapons, "Weapons"),
    heldWithEnglish("Items", "itmMaps", &HeldTexts::itmMaps, "Maps"),
    heldWithEnglish("Items", "itmBestMultiKill", &HeldTexts::itmBestMultiKill, "Best multi-kill"),
    heldWithEnglish("Items", "itmMostKilled", &HeldTexts::itmMostKilled, "Kills most"),
    heldWithEnglish("Items", "itmMostKilledBy", &HeldTexts::itmMostKilledBy, "Killed most by"),
    heldWithEnglish("Items", "itmMonth", &HeldTexts::itmMonth, "Month"),
    heldWithEnglish("Items", "itmMomentDemo", &HeldTexts::itmMomentDemo, "Demo"),
    heldWithEnglish("Items", "itmMomentWhat", &HeldTexts::itmMomentWhat, "What"),
    heldWithEnglish("Items", "itmMomentTime", &HeldTexts::itmMomentTime, "Time"),
    heldWithEnglish("Items", "itmPlayerJoined", &HeldTexts::itmPlayerJoined, "also %1"),
    heldWithEnglish("Items", "itmPlayerFigures", &HeldTexts::itmPlayerFigures,
                    "%1 demos, %2 kills, %3 deaths (%4 kills a death), %5 team kills, %6 suicides; "
                    "best multi-kill %7, best spree %8."),
    heldWithEnglish("Items", "itmPlayerOpponents", &HeldTexts::itmPlayerOpponents,
                    "Weapons: %1. Kills most: %2. Killed most by: %3."),
    heldWithEnglish("Items", "itmNoPlayerDemos", &HeldTexts::itmNoPlayerDemos,
                    "This player is in none of the demos found."),
    heldWithEnglish("Actions", "actPlayerPage", &HeldTexts::actPlayerPage, "Player's page"),
    heldWithEnglish("Actions", "actSamePlayer", &HeldTexts::actSamePlayer, "The same player as %1"),
    heldWithEnglish("Actions", "actSeparatePlayer", &HeldTexts::actSeparatePlayer,
                    "Not the same player: %1"),
    heldWithEnglish("Actions", "actOpenMoment", &HeldTexts::actOpenMoment, "Open at this moment"),
    heldWithEnglish("Actions", "actShowPlayers", &HeldTexts::actShowPlayers, "Players and moments"),
};

} // namespace

// Gives the text to fall back on for a key that a language file does not have. Entries built with
// heldWithEnglish() have one, so itmName gives "Name"; for an entry of caption() or held(), such
// as itmNone, the result is a null QString, which also counts as empty. The function reads the
// entry alone and looks in no file. Whether a key is missing there is a question for
// FindIniString, since ReadIniString gives the same empty text for a missing key and an empty
// value. Markers such as %1 are returned as they stand.
QString textWhenMissing(const LanguageKey& key)
{
    // The wording is decoded as UTF-8 because some rows go beyond ASCII: the ellipsis in
    // itmReading is three bytes, E2 80 A6, which fromUtf8 turns into one character where
    // fromLatin1 would make three. The QString owns its copy, so changing it leaves the table
    // alone. The wording is passed on whole, whereas FindIniString cuts a value from a file after
    // 254 characters. At 253 characters itmSearchHelp would just fit into a language file
    // unchanged; a longer wording would show whole from here but lose its end when read from a
    // file.
    return key.english ? QString::fromUtf8(key.english) : QString();
}

// Hands out the table as a read-only view: the span holds a pointer and a count, not copies of the
// rows. The table is initialised at compile time and nothing writes to it, so the view can be
// asked for while other static objects are still being constructed, and several threads can read
// it at once without a lock. The rows come in the order they are written in, which is sorted
// neither by section nor by key. For each row the reader has to see which of control and text is
// set, since the other is null.
std::span<const LanguageKey> languageKeys()
{
    // The array converts to a span together with its length, so the count cannot drift from the
    // rows. This works because Keys has static storage: a span owns nothing, and one made from an
    // array local to this function would point at memory that is gone once it returns. The caller
    // may keep the span for the rest of the run.
    return Keys;
}

// Tells whether a file has at least one key of the table under its own section. One match is
// enough, so a file that translates a single caption passes, and nothing is said about how many
// keys it lacks. A file that cannot be opened gives false, just as one with none of the keys does,
// because FindIniString returns no value in both cases. A known key does not count under a
// different section or above the first section line: optFullscreen below [Errors] is not found.
bool givesAnyLanguageKey(const QString& filePath)
{
    // The search ends at the first key found. FindIniString opens the file anew for each row and,
    // when the key is not there, reads it to the end, so the cost depends on the answer. A file
    // with optFullscreen under [Options] is settled by the first lookup, while a file with none of
    // the keys is read once for each row of the table. Rows added to the table lengthen that
    // second case, which matters if this is asked about many or large files.
    return std::any_of(std::begin(Keys), std::end(Keys), [&](const LanguageKey& key) {
        // has_value() asks whether the key is there, not whether it says anything: a line
        // "optFullscreen=" with nothing after it yields an empty text and still counts.
        // ReadIniString could not serve here, as it returns the empty text for that line and for a
        // missing key alike. The section and key names in the table are plain ASCII, which
        // fromLatin1 takes over unchanged. The lookup ignores letter case, so OPTFULLSCREEN under
        // [options] counts as well.
        return FindIniString(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                             filePath)
            .has_value();
    });
}

} // namespace krellix
