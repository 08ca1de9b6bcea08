/*
 * Builds the texts a launch hands the game and checks the names that go into them; it only
 * computes strings and touches no file or process. The temporary config and a reel's later configs
 * both start their demo through playLines, so the nextdemo chain is formed in one place. The
 * builders insert paths, mod names and references unescaped, so the isLaunchable and isSafe checks
 * have to be made before a builder is called.
 */
#include "core/game/launchconfig.h"
#include "core/messagetexts.h"
#include "core/platform/texttrim.h"

#include <algorithm>

namespace krellix::game {

namespace {

const QChar Quote = u'"';

QString optionLine(const char* variable, int value)
{
    return QStringLiteral("set %1 %2").arg(QString::fromLatin1(variable)).arg(value) + CRLF;
}

bool holdsLineBreakOrQuote(const QString& text)
{
    return text.contains(Quote) || text.contains(u'\r') || text.contains(u'\n');
}

// The game runs the nextdemo command when a demo ends, unless a key was pressed in the game
// meanwhile; it is set before the demo starts.
QString playLines(const QString& demoPath, const QString& nextConfig)
{
    QString text;
    // The quotes make the command and its argument one value: a.cfg gives set nextdemo "exec
    // a.cfg".
    if (!nextConfig.isEmpty())
        text += QStringLiteral("set nextdemo ") + Quote + QStringLiteral("exec ") + nextConfig +
                Quote + CRLF;
    return text + QStringLiteral("demo ") + Quote + demoPath + Quote + CRLF;
}

} // namespace

QString buildTempConfig(const QString& header, const LaunchSettings& settings)
{
    // The lone CR LF ends the extra config's last line when it has no line break of its own.
    QString text = header + settings.extraConfig + CRLF;
    // Written after the extra config, so these values replace any it sets for the same variables.
    text += optionLine("r_fullscreen", settings.fullscreen);
    text += optionLine("cg_draw2D", settings.draw2D);
    if (settings.draw2D == 1) {
        text += optionLine("b_demo_nametags", settings.nameTags);
        text += optionLine("b_demo_dynamitecounter", settings.dynamiteCounter);
    }
    if (!settings.bindLine.isEmpty())
        text += settings.bindLine + CRLF;
    text += playLines(settings.demoPath, settings.nextConfig);
    // Zero counts as a moment; only negative values mean normal play. With 65000 the lines are
    // wait 100, timescale 10 and exec_at_time 65000 _krx_temp_seek.cfg.
    if (settings.normalSpeedAt >= 0) {
        text += QStringLiteral("wait %1").arg(SeekLoadWait) + CRLF;
        text += QStringLiteral("timescale %1").arg(SeekTimescale) + CRLF;
        text +=
            QStringLiteral("exec_at_time %1 ").arg(settings.normalSpeedAt) + SeekConfigName + CRLF;
    }
    return text;
}

QString buildSeekConfig(const QString& header)
{
    return header + QStringLiteral("timescale 1") + CRLF;
}

QString buildReelConfig(const QString& header, const QString& demoPath, const QString& nextConfig)
{
    return header + playLines(demoPath, nextConfig);
}

QString buildGameParameters(const QString& mod, int fullscreen)
{
    // The mod stands unquoted here, so a blank in it would split the argument.
    return QStringLiteral("+set fs_game ") + mod +
           QStringLiteral(" +set r_fullscreen %1 +exec ").arg(fullscreen) + Quote + TempConfigName +
           Quote;
}

bool isLaunchableDemoPath(const QString& relativePath)
{
    return !holdsLineBreakOrQuote(relativePath);
}

bool isLaunchableModName(const QString& mod)
{
    static const QString Refused = QStringLiteral(" \t\"+;/\\\r\n");
    return !mod.isEmpty() && mod != u"." && mod != u".." &&
           std::none_of(mod.begin(), mod.end(), [](QChar c) { return Refused.contains(c); });
}

QString execAtTimeReference(const QString& homePath, const QString& chosenPath)
{
    QString path = chosenPath;
    path.chop(1); // the NUL the dialog leaves behind the name
    // With home path /home/u/.etwolf the prefix is 15 + 7 = 22 characters, so
    // /home/u/.etwolf/etpro/a.cfg leaves a.cfg; a path no longer than the prefix leaves an empty
    // reference.
    const qsizetype prefix = homePath.size() + QStringLiteral("/%1/").arg(ModFolderName).size();
    return platform::trimmedSpaces(path.mid(prefix));
}

bool isSafeExecAtTimeReference(const QString& reference)
{
    return !holdsLineBreakOrQuote(reference) && !reference.contains(u';');
}

QString execAtTimeBindLine(const QString& key, const QString& timeCode, const QString& reference)
{
    return QStringLiteral("bind ") + key + u' ' + Quote + QStringLiteral("exec_at_time ") +
           platform::trimmedSpaces(timeCode) + u' ' + reference + Quote;
}

} // namespace krellix::game
