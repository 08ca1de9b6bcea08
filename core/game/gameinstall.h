#pragma once

#include <QString>

namespace krellix::game {

// The game that plays the demos, and where it keeps its files. The Windows game (ET.exe, run
// through Wine) keeps demos and configs in its own folder. The native game (et.x86) is often
// installed by root and writes everything into the player's home path, ~/.etwolf, never into
// its install folder. When a folder holds both, the native game is used.
class GameInstall
{
public:
    enum class Kind
    {
        None, // the folder holds neither program: it is not the game folder
        Windows,
        Native,
    };

    GameInstall() = default;
    // `folder` is the game directory, `home` the player's home folder.
    GameInstall(const QString& folder, bool holdsNativeProgram, bool holdsWindowsProgram,
                const QString& home);

    Kind kind() const { return kind_; }
    // The native game with no home folder to keep its files in.
    bool lacksHome() const { return kind_ == Kind::Native && home_.isEmpty(); }
    QString folder() const { return folder_; }
    // The program's name as messages give it, and its path in the game folder.
    QString programName() const;
    QString program() const;
    // Where the game keeps its mods' files: the game folder for the Windows game, ~/.etwolf
    // for the native one.
    QString homePath() const;
    // The mod's folder there: its demos, the temporary config and the exec_at_time configs.
    QString modFolder() const;
    // The folder a chosen config is made relative to: the native game reads its mods' files
    // from the home path and from the install folder, so the one the file lies under.
    QString configRootOf(const QString& path) const;

    // The native game creates its home path only when first run: the mod folder and its demo
    // folder are made where missing, so that demos recorded later land where the tree looks.
    void makeModFolder() const;

private:
    Kind kind_ = Kind::None;
    QString folder_;
    QString home_;
};

} // namespace krellix::game
