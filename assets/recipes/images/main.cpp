// Paints every picture the application ships: the scene backdrops and their
// thumbnails, the particle images, the sleigh and yeti sprite sheets and the
// application icon. Everything is drawn from fixed seeds, so two runs write
// the same bytes.
//
//   tarvo_images_recipe <output folder> [--only name,name,...]
//
// Names for --only: a scene identifier, "particles", "santa", "yeti", "icon".

#include "AppIcon.h"
#include "Canvas.h"
#include "ParticleImages.h"
#include "SceneRecipes.h"
#include "SleighSheet.h"
#include "YetiSheet.h"

#include "core/SceneID.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Scenes are 16:10 so they cover both 16:9 and 16:10 screens when filled.
constexpr int kSceneWidth = 2560;
constexpr int kSceneHeight = 1600;
// Thumbnails keep the same shape; 35 of them decoded stay within the
// 12 MiB thumbnail cache (368 x 230 x 4 bytes x 35 = 11.9 MB).
constexpr int kThumbWidth = 368;
// Exactly 1.6 to 1 like the full scene, so scaling with the aspect ratio ignored distorts nothing.
constexpr int kThumbHeight = 230;
constexpr int kSceneQuality = 88;
constexpr int kThumbQuality = 90;

// run is called on a worker thread, so it may only touch what it captured by value or what is safe
// to share.
struct Job {
    QString name;
    std::function<QString()> run; // gives an error text, empty on success
};

// 64-bit FNV-1a over the UTF-8 bytes. A scene's seed depends on its identifier alone, so adding or
// reordering scenes leaves the other pictures unchanged, but renaming one repaints it differently.
quint64 seedFor(const QString& name)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char ch : name.toUtf8()) {
        // The cast to quint8 matters where char is signed: a byte above 0x7f would otherwise be
        // sign-extended and flip the upper bits too. The multiplication wraps around on purpose.
        h ^= quint64(quint8(ch));
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Returns an error text, or an empty string on success. A negative quality leaves the encoder's
// default in place.
QString save(const QImage& image, const QString& path, const char* format, int quality)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Each early
    // return below drops the temporary file, so a failed run doesn't leave a half-written picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString());
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

QString paintScene(const QString& id, SceneRecipes::Painter painter, const QString& out)
{
    Canvas canvas(kSceneWidth, kSceneHeight, seedFor(id));
    painter(canvas);
    const QImage picture = canvas.finish();
    QString error = save(picture, out + QStringLiteral("/Scenes/%1.jpg").arg(id), "jpg", kSceneQuality);
    if (!error.isEmpty())
        return error;
    // Scaled from the picture in memory, not from the saved JPEG, so the thumbnail carries no
    // compression loss from the first file.
    const QImage thumb = picture.scaled(kThumbWidth, kThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return save(thumb, out + QStringLiteral("/Scenes/thumbs/%1.jpg").arg(id), "jpg", kThumbQuality);
}

QString paintParticles(const QString& out)
{
    const auto images = ParticleImages::all();
    for (const auto& [name, image] : images) {
        const QString error = save(image, out + QStringLiteral("/Particles/%1.png").arg(name), "png", -1);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString paintIcons(const QString& out)
{
    QString error = save(AppIcon::render(512), out + QStringLiteral("/AppIcon.png"), "png", -1);
    // The check at the top of each round also catches a failure of AppIcon.png above; an error in
    // the last round falls through to the return.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        if (!error.isEmpty())
            return error;
        error = save(AppIcon::render(size),
                     out + QStringLiteral("/icons/hicolor/%1x%1/apps/tarvo.png").arg(size), "png", -1);
    }
    return error;
}

} // namespace

// Exit codes: 0 when every job succeeded, 1 when a scene has no painter or a job failed, 2 for a
// usage error or an --only list that matches nothing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tarvo_images_recipe <output folder> [--only name,...]\n");
        return 2;
    }
    const QString out = QDir(args.first()).absolutePath();
    QStringList only;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    // Position 0 is the output folder, so the option counts only after it. An empty list means no
    // filter.
    if (onlyAt > 0 && onlyAt + 1 < args.size())
        only = args[onlyAt + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);

    std::vector<Job> jobs;
    QStringList missing;
    // The big scenes first, so the short jobs fill the gaps at the end.
    for (const SceneID& scene : SceneID::allCases()) {
        const QString id = scene.rawValue();
        const SceneRecipes::Painter painter = SceneRecipes::find(scene);
        if (!painter) {
            // Collected so that one run names all scenes without a painter. This comes before the
            // --only filter, so such a scene stops the program even when only the icon is wanted.
            missing << id;
            continue;
        }
        // Captured by value: the job runs later on another thread, when this round's id and
        // painter are gone.
        jobs.push_back({id, [id, painter, out] { return paintScene(id, painter, out); }});
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "no painting for the scenes: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }
    jobs.push_back({QStringLiteral("santa"), [out] {
                        return save(SleighSheet::render(), out + QStringLiteral("/Santa/flight.png"), "png", -1);
                    }});
    jobs.push_back({QStringLiteral("yeti"), [out] {
                        return save(YetiSheet::render(), out + QStringLiteral("/Yeti/walk.png"), "png", -1);
                    }});
    jobs.push_back({QStringLiteral("particles"), [out] { return paintParticles(out); }});
    jobs.push_back({QStringLiteral("icon"), [out] { return paintIcons(out); }});

    if (!only.isEmpty()) {
        // Names must match exactly. Unknown ones are ignored as long as at least one job remains.
        std::erase_if(jobs, [&](const Job& j) { return !only.contains(j.name); });
        if (jobs.empty()) {
            std::fprintf(stderr, "nothing matches --only %s\n", qPrintable(only.join(QLatin1Char(','))));
            return 2;
        }
    }

    QElapsedTimer timer;
    timer.start();
    std::atomic<size_t> next{0};
    std::mutex lock;
    QStringList errors;
    // hardware_concurrency() may return 0, hence the lower bound of one. With 8 cores and 2 jobs,
    // 2 threads start.
    const unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), unsigned(jobs.size())));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i) {
        pool.emplace_back([&] {
            // The atomic counter gives each index to exactly one worker, and a free worker takes
            // the next job at once. jobs itself is not changed from here on, so reading it needs
            // no lock.
            for (size_t j = next++; j < jobs.size(); j = next++) {
                const QString error = jobs[j].run();
                if (!error.isEmpty()) {
                    std::lock_guard<std::mutex> guard(lock);
                    errors << jobs[j].name + QStringLiteral(": ") + error;
                }
            }
        });
    }
    // All threads must be joined before errors is read without the lock, and before the locals
    // they hold by reference go away.
    for (std::thread& t : pool)
        t.join();

    for (const QString& e : errors)
        std::fprintf(stderr, "%s\n", qPrintable(e));
    std::printf("painted %zu pictures in %.1f s with %u threads\n", jobs.size(), timer.elapsed() / 1000.0, workers);
    return errors.isEmpty() ? 0 : 1;
}
