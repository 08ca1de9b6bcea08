/*
 * Builds the ladder on disk from the top down, making each folder before the two links that lead
 * to it.
 */
#include "tests/linkladder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace krellix::test {

void makeLinkLadder(const QString& top, const QString& levels, int count)
{
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for the failure.
    ASSERT_TRUE(QDir().mkpath(top));
    QString from = top;
    for (int level = 1; level <= count; ++level) {
        const QString to = levels + u'/' + QString::number(level);
        ASSERT_TRUE(QDir().mkpath(to));
        for (const char* name : {"/a", "/b"})
            ASSERT_TRUE(QFile::link(to, from + QLatin1String(name))) << from.toStdString();
        from = to;
    }
    QFile demo(from + QStringLiteral("/x.dm_84"));
    ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
}

} // namespace krellix::test
