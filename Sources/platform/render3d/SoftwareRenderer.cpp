#include "platform/render3d/SoftwareRenderer.h"

#include "platform/render3d/SceneNode.h"

#include <QMatrix3x3>
#include <QMatrix4x4>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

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

// The lights of one render, with the half vectors of the directional ones
// worked out once.
class Lighting
{
public:
    Lighting(const std::vector<Light>& lights, const QVector3D& towardsViewer)
    {
        for (const Light& light : lights) {
            if (light.type == Light::Type::Ambient) {
                m_ambient += light.color;
            } else {
                m_directional.push_back(&light);
                m_halfVectors.push_back((light.towardsLight + towardsViewer).normalized());
            }
        }
    }

    // Blinn shading of the colour `d` with the normal `n`, in linear light.
    // Clamped per sample so an over-lit sample cannot bleed into its
    // neighbours when they are averaged.
    QVector3D shade(const Material& material, const QVector3D& d, QVector3D n, float alpha) const
    {
        if (n.lengthSquared() > 0.0f)
            n.normalize();
        QVector3D lit = d * m_ambient;
        for (size_t li = 0; li < m_directional.size(); ++li) {
            const float ndl = QVector3D::dotProduct(n, m_directional[li]->towardsLight);
            if (ndl <= 0.0f)
                continue;
            lit += d * m_directional[li]->color * ndl;
            const float ndh = QVector3D::dotProduct(n, m_halfVectors[li]);
            if (ndh > 0.0f)
                lit += material.specular * m_directional[li]->color * std::pow(ndh, material.shininess);
        }
        return QVector3D(std::clamp(lit.x(), 0.0f, alpha), std::clamp(lit.y(), 0.0f, alpha),
                         std::clamp(lit.z(), 0.0f, alpha));
    }

private:
    QVector3D m_ambient;
    std::vector<const Light*> m_directional;
    std::vector<QVector3D> m_halfVectors;
};

// Where the camera puts a world point on the supersampled picture: x and y
// in samples (y down), and the depth along the view direction.
class Projection
{
public:
    Projection(const OrthoCamera& camera, QSize pixelSize, int sampleWidth, int sampleHeight)
        : m_camera(camera)
        , m_halfHeight(camera.scale)
        , m_halfWidth(camera.scale * float(pixelSize.width()) / float(std::max(1, pixelSize.height())))
        , m_width(float(sampleWidth))
        , m_height(float(sampleHeight))
    {
        camera.basis(m_right, m_up, m_forward);
    }

    QVector3D towardsViewer() const { return -m_forward; }

    ScreenVertex map(const QVector3D& p) const
    {
        const QVector3D rel = p - m_camera.target;
        const float vx = QVector3D::dotProduct(rel, m_right);
        const float vy = QVector3D::dotProduct(rel, m_up);
        return {(vx / m_halfWidth + 1.0f) * 0.5f * m_width, (1.0f - vy / m_halfHeight) * 0.5f * m_height,
                QVector3D::dotProduct(p - m_camera.eye, m_forward)};
    }

private:
    const OrthoCamera& m_camera;
    QVector3D m_right;
    QVector3D m_up;
    QVector3D m_forward;
    float m_halfHeight;
    float m_halfWidth;
    float m_width;
    float m_height;
};

// One triangle set up for scan conversion: its corners turned to a positive
// orientation, its bounds on the picture and which edges it owns.
struct Triangle
{
    const ScreenVertex* a;
    const ScreenVertex* b;
    const ScreenVertex* c;
    // Mesh indices of a, b, c.
    quint32 i0;
    quint32 i1;
    quint32 i2;
    float area;
    int minX;
    int maxX;
    int minY;
    int maxY;
    bool own0;
    bool own1;
    bool own2;

    static float edge(const ScreenVertex* p, const ScreenVertex* q, float x, float y)
    {
        return (q->x - p->x) * (y - p->y) - (q->y - p->y) * (x - p->x);
    }

    // Narrows [lo, hi] to the part of the row at `py` on the inner side of
    // the edge p-q: each edge function is linear along a row.
    static void span(const ScreenVertex* p, const ScreenVertex* q, float py, float& lo, float& hi)
    {
        const float d = q->y - p->y;
        const float k = (q->x - p->x) * (py - p->y) + d * p->x;
        if (d > 0.0f)
            hi = std::min(hi, k / d);
        else if (d < 0.0f)
            lo = std::max(lo, k / d);
        else if (k < 0.0f)
            hi = -std::numeric_limits<float>::infinity();
    }

    // Shared edges belong to exactly one of their two triangles.
    static bool owns(const ScreenVertex* p, const ScreenVertex* q)
    {
        const float dy = q->y - p->y;
        return dy > 0.0f || (dy == 0.0f && q->x < p->x);
    }

    // The triangle of three mesh indices when it faces the viewer and
    // touches the picture.
    static std::optional<Triangle> facing(const std::vector<ScreenVertex>& screen, quint32 i0, quint32 i1, quint32 i2,
                                          int width, int height)
    {
        if (i0 >= screen.size() || i1 >= screen.size() || i2 >= screen.size())
            return std::nullopt;
        const ScreenVertex* a = &screen[i0];
        const ScreenVertex* b = &screen[i1];
        const ScreenVertex* c = &screen[i2];
        // In y-down picture coordinates a face turned to the viewer
        // (counter-clockwise seen by it) has a negative area.
        const float area = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
        if (!(area < 0.0f))
            return std::nullopt;
        // Swap to a positive orientation for the edge functions.
        std::swap(b, c);
        std::swap(i1, i2);
        Triangle t{a, b, c, i0, i1, i2, -area, 0, 0, 0, 0, owns(b, c), owns(c, a), owns(a, b)};
        t.minX = std::max(0, int(std::floor(std::min({a->x, b->x, c->x}))));
        t.maxX = std::min(width - 1, int(std::ceil(std::max({a->x, b->x, c->x}))));
        t.minY = std::max(0, int(std::floor(std::min({a->y, b->y, c->y}))));
        t.maxY = std::min(height - 1, int(std::ceil(std::max({a->y, b->y, c->y}))));
        if (t.minX > t.maxX || t.minY > t.maxY)
            return std::nullopt;
        return t;
    }

    // Calls visit(x, y, l0, l1, l2) with the barycentric weights of a, b, c
    // for every sample centre the triangle covers.
    template<typename Visit>
    void scan(Visit&& visit) const
    {
        for (int y = minY; y <= maxY; ++y) {
            const float py = float(y) + 0.5f;
            float lo = -std::numeric_limits<float>::infinity();
            float hi = std::numeric_limits<float>::infinity();
            span(b, c, py, lo, hi);
            span(c, a, py, lo, hi);
            span(a, b, py, lo, hi);
            if (!(lo <= hi))
                continue;
            // Widened by a sample so the exact test below decides the borders.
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
                visit(x, y, w0 / area, w1 / area, w2 / area);
            }
        }
    }
};

// The supersampled picture being drawn: premultiplied linear colour, depth,
// and the opaque lit samples still waiting to be shaded.
//
// Opaque lit samples are shaded once, after every surface in front of them
// has been drawn: only the visible one is paid for. What is still pending
// is shaded before anything blends over it, and at the end.
class SampleBuffer
{
public:
    SampleBuffer(int width, int height, const Lighting& lighting)
        : m_width(width)
        , m_lighting(lighting)
        , m_colour(size_t(width) * size_t(height) * 4, 0.0f)
        , m_depth(size_t(width) * size_t(height), std::numeric_limits<float>::infinity())
        , m_pending(size_t(width) * size_t(height), -1)
        , m_pendingNormal(size_t(width) * size_t(height))
    {
    }

    size_t at(int x, int y) const { return size_t(y) * size_t(m_width) + size_t(x); }
    float depth(size_t at) const { return m_depth[at]; }
    void setDepth(size_t at, float depth) { m_depth[at] = depth; }
    const float* colour(size_t at) const { return &m_colour[at * 4]; }

    // The index deferred samples of `material` are marked with.
    qint32 deferredIndex(const Material& material)
    {
        const auto found = std::find(m_deferredMaterials.begin(), m_deferredMaterials.end(), &material);
        const auto index = qint32(found - m_deferredMaterials.begin());
        if (found == m_deferredMaterials.end())
            m_deferredMaterials.push_back(&material);
        return index;
    }

    void defer(size_t at, qint32 material, const QVector3D& normal)
    {
        m_pending[at] = material;
        m_pendingNormal[at] = normal;
        m_anyPending = true;
    }

    // Writes a shaded sample: over what is there when blended, in its place
    // otherwise.
    void write(size_t at, float r, float g, float b, float alpha, bool blended)
    {
        m_pending[at] = -1;
        float* dst = &m_colour[at * 4];
        if (blended) {
            const float keep = 1.0f - alpha;
            dst[0] = r + dst[0] * keep;
            dst[1] = g + dst[1] * keep;
            dst[2] = b + dst[2] * keep;
            dst[3] = alpha + dst[3] * keep;
        } else {
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = alpha;
        }
    }

    // Shades every sample still pending.
    void flush()
    {
        if (!m_anyPending)
            return;
        for (size_t at = 0; at < m_pending.size(); ++at) {
            if (m_pending[at] < 0)
                continue;
            const Material& m = *m_deferredMaterials[size_t(m_pending[at])];
            const QVector3D c = m_lighting.shade(m, m.diffuse, m_pendingNormal[at], 1.0f);
            write(at, c.x(), c.y(), c.z(), 1.0f, false);
        }
        m_anyPending = false;
    }

private:
    int m_width;
    const Lighting& m_lighting;
    std::vector<float> m_colour;
    std::vector<float> m_depth;
    std::vector<const Material*> m_deferredMaterials;
    std::vector<qint32> m_pending;
    std::vector<QVector3D> m_pendingNormal;
    bool m_anyPending = false;
};

// Draws the sorted items one after the other into the sample buffer.
class MeshDrawer
{
public:
    MeshDrawer(const OrthoCamera& camera, const Projection& projection, const Lighting& lighting,
               SampleBuffer& samples, int width, int height)
        : m_camera(camera)
        , m_projection(projection)
        , m_lighting(lighting)
        , m_samples(samples)
        , m_width(width)
        , m_height(height)
    {
    }

    void draw(const DrawItem& item)
    {
        const Mesh& mesh = *item.mesh;
        const Material& material = *item.material;
        const LinearTexture* texture = textureOf(material);
        const bool deferred = material.lighting == Material::Lighting::Blinn && !texture && material.writesColor &&
            !material.isBlended();
        const qint32 deferredIndex = deferred ? m_samples.deferredIndex(material) : -1;
        if (!deferred && material.isBlended())
            m_samples.flush();
        project(item);

        const Fill fill{mesh, material, texture, texture && mesh.uvs.size() == mesh.positions.size(), deferredIndex};
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const std::optional<Triangle> triangle =
                Triangle::facing(m_screen, mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2], m_width, m_height);
            if (!triangle)
                continue;
            triangle->scan([&](int x, int y, float l0, float l1, float l2) { fillSample(fill, *triangle, x, y, l0, l1, l2); });
        }
    }

private:
    // What every sample of one item needs.
    struct Fill
    {
        const Mesh& mesh;
        const Material& material;
        const LinearTexture* texture;
        bool useUvs;
        qint32 deferredIndex; // -1: shaded at once
    };

    const LinearTexture* textureOf(const Material& material)
    {
        if (material.diffuseTexture.isNull())
            return nullptr;
        const qint64 key = material.diffuseTexture.cacheKey();
        auto it = m_textures.find(key);
        if (it == m_textures.end())
            it = m_textures.emplace(key, LinearTexture(material.diffuseTexture)).first;
        return &it->second;
    }

    // The item's vertices on the picture, and its normals in world space.
    void project(const DrawItem& item)
    {
        const Mesh& mesh = *item.mesh;
        m_screen.resize(mesh.positions.size());
        m_normals.resize(mesh.positions.size());
        const QMatrix3x3 normalMatrix = item.world.normalMatrix();
        const float* m = normalMatrix.constData(); // column-major
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            m_screen[i] = m_projection.map(item.world.map(mesh.positions[i]));
            const QVector3D& n = i < mesh.normals.size() ? mesh.normals[i] : QVector3D();
            m_normals[i] = QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(), m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                                     m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
        }
    }

    void fillSample(const Fill& fill, const Triangle& t, int x, int y, float l0, float l1, float l2)
    {
        const Material& material = fill.material;
        const float depth = l0 * t.a->depth + l1 * t.b->depth + l2 * t.c->depth;
        if (depth < m_camera.zNear || depth > m_camera.zFar)
            return;
        const size_t at = m_samples.at(x, y);
        if (!(depth < m_samples.depth(at)))
            return;
        if (material.writesDepth)
            m_samples.setDepth(at, depth);
        if (!material.writesColor)
            return;
        const QVector3D normal = m_normals[t.i0] * l0 + m_normals[t.i1] * l1 + m_normals[t.i2] * l2;
        if (fill.deferredIndex >= 0) {
            m_samples.defer(at, fill.deferredIndex, normal);
            return;
        }

        float base[4] = {material.diffuse.x(), material.diffuse.y(), material.diffuse.z(), 1.0f};
        if (fill.texture) {
            QVector2D uv;
            if (fill.useUvs)
                uv = fill.mesh.uvs[t.i0] * l0 + fill.mesh.uvs[t.i1] * l1 + fill.mesh.uvs[t.i2] * l2;
            fill.texture->sample(uv.x(), uv.y(), base);
        }
        QVector3D colour(base[0], base[1], base[2]);
        const float alpha = base[3];
        // A textured colour is premultiplied already.
        if (material.lighting == Material::Lighting::Blinn)
            colour = m_lighting.shade(material, colour, normal, alpha);
        m_samples.write(at, colour.x(), colour.y(), colour.z(), alpha, material.isBlended());
    }

    const OrthoCamera& m_camera;
    const Projection& m_projection;
    const Lighting& m_lighting;
    SampleBuffer& m_samples;
    int m_width;
    int m_height;
    std::map<qint64, LinearTexture> m_textures;
    std::vector<ScreenVertex> m_screen;
    std::vector<QVector3D> m_normals;
};

// The drawable nodes of the tree in drawing order: by rendering order, the
// opaque before the blended, then in tree order.
std::vector<DrawItem> drawOrder(const SceneNode& root)
{
    std::vector<DrawItem> items;
    collect(root, QMatrix4x4(), items);
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order)
            return a.order < b.order;
        if (a.blended != b.blended)
            return !a.blended;
        return a.sequence < b.sequence;
    });
    return items;
}

// Averages each pixel's ss x ss samples into `out` (premultiplied sRGB).
void resolve(const SampleBuffer& samples, int ss, QImage& out)
{
    const float count = float(ss * ss);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const float* s = samples.colour(samples.at(x * ss + sx, y * ss + sy));
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
                }
            }
            const float alpha = std::clamp(sum[3] / count, 0.0f, 1.0f);
            if (alpha <= 0.0f) {
                line[x] = 0;
                continue;
            }
            auto channel = [&](float premultiplied) {
                const float straight = premultiplied / count / alpha;
                return int(std::lround(Material::linearToSrgb(straight) * alpha * 255.0f));
            };
            const int a8 = int(std::lround(alpha * 255.0f));
            line[x] = qRgba(std::min(channel(sum[0]), a8), std::min(channel(sum[1]), a8), std::min(channel(sum[2]), a8), a8);
        }
    }
}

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

    const Projection projection(camera, pixelSize, sw, sh);
    const Lighting lighting(lights, projection.towardsViewer());
    SampleBuffer samples(sw, sh, lighting);
    MeshDrawer drawer(camera, projection, lighting, samples, sw, sh);
    for (const DrawItem& item : drawOrder(root))
        drawer.draw(item);
    samples.flush();
    resolve(samples, ss, out);
    return out;
}
