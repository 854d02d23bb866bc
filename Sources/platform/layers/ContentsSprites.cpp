#include "platform/layers/ContentsSprites.h"

#include "platform/layers/SpriteBlitter.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int AngleSteps = 180;
constexpr size_t MaxEntries = 4096;
constexpr int MaxSide = 160;
// A picture of more pixels than this, already at its size and upright, is
// drawn as it is: a ready-made copy would only hold its pixels twice (a
// visitor's frames, drawn at the size they were cut at).
constexpr int MaxReadyArea = 64 * 64;

struct Key
{
    qint64 image;
    int w, h, angle;
    bool operator==(const Key&) const = default;
};

struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        return size_t(qHashMulti(0, k.image, k.w, k.h, k.angle));
    }
};

struct Entry
{
    QImage image;
    // Drawn since the last ageing pass.
    bool used = true;
};

std::unordered_map<Key, Entry, KeyHash>& cache()
{
    static std::unordered_map<Key, Entry, KeyHash> c;
    return c;
}

double& lastAged()
{
    static double t = -1.0;
    return t;
}

const QImage& none()
{
    static const QImage n;
    return n;
}

} // namespace

const QImage& ContentsSprites::sprite(const QImage& source, int w, int h, double angle)
{
    if (source.isNull() || w <= 0 || h <= 0 || w > MaxSide || h > MaxSide)
        return none();
    const double turns = angle / (2.0 * std::numbers::pi);
    const int step = int(std::lround((turns - std::floor(turns)) * AngleSteps)) % AngleSteps;
    if (step == 0 && source.width() == w && source.height() == h && w * h > MaxReadyArea)
        return none();
    const Key key{source.cacheKey(), w, h, step};
    auto& c = cache();
    auto it = c.find(key);
    if (it != c.end()) {
        it->second.used = true;
        return it->second.image;
    }
    if (c.size() >= MaxEntries)
        c.clear();

    QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaled.width() != w || scaled.height() != h)
        scaled = scaled.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out;
    if (step == 0) {
        out = scaled;
    } else {
        const double degrees = 360.0 * step / AngleSteps;
        QTransform turn;
        turn.rotate(-degrees);   // screen y grows down
        const QRectF box = turn.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
        const int bw = int(std::ceil(box.width())) + 2;
        const int bh = int(std::ceil(box.height())) + 2;
        out = QImage(bw, bh, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(bw / 2.0, bh / 2.0);
        p.rotate(-degrees);
        p.drawImage(QPointF(-w / 2.0, -h / 2.0), scaled);
    }
    out = SpriteBlitter::padded(out);
    return c.emplace(key, Entry{std::move(out), true}).first->second.image;
}

void ContentsSprites::clear()
{
    cache().clear();
}

size_t ContentsSprites::count()
{
    return cache().size();
}

void ContentsSprites::age(double now, double unusedFor)
{
    double& last = lastAged();
    if (last < 0.0 || now < last) {
        last = now;
        return;
    }
    if (now - last < unusedFor)
        return;
    last = now;
    auto& c = cache();
    qsizetype freed = 0;
    for (auto it = c.begin(); it != c.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            freed += it->second.image.sizeInBytes();
            it = c.erase(it);
        }
    }
#ifdef __GLIBC__
    // The pictures are small, so their memory went back to the heap, not
    // to the system: give back its free pages once a good deal was freed.
    if (freed >= qsizetype(1) << 20)
        malloc_trim(0);
#endif
}
