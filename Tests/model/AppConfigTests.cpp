/*
 * Checks AppConfig's build values and its data and cache folders, whose expected paths start from
 * TARVO_TEST_HOME.
 */
#include "Tarvo/Model/AppConfig.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(AppConfig, BuildValues)
{
    EXPECT_EQ(AppConfig::marketingURL(), QUrl(QStringLiteral("https://tarvo.example")));
    EXPECT_EQ(AppConfig::version(), QStringLiteral("0.1.0"));
    EXPECT_FALSE(AppConfig::build().isEmpty());
    // Repeats the version and URL expected above, so a version change must be made in both places.
    EXPECT_EQ(AppConfig::userAgent(), QStringLiteral("Tarvo/0.1.0 (https://tarvo.example; support@tarvo.example)"));
}

TEST(AppConfig, FoldersAreMadeOnEveryRead)
{
    const QString home = QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME"));
    const QString support = AppConfig::appSupportDirectory();
    EXPECT_EQ(support, home + QStringLiteral("/data/Tarvo"));
    EXPECT_TRUE(QFileInfo(support).isDir());
    // Must succeed, or the folder left from the first read would satisfy the last isDir check
    // without being made again.
    ASSERT_TRUE(QDir(support).removeRecursively());
    EXPECT_EQ(AppConfig::appSupportDirectory(), support);
    EXPECT_TRUE(QFileInfo(support).isDir());

    EXPECT_EQ(AppConfig::cachesDirectory(), home + QStringLiteral("/cache/Tarvo"));
    EXPECT_TRUE(QFileInfo(AppConfig::cachesDirectory()).isDir());
}
