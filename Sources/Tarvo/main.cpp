#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/AppModelParts.h"
#include "Tarvo/AppWindows.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/App/RunTarvo.h"
#include "Tarvo/Menu/AppMenuModel.h"
#include "Tarvo/Model/AppConfig.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

#ifdef __GLIBC__
    // Backing stores, frames and scene pictures are buffers of megabytes,
    // made and dropped whenever screens, effects or full-screen windows
    // change. Left to itself glibc raises its mmap threshold after the first
    // such buffer is freed and serves the next ones from the heap, which
    // then keeps tens of megabytes resident that nothing uses: a slow climb
    // in a process that runs all winter. A fixed threshold gives every large
    // buffer a mapping of its own, handed back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif

    AppModelParts::setWindowsMaker([] { return std::make_unique<AppWindows>(); });
    // Every scene picture of the windows comes through the shared, bounded
    // scene library.
    SceneImageView::setImageSource([](SceneID scene, bool fullResolution) {
        const std::optional<QImage> picture =
            fullResolution ? SceneLibrary::shared().image(scene) : SceneLibrary::shared().thumbnail(scene);
        return picture.value_or(QImage());
    });

    // The status menu shows the promotion banner and the update offer.
    AppMenuModel::install([](AppModel& model) { return model.promotionStore(); },
                          [](AppModel& model) { return model.updateChecker(); });
    return runTarvo(argc, argv);
}
