#include "core/BackgroundMode.h"
#include "core/EffectID.h"
#include "core/LateNightMode.h"
#include "core/SceneCategory.h"
#include "core/SceneID.h"
#include "core/SceneVariant.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>

TEST(SceneID, RestoredMapsLegacyAndUnknownIdentifiers)
{
    const struct
    {
        std::optional<QString> text;
        SceneID expected;
    } cases[] = {
        {std::nullopt, SceneID::winterCabin},
        {QStringLiteral("cabin"), SceneID::winterCabin},
        {QStringLiteral("aurora"), SceneID::auroraLake},
        {QStringLiteral("village"), SceneID::winterVillage},
        {QStringLiteral("lantern"), SceneID::lanternForest},
        {QStringLiteral("misty-lake"), SceneID::mistyLake},
        {QStringLiteral("wildflower-brook"), SceneID::wildflowerBrook},
        {QStringLiteral("Aurora"), SceneID::winterCabin},
        {QStringLiteral("aurora-lake "), SceneID::winterCabin},
        {QString(), SceneID::winterCabin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneID::restored(c.text), c.expected) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SceneID, TableIsConsistent)
{
    const QList<SceneID>& all = SceneID::allCases();
    ASSERT_EQ(all.size(), 35);
    EXPECT_EQ(all.first(), SceneID::winterCabin);
    EXPECT_EQ(all.last(), SceneID::wildflowerBrook);
    EXPECT_EQ(SceneID::defaultScene(), SceneID::winterCabin);

    QSet<QString> identifiers;
    int perCategory[7] = {};
    for (const SceneID scene : all) {
        const QString id = scene.rawValue();
        identifiers.insert(id);
        EXPECT_EQ(scene.imageName(), id);
        EXPECT_EQ(scene.id(), id);
        EXPECT_EQ(SceneID::fromRawValue(id), scene);
        // The title is the identifier's words, each with a capital letter.
        QStringList words = id.split(u'-');
        for (QString& word : words)
            word[0] = word[0].toUpper();
        EXPECT_EQ(scene.title(), words.join(u' '));
        ++perCategory[scene.category().value()];
    }
    EXPECT_EQ(identifiers.size(), 35);
    const int expected[7] = {10, 3, 3, 6, 3, 4, 6};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(perCategory[i], expected[i]) << SceneCategory::allCases()[i].rawValue().toStdString();
    // Category blocks follow declaration order.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_FALSE(all[i].category() < all[i - 1].category());
}

TEST(Vocabulary, IdentifiersMatchExactly)
{
    EXPECT_EQ(EffectID::fromRawValue(QStringLiteral("snow")), EffectID::snow);
    EXPECT_FALSE(EffectID::fromRawValue(QStringLiteral("Snow")));
    EXPECT_FALSE(EffectID::fromRawValue(QStringLiteral(" snow")));
    EXPECT_FALSE(EffectID::fromRawValue(QString()));
    EXPECT_FALSE(SceneCategory::fromRawValue(QStringLiteral("Mystic")));
    EXPECT_EQ(SceneCategory::fromRawValue(QStringLiteral("mystic")), SceneCategory::mystic);
    EXPECT_EQ(SceneCategory(SceneCategory::mystic).title(), QStringLiteral("Mystic"));
    EXPECT_FALSE(LateNightMode::fromRawValue(QStringLiteral("Always")));
    EXPECT_EQ(BackgroundMode::fromRawValue(QStringLiteral("desktop")), BackgroundMode::desktop);
    EXPECT_FALSE(BackgroundMode::fromRawValue(QStringLiteral("Desktop")));
    EXPECT_EQ(SceneVariant::fromJson(QStringLiteral("night")), SceneVariant::night);
    EXPECT_FALSE(SceneVariant::fromJson(QJsonValue(1)));
    EXPECT_FALSE(SceneID::fromJson(QStringLiteral("aurora")));
}

TEST(EffectID, CasesAndMembers)
{
    const QList<EffectID>& all = EffectID::allCases();
    ASSERT_EQ(all.size(), 9);
    EXPECT_EQ(all.first(), EffectID::snow);
    EXPECT_EQ(all.last(), EffectID::clear);
    QStringList decorative;
    for (const EffectID effect : all) {
        EXPECT_EQ(effect.title().toLower(), effect.rawValue());
        EXPECT_FALSE(effect.symbolName().isEmpty());
        EXPECT_TRUE(effect.shortDescription().endsWith(u'.'));
        if (!effect.isWeatherDriven())
            decorative << effect.rawValue();
    }
    EXPECT_EQ(decorative, QStringList({"leaves", "petals", "fireflies"}));
    EXPECT_EQ(EffectID(EffectID::storm).symbolName(), QStringLiteral("cloud.bolt.rain"));
    EXPECT_EQ(EffectID(EffectID::petals).symbolName(), QStringLiteral("camera.macro"));
}

TEST(LateNightMode, ScheduledRamp)
{
    const struct
    {
        double minute;
        double amount;
    } cases[] = {
        {1380, 0.0}, {1395, 0.5}, {1410, 1.0}, {0, 1.0},      {300, 1.0},   {315, 0.5},
        {330, 0.0},  {720, 0.0},  {1379.5, 0.0}, {2835, 0.5}, {1439.9, 1.0}, {345, 0.0},
    };
    const LateNightMode scheduled = LateNightMode::scheduled;
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scheduled.amount(c.minute), c.amount) << "minute " << c.minute;
    for (double minute : {0.0, 315.0, 720.0, 1395.0}) {
        EXPECT_EQ(LateNightMode(LateNightMode::off).amount(minute), 0.0);
        EXPECT_EQ(LateNightMode(LateNightMode::always).amount(minute), 1.0);
    }
    EXPECT_EQ(LateNightMode::allCases(),
              QList<LateNightMode>({LateNightMode::off, LateNightMode::scheduled, LateNightMode::always}));
    EXPECT_EQ(LateNightMode(LateNightMode::scheduled).title(), QStringLiteral("23:00\u201305:00"));
}
