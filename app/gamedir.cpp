#include "app/frmmain.h"
#include "app/messagetexts.h"

#include "sys/mfileop.h"
#include "toolkit/dialogs.h"

namespace krellix {

namespace {

const QString Cancelled = QStringLiteral("cancel");

// The root "/" already ends in the separator; every other directory gets one.
QString inDirectory(const QString& directory, const QString& name)
{
    return directory.endsWith(u'/') ? directory + name : directory + u'/' + name;
}

bool holdsGame(const QString& directory)
{
    return FileExists(inDirectory(directory, QStringLiteral("ET.exe")));
}

} // namespace

QString FrmMain::LoadGamePath()
{
    FileDataValue lines = QStringList();
    if (!ReadFileData(inDirectory(programDir_, QStringLiteral("path.dat")), lines))
        return {};
    return std::get<QStringList>(lines).value(0);
}

void FrmMain::SaveGamePath(const QString& directory)
{
    // A failed save is not reported: the next start asks again.
    WriteFileData(inDirectory(programDir_, QStringLiteral("path.dat")), FileDataValue(directory),
                  true);
}

QString FrmMain::ChooseGameDirectory(const QString& prompt)
{
    const QString chosen = BrowseForFolder(prompt, QString(), CSIDL_DRIVES, 0, dialogs_, QString());
    // path.dat gives back only the first line it holds: such a folder would be asked for
    // again at every start. It counts as a choice without a path.
    if (chosen.contains(u'\r') || chosen.contains(u'\n')) {
        dialogs_.messageBox(texts_.errFolderLineBreak, MB_ICONINFORMATION, ProductTitle);
        return QString();
    }
    return chosen;
}

bool FrmMain::gameDirectoryStage()
{
    GamePath_ = LoadGamePath();
    if (holdsGame(GamePath_))
        return true;

    // The folder browser is offered once per start; a wrong choice ends the start.
    GamePath_ = ChooseGameDirectory(texts_.actChooseDirectory + CRLF + texts_.actIExample);
    if (GamePath_ == Cancelled)
        return false;
    // A choice without a path is no folder, whatever the root holds.
    if (GamePath_.isEmpty() || !holdsGame(GamePath_)) {
        dialogs_.messageBox(texts_.errInvalidSelection + CRLF + texts_.errProgramEnd,
                            MB_ICONWARNING, productTitle(texts_.itmError));
        return false;
    }
    SaveGamePath(GamePath_);
    return true;
}

} // namespace krellix
