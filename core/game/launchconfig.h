#pragma once

#include <QString>

namespace krellix::game {

// Fixed names of a launch: the mod the Enemy Territory games load, the base folder beside it,
// the config the game executes from the mod folder, the game programs that may be in the game
// directory, and the folders of the player's home where the native games keep their files.
inline const QString ModFolderName = QStringLiteral("etpro");
inline const QString BaseFolderName = QStringLiteral("etmain");
inline const QString TempConfigName = QStringLiteral("_krx_temp.cfg");
// The name, before the demo's own extension, under which a demo of another mod is linked into
// that mod's demo folder for the games that find demos nowhere else. Removed with the seek
// config.
inline const QString DemoLinkName = QStringLiteral("_krx_temp");
// The config that "watch from here" has the game run when the chosen moment is near: it brings
// the game back to normal speed. Written beside the temporary config and removed with it.
inline const QString SeekConfigName = QStringLiteral("_krx_temp_seek.cfg");
inline const QString WindowsProgramName = QStringLiteral("ET.exe");
inline const QString NativeProgramName = QStringLiteral("et.x86");
// ET: Legacy's client under the names its builds have, the first found in a folder used.
inline const QString LegacyProgramNames[] = {QStringLiteral("etl"), QStringLiteral("etl.x86_64"),
                                             QStringLiteral("etl.i386")};
inline const QString NativeHomeFolderName = QStringLiteral(".etwolf");
// ET: Legacy's client plays its own mod, and keeps its files in a home path of its own.
inline const QString LegacyModFolderName = QStringLiteral("legacy");
inline const QString LegacyHomeFolderName = QStringLiteral(".etlegacy");

// What a launch hands the game, read from the options at the moment of the launch.
// Option values are those of the check boxes: 0 clear, 1 ticked.
struct LaunchSettings
{
    int fullscreen = 1;
    int draw2D = 1;
    int nameTags = 1;
    int dynamiteCounter = 1;
    QString extraConfig; // the extra config's normalized text; empty when there is none
    QString bindLine;    // the exec_at_time bind line; empty when that option is off
    // The demo as the demo command names it: its path below the demo folder of the mod
    // played, or its full path for a game that takes one.
    QString demoPath;
    // Watching from a chosen moment: the server time (ms) at which the game returns to normal
    // speed; before it the demo runs fast. -1 plays the demo from its start as usual.
    qint64 normalSpeedAt = -1;
    // A reel's: the config the game runs once the demo has played, through its nextdemo; empty
    // when the game goes back to its menu then.
    QString nextConfig;
};

// How fast the game runs a demo up to the moment chosen to watch from.
constexpr int SeekTimescale = 10;
// Frames the game waits after the demo command before it is told to run fast: the demo loads
// its map meanwhile, and a time scale set before that is reset by the load.
constexpr int SeekLoadWait = 100;

// The temporary config: the header, the extra config, the option lines, the bind line and the
// demo command, after a reel's nextdemo; when watching from a moment, then a wait for the demo
// to load, the fast time scale and the exec_at_time that runs the seek config at that moment.
// Every line ends with CR LF.
QString buildTempConfig(const QString& header, const LaunchSettings& settings);

// The config the game runs at `normalSpeedAt`: the header and the line that ends the fast run.
QString buildSeekConfig(const QString& header);

// The config of a reel's later part: the header, the next part's config to run once the demo
// at `demoPath` (below the demo folder) has played, none for the last part, and the demo
// command. The options and the bind of the launch's config hold on.
QString buildReelConfig(const QString& header, const QString& demoPath, const QString& nextConfig);

// The game's command line: the mod, the display mode and the temporary config to execute.
QString buildGameParameters(const QString& mod, int fullscreen);

// The game's console ends the quoted demo name at a quote and the command at a line break,
// and then runs whatever follows; a demo path holding either is never handed to it.
bool isLaunchableDemoPath(const QString& relativePath);

// The mod goes on the game's command line, which splits at blanks, quotes and "+", and runs
// as a console command, which ends at a ";" or a line break; it names a folder of the game's
// search paths. A name with any of these or a separator, or "." or "..", is no mod the game
// can be told to play.
bool isLaunchableModName(const QString& mod);

// The config reference of an exec_at_time choice: the chosen path (dialog form, ending with
// its NUL) without that NUL and without as many leading characters as "<homePath>/etpro/"
// has, blanks trimmed. The prefix is removed by position only.
QString execAtTimeReference(const QString& homePath, const QString& chosenPath);

// The bound command runs through the game's console when the key is pressed: a quote, a ";"
// or a line break in the reference would end it and run what follows.
bool isSafeExecAtTimeReference(const QString& reference);

// bind <key> "exec_at_time <timeCode> <reference>", the key unchanged, the time code trimmed.
QString execAtTimeBindLine(const QString& key, const QString& timeCode, const QString& reference);

} // namespace krellix::game
