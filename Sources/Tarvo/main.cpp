#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/RunTarvo.h"
#include "Tarvo/Menu/AppMenuModel.h"
#include "Tarvo/Model/AppConfig.h"

#include <QByteArray>
#include <QString>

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

    // The status menu shows the promotion banner and the update offer.
    AppMenuModel::install([](AppModel& model) { return model.promotionStore(); },
                          [](AppModel& model) { return model.updateChecker(); });
    return runTarvo(argc, argv);
}
