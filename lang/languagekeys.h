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
    QString itmDelete, itmDeletion, itmConfig, itmNone, itmError, itmRename, itmDemo, itmDir,
        itmCopy;
};

// One key of the language file and where its value goes: the caption of the control with
// that object name, or a held text.
struct LanguageKey
{
    const char* section;
    const char* key;
    const char* control;      // object name, or nullptr for a held text
    QString HeldTexts::*held; // nullptr for a caption
};

// All keys, in the order in which the language is applied.
std::span<const LanguageKey> languageKeys();

} // namespace krellix
