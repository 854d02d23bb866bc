#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/SettingsStore.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before any display connection, so it works anywhere.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            const QByteArray line = QStringLiteral("Tarvo %1 (%2)\n").arg(AppConfig::version(), AppConfig::build()).toUtf8();
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(AppConfig::version());
    QApplication::setQuitOnLastWindowClosed(false);

    SettingsStore settings;
    return app.exec();
}
