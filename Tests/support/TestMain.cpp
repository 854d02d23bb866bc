// The main of every test executable: a private home for the process, the
// offscreen platform unless the test needs the real test display, and a
// QApplication that lives for the whole run.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Listing tests (done by CTest's discovery) needs no application at all.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarvo-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("TARVO_TEST_HOME", root);

#ifndef TARVO_TEST_NEEDS_DISPLAY
    // Qt's offscreen screen is 800 x 600; a test of a window at its own
    // sizes asks for a screen that holds them (TARVO_TEST_SCREEN=WxH).
    QByteArray platform = "offscreen";
    if (const QList<QByteArray> size = qgetenv("TARVO_TEST_SCREEN").split('x'); size.size() == 2) {
        QFile config(home.filePath(QStringLiteral("offscreen.json")));
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + size[0]
                     + ", \"height\": " + size[1] + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        config.close();
        platform += ":configfile=" + config.fileName().toUtf8();
    }
    qputenv("QT_QPA_PLATFORM", platform);
#else
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "This test needs the test display (run it through scripts/test).\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
#endif

    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's image conversions leave idle pool threads behind; they are joined
    // here rather than while the process exits, where they raced the leak
    // checker's look at every thread.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
