// The pure parts of the window layer: the y-up flip, the level bands, input
// regions drawn as pictures and property decoding.
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11InputShape.h"
#include "platform/x11/X11Property.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

TEST(DesktopCoordinates, FlipsAgainstTheDesktopBottom)
{
    struct Case
    {
        QRectF yUp;
        double bottom;
        QRectF qt;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1080, {0, 0, 1920, 1080}},
        {{100, 430, 800, 600}, 1080, {100, 50, 800, 600}},  // a window 50 px from the top
        {{0, 0, 1920, 38}, 1080, {0, 1042, 1920, 38}},       // a strip along the bottom
        {{1920, 200, 1280, 1024}, 1224, {1920, 0, 1280, 1024}}, // a taller second screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopCoordinates::toQt(c.yUp, c.bottom), c.qt);
        EXPECT_EQ(DesktopCoordinates::fromQt(c.qt, c.bottom), c.yUp);
    }
    EXPECT_EQ(DesktopCoordinates::toQt(QPointF(10, 1000), 1080), QPointF(10, 80));
    EXPECT_EQ(DesktopCoordinates::fromQt(QPointF(10, 80), 1080), QPointF(10, 1000));
}

TEST(DesktopCoordinates, EachScreenScalesFromItsOwnTopLeft)
{
    using Screens = std::vector<DesktopCoordinates::ScreenScale>;
    // Two monitors of 800x1000 device pixels side by side, as Qt reports
    // them: each keeps its device top-left and divides its size.
    const Screens both2{{QRect(0, 0, 400, 500), 2.0}, {QRect(800, 0, 400, 500), 2.0}};
    const Screens mixed{{QRect(0, 0, 800, 1000), 1.0}, {QRect(800, 0, 400, 500), 2.0}};
    const Screens rightFirst{{QRect(800, 0, 400, 500), 2.0}, {QRect(0, 0, 800, 1000), 1.0}};
    struct Case
    {
        const char* what;
        Screens screens;
        QPointF native;
        QPointF qt;
    };
    const Case cases[] = {
        {"scale 2, left monitor", both2, {600, 900}, {300, 450}},
        {"scale 2, right monitor's corner", both2, {800, 0}, {800, 0}},
        {"scale 2, right monitor", both2, {1200, 400}, {1000, 200}},
        {"mixed, left at 1", mixed, {799, 999}, {799, 999}},
        {"mixed, right at 2", mixed, {1600, 1000}, {1200, 500}},
        {"mixed, in Qt's other order", rightFirst, {1000, 100}, {900, 50}},
        {"no screens: unscaled", {}, {123, 45}, {123, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DesktopCoordinates::nativeToQt(c.native, c.screens), c.qt);
        EXPECT_EQ(DesktopCoordinates::qtToNative(c.qt, c.screens), c.native);
    }
    // A rectangle takes the scale of the screen holding its centre.
    EXPECT_EQ(DesktopCoordinates::nativeToQt(QRectF(1000, 100, 400, 200), mixed), QRectF(900, 50, 200, 100));
    EXPECT_EQ(DesktopCoordinates::qtToNative(QRectF(800, 0, 400, 500), both2), QRectF(800, 0, 800, 1000));
    EXPECT_EQ(DesktopCoordinates::qtToNative(QRectF(0, 0, 400, 500), both2), QRectF(0, 0, 800, 1000));
    // A point in the gap between two screens at scale 2 (in Qt's terms)
    // or beyond every screen goes with the nearest one.
    EXPECT_EQ(DesktopCoordinates::qtToNative(QPointF(500, 100), both2), QPointF(1000, 200));
    EXPECT_EQ(DesktopCoordinates::nativeToQt(QPointF(1700, 1100), mixed), QPointF(1250, 550));
    EXPECT_EQ((DesktopCoordinates::ScreenScale{QRect(800, 0, 400, 500), 2.0}.native()), QRect(800, 0, 800, 1000));
}

// A window covering a monitor at a fractional scale covers exactly its
// device pixels, although its logical size is rounded: a monitor 1000 pixels
// high at 1.5 is 667 logical pixels, 1000.5 device pixels. Windows that end
// inside a screen stand where Qt puts them.
TEST(DesktopCoordinates, WindowsOnAScreenEndOnItsDevicePixels)
{
    using Screen = DesktopCoordinates::ScreenScale;
    // Two monitors at 1.5 side by side, 1000x800 and 920x1000 device pixels,
    // and the logical sizes Qt rounds them to.
    const std::vector<Screen> fractional = {{QRect(0, 0, 667, 533), 1.5, QRect(0, 0, 1000, 800)},
                                            {QRect(1000, 0, 613, 667), 1.5, QRect(1000, 0, 920, 1000)}};
    // 1x beside 2x, the second one an odd number of pixels high.
    const std::vector<Screen> mixed = {{QRect(0, 0, 960, 1080), 1.0, QRect(0, 0, 960, 1080)},
                                       {QRect(960, 0, 480, 541), 2.0, QRect(960, 0, 960, 1081)}};
    struct Case
    {
        const char* what;
        const std::vector<Screen>* screens;
        QRect qt;
        QRect device;
    };
    const Case cases[] = {
        {"the first monitor whole", &fractional, {0, 0, 667, 533}, {0, 0, 1000, 800}},
        {"the second monitor whole", &fractional, {1000, 0, 613, 667}, {1000, 0, 920, 1000}},
        {"a strip along the second one's bottom", &fractional, {1000, 627, 613, 40}, {1000, 941, 920, 59}},
        {"a window inside, as Qt places it", &fractional, {1100, 100, 201, 101}, {1150, 150, 302, 152}},
        {"a monitor at 1x", &mixed, {0, 0, 960, 1080}, {0, 0, 960, 1080}},
        {"a monitor at 2x", &mixed, {960, 0, 480, 541}, {960, 0, 960, 1081}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopCoordinates::windowToNative(c.qt, *c.screens), c.device) << c.what;
    // Without a known device area the screen's is worked out from Qt's.
    EXPECT_EQ(DesktopCoordinates::windowToNative(QRect(0, 0, 500, 400), {{QRect(0, 0, 500, 400), 2.0}}),
              QRect(0, 0, 1000, 800));
    EXPECT_EQ(DesktopCoordinates::windowToNative(QRect(5, 6, 70, 80), {}), QRect(5, 6, 70, 80));
}

TEST(WindowLevel, SurfacesKeepTheirOrderAndBands)
{
    using Band = WindowLevel::Band;
    struct Case
    {
        const char* surface;
        int level;
        Band band;
    };
    // Bottom to top, as the surfaces must stack.
    const Case cases[] = {
        {"scene", WindowLevel::desktop() + 1, Band::Desktop},
        {"weather (desktop only), sparkles, shooting star", WindowLevel::desktop() + 2, Band::BehindWindows},
        {"yeti", WindowLevel::desktopIcon() - 2, Band::BehindWindows},
        {"ground snow", WindowLevel::desktopIcon() - 1, Band::BehindWindows},
        {"footprints", WindowLevel::desktopIcon(), Band::BehindWindows},
        {"sleigh", WindowLevel::desktopIcon() + 1, Band::BehindWindows},
        {"ground toy panels", -1, Band::BehindWindows},
        {"weather, snow caps", WindowLevel::floating(), Band::InFront},
        {"dock snow", WindowLevel::dock() + 1, Band::InFront},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].surface);
        EXPECT_EQ(WindowLevel::band(cases[i].level), cases[i].band);
        if (i > 0) {
            EXPECT_LT(cases[i - 1].level, cases[i].level);
        }
    }
    EXPECT_EQ(WindowLevel::band(WindowLevel::desktop()), Band::Desktop);
    EXPECT_EQ(WindowLevel::band(WindowLevel::normal()), Band::BehindWindows);
}

TEST(WindowLevel, EachManagerGetsWindowsItKeepsInTheirBand)
{
    using Band = WindowLevel::Band;
    using Kind = WindowLevel::Kind;
    struct Case
    {
        const char* manager;
        bool desktopType, unmanagedInPlace, desktopTypeBlended;
        Kind desktop, behind, front;
    };
    const Case cases[] = {
        {"openbox, xfwm4", true, true, true, Kind::DesktopType, Kind::UnmanagedAboveDesktop, Kind::UnmanagedOnTop},
        {"i3 (no desktop type)", false, true, true, Kind::UnmanagedAtBottom, Kind::UnmanagedAtBottom,
            Kind::UnmanagedOnTop},
        {"mutter", true, false, true, Kind::DesktopType, Kind::DesktopType, Kind::UnmanagedOnTop},
        // Desktop-type windows painted opaque: only the opaque scene is one.
        {"KWin", true, false, false, Kind::DesktopType, Kind::ManagedBelow, Kind::UnmanagedOnTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager);
        const auto kind = [&c](Band band) {
            return WindowLevel::kind(band, c.desktopType, c.unmanagedInPlace, c.desktopTypeBlended);
        };
        EXPECT_EQ(kind(Band::Desktop), c.desktop);
        EXPECT_EQ(kind(Band::BehindWindows), c.behind);
        EXPECT_EQ(kind(Band::InFront), c.front);
    }
    EXPECT_TRUE(WindowLevel::isManaged(Kind::DesktopType));
    EXPECT_TRUE(WindowLevel::isManaged(Kind::ManagedBelow));
    EXPECT_FALSE(WindowLevel::isManaged(Kind::UnmanagedAtBottom));
}

TEST(X11InputShape, RegionFromAlphaKeepsOnlyTheDrawnPixels)
{
    QImage image(6, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A 2x2 block, one faint pixel under the threshold and one lone pixel.
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 3; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    image.setPixel(4, 0, qRgba(0, 0, 0, 3));
    image.setPixel(5, 2, qRgba(9, 9, 9, 9));

    const QRegion region = X11InputShape::regionFromAlpha(image, 5);
    EXPECT_EQ(region, QRegion(1, 0, 2, 2) + QRegion(5, 2, 1, 1));
    EXPECT_TRUE(X11InputShape::regionFromAlpha(QImage(4, 4, QImage::Format_ARGB32), 256).isEmpty());
}

TEST(X11Property, DecodesListsAndText)
{
    X11Property list;
    list.exists = true;
    list.format = 32;
    const uint32_t values[] = {7, 0x1200004, 42};
    list.data = QByteArray(reinterpret_cast<const char*>(values), sizeof(values));
    EXPECT_EQ(list.values32(), (std::vector<uint32_t>{7, 0x1200004, 42}));
    EXPECT_EQ(list.value32(), 7u);
    EXPECT_TRUE(list.contains32(42));
    EXPECT_FALSE(list.contains32(8));
    EXPECT_TRUE(list.text().isEmpty());

    X11Property name;
    name.exists = true;
    name.format = 8;
    name.data = QByteArray("Tarvo Scene\0junk", 16);
    EXPECT_EQ(name.text(), QStringLiteral("Tarvo Scene"));
    EXPECT_TRUE(name.values32().empty());

    const X11Property missing;
    EXPECT_EQ(missing.value32(99), 99u);
    EXPECT_TRUE(missing.values32().empty());

    // A list that exists but holds nothing (a window manager with no clients
    // yet) and one cut short of a whole value.
    X11Property empty;
    empty.exists = true;
    empty.format = 32;
    EXPECT_TRUE(empty.values32().empty());
    EXPECT_FALSE(empty.contains32(0));
    EXPECT_EQ(empty.value32(5), 5u);
    empty.data = QByteArray("\1\2\3", 3);
    EXPECT_TRUE(empty.values32().empty());
    EXPECT_EQ(empty.value32(5), 5u);
}
