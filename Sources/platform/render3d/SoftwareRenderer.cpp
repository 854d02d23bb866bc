#include "platform/render3d/SoftwareRenderer.h"

#include "platform/render3d/SceneNode.h"

#include <QMatrix3x3>
#include <QMatrix4x4>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

struct DrawItem
{
    const Mesh* mesh;
    const Material* material;
    QMatrix4x4 world;
    int order;
    bool blended;
    int sequence;
};

void collect(const SceneNode& node, const QMatrix4x4& parent, std::vector<DrawItem>& items)
{
    const QMatrix4x4 world = parent * node.localTransform();
    if (node.mesh() && node.material() && !node.mesh()->indices.empty()) {
        items.push_back({node.mesh().get(), node.material().get(), world, node.renderingOrder(),
                         node.material()->isBlended(), int(items.size())});
    }
    for (const auto& child : node.children())
        collect(*child, world, items);
}

// A texture in premultiplied linear RGBA floats, sampled bilinearly.
struct LinearTexture
{
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    explicit LinearTexture(const QImage& source)
    {
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        width = image.width();
        height = image.height();
        rgba.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb c = line[x];
                const float a = float(qAlpha(c)) / 255.0f;
                float* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                out[0] = Material::srgbToLinear(float(qRed(c)) / 255.0f) * a;
                out[1] = Material::srgbToLinear(float(qGreen(c)) / 255.0f) * a;
                out[2] = Material::srgbToLinear(float(qBlue(c)) / 255.0f) * a;
                out[3] = a;
            }
        }
    }

    void sample(float u, float v, float out[4]) const
    {
        const float fx = std::clamp(u * float(width) - 0.5f, 0.0f, float(width - 1));
        const float fy = std::clamp(v * float(height) - 0.5f, 0.0f, float(height - 1));
        const int x0 = int(fx);
        const int y0 = int(fy);
        const int x1 = std::min(x0 + 1, width - 1);
        const int y1 = std::min(y0 + 1, height - 1);
        const float tx = fx - float(x0);
        const float ty = fy - float(y0);
        for (int c = 0; c < 4; ++c) {
            auto at = [&](int x, int y) { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]; };
            const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
            const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
            out[c] = top + (bottom - top) * ty;
        }
    }
};

struct ScreenVertex
{
    float x;
    float y;
    float depth;
};

} // namespace

QImage SoftwareRenderer::render(const SceneNode& root, const OrthoCamera& camera, const std::vector<Light>& lights,
                                QSize pixelSize, int supersample)
{
    QImage out(pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    const int ss = std::max(1, supersample);
    const int sw = pixelSize.width() * ss;
    const int sh = pixelSize.height() * ss;

    std::vector<DrawItem> items;
    collect(root, QMatrix4x4(), items);
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.blended != b.blended)
            return !a.blended;
        return a.sequence < b.sequence;
    });

    QVector3D right;
    QVector3D up;
    QVector3D forward;
    camera.basis(right, up, forward);
    const QVector3D towardsViewer = -forward;
    const float halfHeight = camera.scale;
    const float halfWidth = camera.scale * float(pixelSize.width()) / float(std::max(1, pixelSize.height()));

    QVector3D ambient;
    std::vector<const Light*> directional;
    for (const Light& light : lights) {
        if (light.type == Light::Type::Ambient)
            ambient += light.color;
        else
            directional.push_back(&light);
    }
    std::vector<QVector3D> halfVectors;
    for (const Light* light : directional)
        halfVectors.push_back((light->towardsLight + towardsViewer).normalized());

    std::vector<float> colour(size_t(sw) * size_t(sh) * 4, 0.0f);
    std::vector<float> depthBuffer(size_t(sw) * size_t(sh), std::numeric_limits<float>::infinity());
    std::map<qint64, LinearTexture> textures;

    auto shade = [&](const Material& material, const QVector3D& d, QVector3D n, float alpha) {
        if (n.lengthSquared() > 0.0f)
            n.normalize();
        QVector3D lit = d * ambient;
        for (size_t li = 0; li < directional.size(); ++li) {
            const float ndl = QVector3D::dotProduct(n, directional[li]->towardsLight);
            if (ndl <= 0.0f)
                continue;
            lit += d * directional[li]->color * ndl;
            const float ndh = QVector3D::dotProduct(n, halfVectors[li]);
            if (ndh > 0.0f)
                lit += material.specular * directional[li]->color * std::pow(ndh, material.shininess);
        }
        // Clamped per sample so an over-lit sample cannot bleed into its
        // neighbours when they are averaged.
        return QVector3D(std::clamp(lit.x(), 0.0f, alpha), std::clamp(lit.y(), 0.0f, alpha),
                         std::clamp(lit.z(), 0.0f, alpha));
    };

    // Opaque lit samples are shaded once, after every surface in front of
    // them has been drawn: only the visible one is paid for. What is still
    // pending is shaded before anything blends over it, and at the end.
    std::vector<const Material*> deferredMaterials;
    std::vector<qint32> pending(size_t(sw) * size_t(sh), -1);
    std::vector<QVector3D> pendingNormal(size_t(sw) * size_t(sh));
    bool anyPending = false;
    auto flush = [&] {
        if (!anyPending)
            return;
        for (size_t at = 0; at < pending.size(); ++at) {
            if (pending[at] < 0)
                continue;
            const Material& m = *deferredMaterials[size_t(pending[at])];
            const QVector3D c = shade(m, m.diffuse, pendingNormal[at], 1.0f);
            float* dst = &colour[at * 4];
            dst[0] = c.x();
            dst[1] = c.y();
            dst[2] = c.z();
            dst[3] = 1.0f;
            pending[at] = -1;
        }
        anyPending = false;
    };

    std::vector<ScreenVertex> screen;
    std::vector<QVector3D> normals;
    for (const DrawItem& item : items) {
        const Mesh& mesh = *item.mesh;
        const Material& material = *item.material;
        const LinearTexture* texture = nullptr;
        if (!material.diffuseTexture.isNull()) {
            auto it = textures.find(material.diffuseTexture.cacheKey());
            if (it == textures.end())
                it = textures.emplace(material.diffuseTexture.cacheKey(), LinearTexture(material.diffuseTexture)).first;
            texture = &it->second;
        }
        const bool useUvs = texture && mesh.uvs.size() == mesh.positions.size();
        const bool deferred = material.lighting == Material::Lighting::Blinn && !texture && material.writesColor &&
            !material.isBlended();
        qint32 deferredIndex = -1;
        if (deferred) {
            const auto found = std::find(deferredMaterials.begin(), deferredMaterials.end(), &material);
            deferredIndex = qint32(found - deferredMaterials.begin());
            if (found == deferredMaterials.end())
                deferredMaterials.push_back(&material);
        } else if (material.isBlended()) {
            flush();
        }

        screen.resize(mesh.positions.size());
        normals.resize(mesh.positions.size());
        const QMatrix3x3 normalMatrix = item.world.normalMatrix();
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const QVector3D p = item.world.map(mesh.positions[i]);
            const QVector3D rel = p - camera.target;
            const float vx = QVector3D::dotProduct(rel, right);
            const float vy = QVector3D::dotProduct(rel, up);
            screen[i] = {(vx / halfWidth + 1.0f) * 0.5f * float(sw), (1.0f - vy / halfHeight) * 0.5f * float(sh),
                         QVector3D::dotProduct(p - camera.eye, forward)};
            const QVector3D& n = i < mesh.normals.size() ? mesh.normals[i] : QVector3D();
            const float* m = normalMatrix.constData(); // column-major
            normals[i] = QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(), m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                                   m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
        }

        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            quint32 i0 = mesh.indices[t];
            quint32 i1 = mesh.indices[t + 1];
            quint32 i2 = mesh.indices[t + 2];
            if (i0 >= screen.size() || i1 >= screen.size() || i2 >= screen.size())
                continue;
            const ScreenVertex* a = &screen[i0];
            const ScreenVertex* b = &screen[i1];
            const ScreenVertex* c = &screen[i2];
            // In y-down picture coordinates a face turned to the viewer
            // (counter-clockwise seen by it) has a negative area.
            const float area = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
            if (!(area < 0.0f))
                continue;
            // Swap to a positive orientation for the edge functions.
            std::swap(b, c);
            std::swap(i1, i2);
            const float pos = -area;

            const int minX = std::max(0, int(std::floor(std::min({a->x, b->x, c->x}))));
            const int maxX = std::min(sw - 1, int(std::ceil(std::max({a->x, b->x, c->x}))));
            const int minY = std::max(0, int(std::floor(std::min({a->y, b->y, c->y}))));
            const int maxY = std::min(sh - 1, int(std::ceil(std::max({a->y, b->y, c->y}))));
            if (minX > maxX || minY > maxY)
                continue;

            // Shared edges belong to exactly one of their two triangles.
            auto owns = [](const ScreenVertex* p, const ScreenVertex* q) {
                const float dy = q->y - p->y;
                return dy > 0.0f || (dy == 0.0f && q->x < p->x);
            };
            const bool own0 = owns(b, c);
            const bool own1 = owns(c, a);
            const bool own2 = owns(a, b);
            auto edge = [](const ScreenVertex* p, const ScreenVertex* q, float x, float y) {
                return (q->x - p->x) * (y - p->y) - (q->y - p->y) * (x - p->x);
            };

            // Each edge function is linear along a row: solve for the span of
            // the row inside all three, widened by a pixel so the exact
            // test below decides the borders.
            auto span = [](const ScreenVertex* p, const ScreenVertex* q, float py, float& lo, float& hi) {
                const float d = q->y - p->y;
                const float k = (q->x - p->x) * (py - p->y) + d * p->x;
                if (d > 0.0f)
                    hi = std::min(hi, k / d);
                else if (d < 0.0f)
                    lo = std::max(lo, k / d);
                else if (k < 0.0f)
                    hi = -std::numeric_limits<float>::infinity();
            };
            for (int y = minY; y <= maxY; ++y) {
                const float py = float(y) + 0.5f;
                float lo = -std::numeric_limits<float>::infinity();
                float hi = std::numeric_limits<float>::infinity();
                span(b, c, py, lo, hi);
                span(c, a, py, lo, hi);
                span(a, b, py, lo, hi);
                if (!(lo <= hi))
                    continue;
                const int rowMin = std::max(minX, int(std::floor(std::max(lo, float(minX)) - 0.5f)) - 1);
                const int rowMax = std::min(maxX, int(std::ceil(std::min(hi, float(maxX + 1)) - 0.5f)) + 1);
                for (int x = rowMin; x <= rowMax; ++x) {
                    const float px = float(x) + 0.5f;
                    const float w0 = edge(b, c, px, py);
                    const float w1 = edge(c, a, px, py);
                    const float w2 = edge(a, b, px, py);
                    if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
                        continue;
                    if ((w0 == 0.0f && !own0) || (w1 == 0.0f && !own1) || (w2 == 0.0f && !own2))
                        continue;
                    const float l0 = w0 / pos;
                    const float l1 = w1 / pos;
                    const float l2 = w2 / pos;
                    const float depth = l0 * a->depth + l1 * b->depth + l2 * c->depth;
                    if (depth < camera.zNear || depth > camera.zFar)
                        continue;
                    const size_t at = size_t(y) * size_t(sw) + size_t(x);
                    if (!(depth < depthBuffer[at]))
                        continue;
                    if (material.writesDepth)
                        depthBuffer[at] = depth;
                    if (!material.writesColor)
                        continue;
                    if (deferred) {
                        pending[at] = deferredIndex;
                        pendingNormal[at] = normals[i0] * l0 + normals[i1] * l1 + normals[i2] * l2;
                        anyPending = true;
                        continue;
                    }
                    pending[at] = -1;

                    float base[4] = {material.diffuse.x(), material.diffuse.y(), material.diffuse.z(), 1.0f};
                    if (texture) {
                        QVector2D uv;
                        if (useUvs)
                            uv = mesh.uvs[i0] * l0 + mesh.uvs[i1] * l1 + mesh.uvs[i2] * l2;
                        texture->sample(uv.x(), uv.y(), base);
                    }
                    float r = base[0];
                    float g = base[1];
                    float bl = base[2];
                    const float alpha = base[3];
                    if (material.lighting == Material::Lighting::Blinn) {
                        // A textured colour is premultiplied already.
                        const QVector3D lit =
                            shade(material, QVector3D(r, g, bl), normals[i0] * l0 + normals[i1] * l1 + normals[i2] * l2, alpha);
                        r = lit.x();
                        g = lit.y();
                        bl = lit.z();
                    }
                    float* dst = &colour[at * 4];
                    if (material.isBlended()) {
                        const float keep = 1.0f - alpha;
                        dst[0] = r + dst[0] * keep;
                        dst[1] = g + dst[1] * keep;
                        dst[2] = bl + dst[2] * keep;
                        dst[3] = alpha + dst[3] * keep;
                    } else {
                        dst[0] = r;
                        dst[1] = g;
                        dst[2] = bl;
                        dst[3] = alpha;
                    }
                }
            }
        }
    }

    flush();

    const float samples = float(ss * ss);
    for (int y = 0; y < pixelSize.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pixelSize.width(); ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const float* s = &colour[((size_t(y) * size_t(ss) + size_t(sy)) * size_t(sw) +
                                              size_t(x) * size_t(ss) + size_t(sx)) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
                }
            }
            const float alpha = std::clamp(sum[3] / samples, 0.0f, 1.0f);
            if (alpha <= 0.0f) {
                line[x] = 0;
                continue;
            }
            auto channel = [&](float premultiplied) {
                const float straight = premultiplied / samples / alpha;
                return int(std::lround(Material::linearToSrgb(straight) * alpha * 255.0f));
            };
            const int a8 = int(std::lround(alpha * 255.0f));
            line[x] = qRgba(std::min(channel(sum[0]), a8), std::min(channel(sum[1]), a8), std::min(channel(sum[2]), a8), a8);
        }
    }
    return out;
}
