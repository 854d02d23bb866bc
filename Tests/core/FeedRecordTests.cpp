#include "core/PromotionManifest.h"
#include "core/TarvoRelease.h"

#include <gtest/gtest.h>

namespace {

QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

TarvoRelease release(const char* version)
{
    return TarvoRelease{QString::fromUtf8(version), url("https://tarvo.example/download")};
}

PromotionManifest currentManifest()
{
    PromotionManifest m;
    m.active = true;
    m.image = url("https://cdn.example.org/banner.png");
    m.link = url("https://other.example/app");
    m.alt = QStringLiteral("Our other app");
    m.expiresAt = QDateTime(QDate(2026, 12, 24), QTime(18, 0), Qt::UTC);
    return m;
}

} // namespace

TEST(TarvoRelease, IsNewerComparesNumbers)
{
    const struct
    {
        const char* release;
        const char* running;
        bool newer;
    } cases[] = {
        {"1.2", "1.1.9", true},
        {"1.2", "1.2.0", false},
        {"1.10", "1.9", true},
        {"2", "1.99.99", true},
        {"1.2.0", "1.2.1", false},
        {"01.2", "1.2", false},
        {"00000000000000000002", "1", true},
        {"1.2.3.4", "1.0", false},
        {"1..2", "1.0", false},
        {"1.2.", "1.0", false},
        {"1.2-beta", "1.0", false},
        {"v1.2", "1.0", false},
        {"1.2 ", "1.0", false},
        {" 1.2", "1.0", false},
        {"+1.2", "1.0", false},
        {"\u0661.2", "1.0", false}, // an Arabic-Indic digit
        {"", "1.0", false},
        {"2.0", "1.0b", false},
        {"99999999999999999999", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(release(c.release).isNewer(QString::fromUtf8(c.running)), c.newer)
            << c.release << " against " << c.running;
}

TEST(TarvoRelease, IsOfficialOnlyOnTheSiteOverHttps)
{
    EXPECT_EQ(TarvoRelease::officialHost(), QStringLiteral("tarvo.example"));
    const struct
    {
        const char* address;
        bool official;
    } cases[] = {
        {"https://tarvo.example/releases/Tarvo-1.2.tar.gz", true},
        {"HTTPS://TARVO.EXAMPLE/x", true},
        {"https://tarvo.example:443/x", true},
        {"http://tarvo.example/x", false},
        {"https://downloads.tarvo.example/x", false},
        {"https://tarvo.example./x", false},
        {"https://tarvo.example.evil.example/x", false},
        {"https://user@tarvo.example/x", false},
        {"https://user:secret@tarvo.example/x", false},
        {"https://@tarvo.example/x", false},
        {"https://tarvo.example:8443/x", false},
        {"https://tarvo.example:0/x", false},
        {"https:///x", false},
        {"tarvo.example/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TarvoRelease::isOfficial(url(c.address)), c.official) << c.address;
}

TEST(TarvoRelease, Decoding)
{
    const auto decoded = TarvoRelease::decode(R"({"version":"1.4.0","url":"https://tarvo.example/d","notes":1})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (TarvoRelease{QStringLiteral("1.4.0"), url("https://tarvo.example/d")}));
    for (const char* json : {R"({"version":"1.4.0"})", R"({"version":"1.4.0","url":""})",
                             R"({"version":"1.4.0","url":7})", R"({"version":null,"url":"https://tarvo.example/d"})",
                             R"({"version":"1.4","url":"https://exa mple.com/"})"})
        EXPECT_FALSE(TarvoRelease::decode(json)) << json;
}

TEST(PromotionManifest, IsCurrent)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    const PromotionManifest current = currentManifest();
    EXPECT_TRUE(current.isCurrent(now));
    EXPECT_FALSE(current.isCurrent(*current.expiresAt));
    EXPECT_TRUE(current.isCurrent(current.expiresAt->addMSecs(-1)));

    const auto changed = [&](auto change) {
        PromotionManifest m = currentManifest();
        change(m);
        return m.isCurrent(now);
    };
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.active = false; }));
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.expiresAt.reset(); }));
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.image.reset(); }));
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.link.reset(); }));
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.image = url("http://cdn.example.org/b.png"); }));
    EXPECT_FALSE(changed([](PromotionManifest& m) { m.link = url("https://me@other.example/app"); }));
    EXPECT_TRUE(changed([](PromotionManifest& m) { m.alt.reset(); }));

    EXPECT_TRUE(PromotionManifest::isHTTPS(url("https://other.example:8443/app")));
    EXPECT_TRUE(PromotionManifest::isHTTPS(url("HTTPS://other.example/app")));
    EXPECT_FALSE(PromotionManifest::isHTTPS(url("https:///app")));
    EXPECT_FALSE(PromotionManifest::isHTTPS(url("https://u:p@other.example/app")));
}

TEST(PromotionManifest, FeedAndCacheForms)
{
    using Form = PromotionManifest::DateForm;
    const struct
    {
        const char* json;
        Form form;
        bool decodes;
    } cases[] = {
        {R"({"active":false})", Form::iso8601, true},
        {R"({"active":true,"image":null,"link":null,"alt":null,"expiresAt":null})", Form::iso8601, true},
        {R"({})", Form::iso8601, false},
        {R"({"active":null})", Form::iso8601, false},
        {R"({"active":"true"})", Form::iso8601, false},
        {R"({"active":true,"alt":5})", Form::iso8601, false},
        {R"({"active":true,"image":3})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":"2026-12-24T18:00:00Z"})", Form::iso8601, true},
        {R"({"active":true,"expiresAt":"2026-12-24T19:00:00+01:00"})", Form::iso8601, true},
        {R"({"active":true,"expiresAt":"2026-12-24T18:00:00.5Z"})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":"2026-12-24T18:00:00"})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":"2026-02-30T18:00:00Z"})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":"2026-12-24"})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":819828000})", Form::iso8601, false},
        {R"({"active":true,"expiresAt":819828000})", Form::secondsSince2001, true},
        {R"({"active":true,"expiresAt":"2026-12-24T18:00:00Z"})", Form::secondsSince2001, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromotionManifest::decode(c.json, c.form).has_value(), c.decodes) << c.json;

    const auto feed = PromotionManifest::decode(
        R"({"active":true,"image":"https://cdn.example.org/banner.png","link":"https://other.example/app",)"
        R"("alt":"Our other app","expiresAt":"2026-12-24T19:00:00+01:00","extra":[1]})",
        Form::iso8601);
    ASSERT_TRUE(feed);
    EXPECT_EQ(*feed, currentManifest());
    const QByteArray cached = feed->encoded(Form::secondsSince2001);
    EXPECT_TRUE(cached.contains("\"expiresAt\":"));
    EXPECT_FALSE(cached.contains("\"expiresAt\":\""));
    EXPECT_EQ(PromotionManifest::decode(cached, Form::secondsSince2001), feed);
    EXPECT_EQ(PromotionManifest::decode(feed->encoded(Form::iso8601), Form::iso8601), feed);

    // Addresses with a fragment (a '#' in it too) read back as the same.
    for (const char* address : {"https://cdn.example.org/banner.png#v2", "https://cdn.example.org/b.png#a#b",
                                "https://cdn.example.org/a%20b.png?q=%23#x%20y"}) {
        PromotionManifest m = currentManifest();
        m.image = url(address);
        m.link = url(address);
        for (const Form form : {Form::iso8601, Form::secondsSince2001})
            EXPECT_EQ(PromotionManifest::decode(m.encoded(form), form), m) << address;
    }

    PromotionManifest partial = currentManifest();
    partial.alt.reset();
    partial.expiresAt.reset();
    EXPECT_EQ(partial.encoded(Form::iso8601),
              QByteArray(R"({"active":true,"image":"https://cdn.example.org/banner.png",)"
                         R"("link":"https://other.example/app"})"));
}
