#include "toolkit/focusmarkstyle.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    // What the code under test and Qt itself (its file dialog's history, its runtime folder)
    // keep for the user goes to places of this run's own, removed at its end: a test run leaves
    // nothing in the account's home or in the shared temporary folder. Tests that need other
    // places set their own.
    const QTemporaryDir userPlaces(QDir::tempPath() + "/krellix_tests-places-XXXXXX");
    const struct
    {
        const char* variable;
        const char* folder;
    } places[] = {{"XDG_CONFIG_HOME", "config"},
                  {"XDG_DATA_HOME", "data"},
                  {"XDG_CACHE_HOME", "cache"},
                  {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& place : places) {
        // Qt takes a runtime folder that others may enter for none.
        QDir(userPlaces.path())
            .mkdir(place.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(place.variable, QFile::encodeName(userPlaces.path() + '/' + place.folder));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    // The program's own style, as main() sets it.
    QApplication::setStyle(new krellix::FocusMarkStyle);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
