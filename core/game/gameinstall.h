#pragma once

#include <QString>
#include <QStringList>

namespace krellix::game {

// The game that plays the demos, and where it keeps its files. The Windows game (ET.exe, run
// through Wine) keeps demos and configs in its own folder. The native game (et.x86) is often
// installed by root and writes everything into the player's home path, ~/.etwolf, never into
// its install folder. ET: Legacy's client (etl, etl.x86_64 or etl.i386) is native too: its
// home path is ~/.etlegacy, and it plays its own mod, legacy, where the other two play ETpro.
class GameInstall
{
public:
    enum class Kind
    {
        None, // the folder holds no game program: it is not the game folder
        Windows,
        Native,
        Legacy,
    };

    GameInstall() = default;
    // `folder` is the game directory, `program` the file name of the game's program there,
    // `home` the player's home folder.
    GameInstall(const QString& folder, Kind kind, const QString& program, const QString& home);

    Kind kind() const { return kind_; }
    // A game that keeps its files in the player's home path.
    bool isNative() const { return kind_ == Kind::Native || kind_ == Kind::Legacy; }
    // The native game with no home folder to keep its files in.
    bool lacksHome() const { return isNative() && home_.isEmpty(); }
    QString folder() const { return folder_; }
    // The program's name as messages give it, and its path in the game folder.
    QString programName() const { return programName_; }
    QString program() const;
    // Where the game keeps its mods' files: the game folder for the Windows game, ~/.etwolf
    // or ~/.etlegacy for the native ones.
    QString homePath() const;
    // The mod the game plays the demos with, as fs_game names it: etpro, or legacy for ET:
    // Legacy.
    QString modName() const;
    // The mod's folder there: its demos, the temporary config and the exec_at_time configs.
    QString modFolder() const;
    // The folder of any mod in the home path, where the game finds that mod's configs.
    QString modFolderOf(const QString& mod) const;
    // The folders of every mod in the home path: where Krellix may have left files for a game.
    QStringList homeModFolders() const;
    // The name of the folder in which the game finds `mod` (its name as fs_game gives it, in
    // any case), in its home path or else its install folder; empty when the game has no such
    // mod, or none that its command line can name.
    QString installedMod(const QString& mod) const;
    // ET: Legacy plays a demo named by its full path; the other games look for it only under
    // the demos folders of the mod they play and of the base game.
    bool playsDemoByFullPath() const { return kind_ == Kind::Legacy; }
    // The folder a chosen config is made relative to: the native game reads its mods' files
    // from the home path and from the install folder, so the one the file lies under.
    QString configRootOf(const QString& path) const;

    // The native game creates its home path only when first run: the mod folder and its demo
    // folder are made where missing, so that demos recorded later land where the tree looks.
    void makeModFolder() const;

private:
    Kind kind_ = Kind::None;
    QString folder_;
    QString programName_;
    QString home_;
};

} // namespace krellix::game
