// With an empty picture folder every particle picture is the drawn one. The
// pictures are made once per process, so this runs in a process of its own.
#include "Tarvo/Overlay/ParticleArt.h"

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ParticleArtFallbacks, EmptyFolderGivesTheDrawnPictures)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Particles"));
    QFile leaf(root.path() + QStringLiteral("/Particles/leaf.png"));
    ASSERT_TRUE(leaf.open(QIODevice::WriteOnly));
    leaf.write("not a png");
    leaf.close();
    ResourceLocator::setRootForTesting(root.path());

    const std::pair<const QImage&, QSize> members[] = {
        {ParticleArt::snowSoft(), {48, 48}}, {ParticleArt::snowCrystal(), {48, 48}},
        {ParticleArt::rainStreak(), {6, 48}}, {ParticleArt::leaf(), {56, 56}}, {ParticleArt::petal(), {40, 40}},
        {ParticleArt::glow(), {64, 64}}, {ParticleArt::mist(), {420, 200}}, {ParticleArt::cloud(), {520, 240}},
        {ParticleArt::dust(), {12, 12}},
    };
    for (const auto& [image, size] : members)
        EXPECT_EQ(image.size(), size);
    EXPECT_EQ(ParticleArt::leaf().cacheKey(), ParticleArt::leaf().cacheKey());   // made once, shared
    EXPECT_EQ(ParticleArt::crystal(48), ParticleArt::snowCrystal());
    ResourceLocator::setRootForTesting(QString());
}
