/*
 * Checks which folder is chosen as the resource root and how files are looked up beneath it.
 * Choosing depends on a Scenes folder being present, so the fixture builds folders with and
 * without one. The lookup test puts a temporary folder in place as the root, and that setting is
 * shared by the whole process, so it is reset after each test.
 */
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResourceLocatorTest : public testing::Test
{
protected:
    // Creates the folder and returns its path. With scenes, the thumbs folder inside Scenes is
    // made as well, and mkpath adds the parents in between.
    QString folder(const QString& name, bool withScenes) const
    {
        const QString path = m_dir.path() + u'/' + name;
        QDir().mkpath(withScenes ? path + QStringLiteral("/Scenes/thumbs") : path);
        return path;
    }

    // Creates an empty file together with its parent folders. Lookups go by existence, so the
    // content does not matter.
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Takes the test root away again. RootChoice relies on there being none when it asks for the
    // real root, whichever test ran before it.
    void TearDown() override { ResourceLocator::setRootForTesting(QString()); }

    QTemporaryDir m_dir{QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME")) + QStringLiteral("/res-XXXXXX")};
};

} // namespace

TEST_F(ResourceLocatorTest, RootChoice)
{
    const QString installed = folder(QStringLiteral("share/tarvo"), true);
    const QString generated = folder(QStringLiteral("build/assets"), true);
    const QString bareInstalled = folder(QStringLiteral("bare/share/tarvo"), false);
    const QString bareGenerated = folder(QStringLiteral("bare/build/assets"), false);
    const QString source = folder(QStringLiteral("checkout/assets"), false);

    using List = QStringList;
    // The first candidate with a Scenes folder wins, so the order of the list is the order of
    // preference.
    EXPECT_EQ(ResourceLocator::chooseRoot(List{installed, generated, source}), installed);
    EXPECT_EQ(ResourceLocator::chooseRoot(List{bareInstalled, generated, source}), generated);
    EXPECT_EQ(ResourceLocator::chooseRoot(List{QString(), generated, source}), generated);
    // The source folder has no Scenes either. It wins as the last entry, not on its own merit.
    EXPECT_EQ(ResourceLocator::chooseRoot(List{bareInstalled, bareGenerated, source}), source);
    EXPECT_EQ(ResourceLocator::chooseRoot(List{m_dir.path() + QStringLiteral("/missing"), QString(), source}), source);
    // With nothing that has scenes, the last candidate (a package build's
    // prefix).
    EXPECT_EQ(ResourceLocator::chooseRoot(List{bareInstalled, bareGenerated}), bareGenerated);
    EXPECT_EQ(ResourceLocator::chooseRoot(List{}), QString());
    // A "Scenes" that is a file is not a resource folder.
    touch(m_dir.path() + QStringLiteral("/odd/Scenes"));
    EXPECT_EQ(ResourceLocator::chooseRoot(List{m_dir.path() + QStringLiteral("/odd"), QString(), source}), source);

    // Without a test root the choice is made once among the candidates: for
    // this test program, beside it (none), then the build tree's assets.
    const QStringList candidates = ResourceLocator::candidateRoots();
    ASSERT_GE(candidates.size(), 2);
    // The expected path is relative to the program's own folder: a program in /x/bin looks in
    // /x/share/tarvo once cleanPath has folded the "..".
    EXPECT_EQ(candidates.first(), QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tarvo")));
    const QString root = ResourceLocator::root();
    EXPECT_TRUE(candidates.contains(root)) << root.toStdString();
    // Asking again must give the same root.
    EXPECT_EQ(ResourceLocator::root(), root);
    EXPECT_FALSE(ResourceLocator::runsInstalled());
}

TEST_F(ResourceLocatorTest, LookupsGiveExistingFilesOnly)
{
    const QString root = folder(QStringLiteral("assets"), true);
    ResourceLocator::setRootForTesting(root);
    touch(root + QStringLiteral("/Scenes/misty-lake.jpg"));
    touch(root + QStringLiteral("/Scenes/thumbs/koi-garden.jpg"));
    touch(root + QStringLiteral("/Particles/snow-soft.png"));
    touch(root + QStringLiteral("/Audio/amb_rain.wav"));
    touch(root + QStringLiteral("/Santa/flight.png"));
    touch(root + QStringLiteral("/AppIcon.png"));

    EXPECT_EQ(ResourceLocator::sceneImage(QStringLiteral("misty-lake")), root + QStringLiteral("/Scenes/misty-lake.jpg"));
    // This scene has a thumbnail but no full image, and the lookup must not fall back to the
    // smaller file.
    EXPECT_FALSE(ResourceLocator::sceneImage(QStringLiteral("koi-garden")));
    EXPECT_EQ(ResourceLocator::sceneThumbnail(QStringLiteral("koi-garden")),
              root + QStringLiteral("/Scenes/thumbs/koi-garden.jpg"));
    EXPECT_EQ(ResourceLocator::particle(QStringLiteral("snow-soft")), root + QStringLiteral("/Particles/snow-soft.png"));
    EXPECT_FALSE(ResourceLocator::particle(QStringLiteral("dust")));
    EXPECT_EQ(ResourceLocator::audio(QStringLiteral("amb_rain")), root + QStringLiteral("/Audio/amb_rain.wav"));
    EXPECT_FALSE(ResourceLocator::audio(QStringLiteral("cue_chime")));
    // Takes a path relative to the root, extension included, whereas the lookups above add the
    // folder and extension to a bare name.
    EXPECT_EQ(ResourceLocator::resource(QStringLiteral("Santa/flight.png")), root + QStringLiteral("/Santa/flight.png"));
    EXPECT_FALSE(ResourceLocator::resource(QStringLiteral("Yeti/walk.png")));
    EXPECT_EQ(ResourceLocator::iconPath(), root + QStringLiteral("/AppIcon.png"));

    // Nothing is cached: a file that appears later is found.
    touch(root + QStringLiteral("/Particles/dust.png"));
    EXPECT_TRUE(ResourceLocator::particle(QStringLiteral("dust")));
}
