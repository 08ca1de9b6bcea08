#pragma once

#include <QString>

#include <span>

namespace krellix {

// The texts the window holds: one per key of the sections Actions, Errors and Items.
struct HeldTexts
{
    QString actChooseDirectory, actIExample, actChooseConfig, actChooseConfigETpro, actChooseDemo;
    QString errInvalidSelection, errProgramEnd, errDemoDirectory, errUnableToLoad,
        errFileUnreacheable, errValidFileName, errCharacters, errInvalidFilename, errExistingDemo,
        errExistingDirectory, errRenaming, ErrRunning, errExecGame, errFileLocation;
    QString errTempConfig, errNoteNotCreated, errFolderLineBreak;
    // The native game's program (%1) could not be started; it has no home folder.
    QString errExecNativeGame, errNoHomeFolder;
    // The item (%1) that a rename or a deletion was asked for is no longer where it was chosen.
    QString errItemChanged;
    QString itmDelete, itmDeletion, itmConfig, itmNone, itmError, itmRename, itmDemo, itmDir,
        itmCopy;
    QString itmScanning, itmScanCount;
    // The details of demos: the question before playing another mod's demo (%1 the mod), the
    // titles of the tree's columns and the labels of a demo's tooltip.
    QString actOtherMod;
    QString itmName, itmMap, itmLength, itmPlayers, itmRecordedAt, itmMod, itmServer, itmRecordedBy,
        itmAxis, itmAllies, itmSpectators;
    // The other games' teams, and a player whose name the recording never carried (%1 the
    // client number).
    QString itmRedTeam, itmBlueTeam, itmNamelessPlayer;
    // What the tree shows while the demo folder (%1) holds nothing.
    QString itmNoDemos;
    // The events of the selected demo: the panel's words and messages (%1 of
    // errRecordingDamaged and itmRecordingCutOff: where the reading stopped, as minutes and
    // seconds).
    QString itmReading, errRecordingUnreadable, errRecordingDamaged, itmNoEvents, itmNoKills,
        itmRecordingCutOff, itmAllPlayers, itmClock, itmKiller, itmWeapon, itmVictim, itmWorld,
        itmChat, itmTeamChat, itmLead, actWatchFromHere;
    // Watching moments at once: the commands of a reel, the question before one starts (%1 how
    // many moments it plays) and what plays when the moments could not be cut out.
    QString actWatchThese, actWatchPlayerKills, actWatchReel, itmReplayWholeDemo;
    // The highlights of the selected demo (%1 of itmMultiKill and itmSpree: its kills) and the
    // titles of the scoreboard's columns.
    QString itmHighlights, itmTripleKill, itmQuadrupleKill, itmMultiKill, itmSpree, itmTeam,
        itmKills, itmDeaths, itmTeamKills, itmSuicides, itmBestSpree;
    // The marks of the events and the scoreboard and their words: who recorded (%1 the name), a
    // team kill, a head shot (each with its short mark), the team that won the round and a
    // team's score (%1).
    QString itmRecorder, itmTeamKill, itmTeamKillMark, itmHeadshot, itmHeadshotMark, itmRoundWon,
        itmTeamScore;
    // What the game announced about an objective, in the highlights and the events.
    QString itmDynamitePlanted, itmDynamiteDefused, itmConstructed, itmDamaged, itmDestroyed,
        itmObjectiveTaken, itmObjectiveReturned, itmObjectiveSecured, itmCaptured;
    // The kinds of events shown or hidden beside the kills and team kills, also the words of the
    // timeline's legend with those of a player's own moments (%1 the player).
    QString itmChatLines, itmAnnouncements, itmOwnKills, itmOwnDeaths;
    // A cut of the selected demo: the command, its dialog (%1 of itmCutPrompt the demo's name,
    // %2 its length; %1 of itmCutClock the match clock at a time; why OK waits, %1 of
    // itmCutPastEnd the length), the state while it is written and why none was (%1 and %2 of
    // errCutEmpty the stretch; %1 of errCutNotWritten the folder, %2 the system's reason).
    QString actCutDemo, itmCutTitle, itmCutPrompt, itmCutFrom, itmCutTo, itmCutClock,
        itmCutFromAfterTo, itmCutPastEnd, itmCutting, errCutDamaged, errCutEmpty, errCutNotWritten;
    // What a screen reader says of the events panel's controls and of the search: their names
    // where no caption gives one, and what each does.
    QString itmPlayer, itmPlayerHelp, itmLeadHelp, itmWatchHelp, itmCutHelp, itmTimeline,
        itmTimelineHelp, itmHighlightsHelp, itmEvents, itmEventsHelp, itmScoreboard,
        itmScoreboardHelp, itmSearchBox, itmClearSearch, itmClearSearchHelp, itmEventKindHelp;
    // The search over the library: the box's hint and help, the count of demos found (%1 of
    // %2, then %1 not indexed yet), the index's progress (%1 of %2) and its pause.
    QString itmSearch, itmSearchHelp, itmSearchCount, itmSearchNotIndexed, itmSearchNotUnderstood,
        itmIndexing, itmIndexingPaused, actPauseIndexing;
    // An index that cannot be written, searched as it is (%1 of %2 demos indexed): its folder
    // is read-only, its disk full, or the system refuses it.
    QString itmIndexReadOnly, itmIndexDiskFull, itmIndexFailing;
    // A demo handed to Krellix (%1 its path): what is wrong with it, or the question whether
    // to copy or move one from elsewhere into the demo folder (%2), its buttons and the box
    // that keeps the answer.
    QString itmOpenDemo, errOpenMissing, errOpenFolder, errOpenNotDemo, errOpenUnreadable,
        itmTakeIn, itmTakeInCopy, itmTakeInMove, itmTakeInCancel, itmTakeInKeep, errTakeIn;
    // A file handed over under a demo's name (%1) that holds no recording.
    QString errOpenNotRecording;
    // The Krellix already running could not be handed the demo (%1): no Krellix of this user's
    // answers where it should (%2).
    QString errHandOver;
    // A demo handed over (%1) that the demo folder holds already, byte for byte, as %2.
    QString itmAlreadyInLibrary;
    // The time code emptied when the demo shown is not the one (%1) whose moment it held: the
    // word in the empty box and its tooltip.
    QString itmTimeCodeCleared, itmTimeCodeOtherDemo;
    // The game folder (%1) holds more than one game: the question which one plays the demos,
    // its buttons (%1 the game's program) and the one that ends the start.
    QString actChooseGame, itmGameLegacy, itmGameTerritory, itmGameCancel;
    // ET: Legacy's question before playing a demo of another mod (%1); the mod (%1) that
    // recorded a demo is not in the game, which plays it with its own (%2): the message,
    // followed by the folders where the game looks for mods; the demo could not be linked
    // where the game playing that mod finds it (followed by the link's path).
    QString actOtherModLegacy, errModMissing, errDemoLink;
    // The players of the library: the list's tab and its count (%1), the moments' tab (%1 of
    // them) with the count of those shown (%1 of %2) and the hint while the search asks for none,
    // the columns' titles, a player's page (%1 of itmPlayerJoined the names joined; %1 to %8 of
    // itmPlayerFigures the figures, %1 to %3 of itmPlayerOpponents the weapons, victims and
    // killers), the commands (%1 the player, or the names joined) and the search box's entry.
    QString itmPlayersTab, itmPlayersCount, itmMomentsTab, itmMomentsShown, itmMomentsHint,
        itmDemos, itmKillsPerDeath, itmWeapons, itmMaps, itmBestMultiKill, itmMostKilled,
        itmMostKilledBy, itmMonth, itmMomentDemo, itmMomentWhat, itmMomentTime, itmPlayerJoined,
        itmPlayerFigures, itmPlayerOpponents, itmNoPlayerDemos, actPlayerPage, actSamePlayer,
        actSeparatePlayer, actOpenMoment, actShowPlayers;
};

// One key of the language file and where its value goes: the caption of the control with
// that object name, or a held text.
struct LanguageKey
{
    const char* section;
    const char* key;
    const char* control;      // object name, or nullptr for a held text
    QString HeldTexts::*held; // nullptr for a caption
    // What a language file that lacks the key gives. Only keys added after the first language
    // files have one, so that a user's older file still shows these messages; for the others a
    // missing key gives the empty text.
    const char* english = nullptr;
};

// The text of `key` when the language file gives no value for it.
QString textWhenMissing(const LanguageKey& key);

// All keys, in the order in which the language is applied.
std::span<const LanguageKey> languageKeys();

// Whether the file gives at least one of the keys, even an empty one. A file that gives none
// (empty, binary, unreadable, not a file) is no language file at all.
bool givesAnyLanguageKey(const QString& filePath);

} // namespace krellix
