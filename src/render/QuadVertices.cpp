#include "render/QuadVertices.h"

#include "core/math/Lanes.h"
#include "core/math/SaturatingCast.h"
#include "render/ParticleQuadElement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QM_QUADS_SSE2 1
#endif

namespace qm {

namespace {

uint32_t channel(float v)
{
    return unitByte(v);
}

// packColorRGB's byte of a value already clamped to [0, 1] (NaN, which clamping keeps, gives 0).
uint32_t clampedByte(float v)
{
    return v > 0.0f ? uint32_t(double(v) * 255.0) & 0xFF : 0;
}

gfx::Vector3 plus(gfx::Vector3 a, gfx::Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
gfx::Vector3 sub(gfx::Vector3 a, gfx::Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
gfx::Vector3 scale(gfx::Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
gfx::Vector3 cross(gfx::Vector3 a, gfx::Vector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
gfx::Vector3 normalize(gfx::Vector3 a)
{
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0.0f ? scale(a, 1.0f / l) : a;
}
gfx::Vector3 row(const gfx::Matrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
// v times the upper 3x3 of m, v a row vector.
gfx::Vector3 times(gfx::Vector3 v, const gfx::Matrix& m)
{
    return plus(plus(scale(row(m, 0), v.x), scale(row(m, 1), v.y)), scale(row(m, 2), v.z));
}

// The two half-axes of a quad by orientation kind; false for kinds without a quad.
[[gnu::always_inline]] inline bool quadAxes(const ParticleQuadElement& e, int32_t orientation, const gfx::Matrix& m, gfx::Vector3& a,
              gfx::Vector3& b)
{
    const gfx::Vector3 f = row(m, 2);
    const gfx::Vector3 t = row(m, 3);
    const gfx::Vector3 y{0.0f, 1.0f, 0.0f};
    const float w = e.quadWidth, h = e.quadHeight;
    switch (orientation) {
    case 0: {
        const gfx::Vector3 d = times(e.direction, m);
        b = scale(d, h);
        a = scale(cross(f, d), w);
        return true;
    }
    case 1: {
        const gfx::Vector3 n = normalize(sub(e.centre, t));
        const gfx::Vector3 a0 = normalize(cross(y, n));
        a = scale(a0, w);
        b = scale(cross(n, a0), h);
        return true;
    }
    case 2:
    case 3: {
        const gfx::Vector3 n = normalize(e.axis);
        a = scale(normalize(cross(n, f)), w);
        b = scale(n, -h);
        return true;
    }
    case 4: {
        // P = R * M3 * S with S scaling by h along the axis and by w across it.
        const gfx::Vector3 d = e.direction;
        const gfx::Vector3 n = normalize(e.axis);
        float r[3][3] = {{d.x, d.y, d.z}, {-d.y, d.x, 0.0f}, {0.0f, 0.0f, 1.0f}};
        float s[3][3];
        const float nv[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s[i][j] = (i == j ? w : 0.0f) + (h - w) * nv[i] * nv[j];
        float rm[2][3] = {};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    rm[i][j] += r[i][k] * m.m[k][j];
        float p[2][3] = {};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    p[i][j] += rm[i][k] * s[k][j];
        a = {p[0][0], p[0][1], p[0][2]};
        b = {-p[1][0], -p[1][1], -p[1][2]};
        return true;
    }
    case 5: {
        // Flat: along the orientation vector and a horizontal vector across it.
        b = scale(e.direction, h);
        gfx::Vector3 across = cross(scale(e.direction, -1.0f), y);
        if (across.x == 0.0f && across.y == 0.0f && across.z == 0.0f)
            across = {1.0f, 0.0f, 0.0f};
        a = scale(normalize(across), w);
        return true;
    }
    default:
        return false;
    }
}

// Clamps the element's channels to [0, 1] and packs them as the vertex colour.
[[gnu::always_inline]] inline uint32_t clampColour(ParticleQuadElement& e)
{
    e.red = std::clamp(e.red, 0.0f, 1.0f);
    e.green = std::clamp(e.green, 0.0f, 1.0f);
    e.blue = std::clamp(e.blue, 0.0f, 1.0f);
    e.alpha = std::clamp(e.alpha, 0.0f, 1.0f);
    return channel(e.alpha) << 24 | clampedByte(e.red) << 16 | clampedByte(e.green) << 8 | clampedByte(e.blue);
}

} // namespace

int64_t writeQuadVerticesPlain(std::span<ParticleQuadElement> elements, int32_t orientation, bool overlay,
                               const gfx::Matrix& m, BatchVertex* out)
{
    const BatchVertex* start = out;
    static constexpr float kCorners[6][4] = {{-1, -1, 1, 1}, {-1, 1, 1, 0}, {1, -1, 0, 1},
                                             {-1, 1, 1, 0},  {1, -1, 0, 1}, {1, 1, 0, 0}};
    for (ParticleQuadElement& e : elements) {
        if (!e.used)
            continue;
        gfx::Vector3 a, b;
        quadAxes(e, orientation, m, a, b);
        const uint32_t colour = clampColour(e);
        for (const auto& c : kCorners) {
            gfx::Vector3 p = plus(e.centre, plus(scale(a, c[0]), scale(b, c[1])));
            if (overlay)
                p = {p.x * 100.0f, 768.0f - p.y * 100.0f, 0.0f};
            const float position[3] = {p.x, p.y, p.z};
            const float uv[2] = {e.left + c[2] * e.width, e.top + c[3] * e.height};
            std::memcpy(out->position, position, sizeof position);
            std::memcpy(&out->colour, &colour, sizeof colour);
            std::memcpy(out->uv, uv, sizeof uv);
            ++out;
        }
    }
    return (out - start) / 6;
}

namespace {

// The usual path works four floats at a time, each lane with the operations and order of
// the plain path. Vectors sit in lanes 1 to 3 (x, y, z); lane 0 is free, so that one
// 16-byte store puts a texture v and the next vertex's position side by side.
static_assert(offsetof(ParticleQuadElement, green) == offsetof(ParticleQuadElement, red) + 4 &&
              offsetof(ParticleQuadElement, blue) == offsetof(ParticleQuadElement, red) + 8 &&
              offsetof(ParticleQuadElement, alpha) == offsetof(ParticleQuadElement, red) + 12 &&
              offsetof(ParticleQuadElement, centre) == offsetof(ParticleQuadElement, alpha) + 4 &&
              offsetof(ParticleQuadElement, direction) == offsetof(ParticleQuadElement, quadWidth) + 4 &&
              offsetof(ParticleQuadElement, axis) == offsetof(ParticleQuadElement, quadHeight) + 4 &&
              offsetof(ParticleQuadElement, top) == offsetof(ParticleQuadElement, left) + 4 &&
              offsetof(ParticleQuadElement, width) == offsetof(ParticleQuadElement, left) + 8 &&
              offsetof(ParticleQuadElement, height) == offsetof(ParticleQuadElement, left) + 12);
static_assert(offsetof(BatchVertex, colour) == 24 && offsetof(BatchVertex, uv) == 28);

using Doubles = double __attribute__((vector_size(32)));

// v with lane 0 taken from lane 0 of w.
[[gnu::always_inline]] inline Lanes withLane0(Lanes v, Lanes w)
{
    return __builtin_shufflevector(v, w, 4, 1, 2, 3);
}

template <int Half>
[[gnu::always_inline]] inline void store8(uint8_t* to, Lanes v)
{
    const uint64_t word = reinterpret_cast<LaneWords>(v)[Half];
    std::memcpy(to, &word, sizeof word);
}

[[gnu::always_inline]] inline void store16(uint8_t* to, Lanes v)
{
    std::memcpy(to, &v, sizeof v);
}

// std::clamp(c, 0, 1) on each lane: NaN and -0 stay as they are.
[[gnu::always_inline]] inline Lanes clampUnit(Lanes c)
{
#ifdef QM_QUADS_SSE2
    // max and min give their second operand unless the first is greater, or less.
    return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), c));
#else
    c = c < splat(0.0f) ? splat(0.0f) : c;
    return splat(1.0f) < c ? splat(1.0f) : c;
#endif
}

// clampColour on four channels at once; the colour in every lane. Blue, green and red go
// through doubles times 255 and alpha through a float times 255, truncated; NaN gives 0.
[[gnu::always_inline]] inline Lanes clampColourLanes(ParticleQuadElement& e)
{
    const Lanes c = clampUnit(lanesAt(&e.red));
    std::memcpy(&e.red, &c, sizeof c);
#ifdef QM_QUADS_SSE2
    // NaN truncates to INT_MIN, which the saturating packing to bytes takes to 0.
    const __m128 bgra = __builtin_shufflevector(c, c, 2, 1, 0, 3) * Lanes{1.0f, 1.0f, 1.0f, 255.0f};
    const __m128d bg = _mm_mul_pd(_mm_cvtps_pd(bgra), _mm_set1_pd(255.0));
    const __m128d ra = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(bgra, bgra)), _mm_set_pd(1.0, 255.0));
    const __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(bg), _mm_cvttpd_epi32(ra));
    const __m128i words = _mm_packs_epi32(ints, ints);
    return Lanes(_mm_packus_epi16(words, words));
#else
    const Lanes positive = c > splat(0.0f) ? c : splat(0.0f);
    const Lanes bgra = __builtin_shufflevector(positive, positive, 2, 1, 0, 3) * Lanes{1.0f, 1.0f, 1.0f, 255.0f};
    const Doubles scaled = __builtin_convertvector(bgra, Doubles) * Doubles{255.0, 255.0, 255.0, 1.0};
    LaneWords words = reinterpret_cast<LaneWords>(__builtin_convertvector(scaled, LaneBits));
    words |= words >> 24; // blue | green << 8, red | alpha << 8
    const uint32_t colour = uint32_t(words[0]) | uint32_t(words[1]) << 16;
    float bits;
    std::memcpy(&bits, &colour, sizeof bits);
    return splat(bits);
#endif
}

// What the quads of one call share: the matrix's first three rows in lanes 1 to 3, and the
// third row turned twice for cross products with it.
struct QuadConstants {
    explicit QuadConstants(const gfx::Matrix& m)
    {
        for (int r = 0; r < 3; ++r)
            rows[r] = Lanes{0.0f, m.m[r][0], m.m[r][1], m.m[r][2]};
        // cross(f, d) as f.yzx * d.zxy - f.zxy * d.yzx, f the third row.
        f1 = Lanes{0.0f, m.m[2][1], m.m[2][2], m.m[2][0]};
        f2 = Lanes{0.0f, m.m[2][2], m.m[2][0], m.m[2][1]};
    }
    Lanes rows[3];
    Lanes f1, f2;
};

// The two half-axes in lanes 1 to 3; kind 0 worked in lanes, the others as the plain path.
template <int32_t kind>
[[gnu::always_inline]] inline void axesLanes(const ParticleQuadElement& e, const QuadConstants& q,
                                             const gfx::Matrix& m, Lanes& a, Lanes& b)
{
    if constexpr (kind == 0) {
        const Lanes wd = lanesAt(&e.quadWidth); // w, direction
        const Lanes d = rowTimes<1>(wd, q.rows[0], q.rows[1], q.rows[2]);
        b = d * splat(e.quadHeight);
        const Lanes zxy = __builtin_shufflevector(d, d, 0, 3, 1, 2), yzx = __builtin_shufflevector(d, d, 0, 2, 3, 1);
        a = (q.f1 * zxy - q.f2 * yzx) * broadcast<0>(wd);
    } else {
        gfx::Vector3 x, y;
        quadAxes(e, kind, m, x, y);
        a = Lanes{0.0f, x.x, x.y, x.z};
        b = Lanes{0.0f, y.x, y.y, y.z};
    }
}

// One used quad's six vertices from `to` on; the last vertex's v is left to the caller,
// which writes it with the next quad's first position, or alone. Returns that v in lane 0.
template <int32_t kind, bool overlay, bool first>
[[gnu::always_inline]] inline Lanes writeQuad(ParticleQuadElement& e, const QuadConstants& q, const gfx::Matrix& m,
                                              uint8_t* to, Lanes lastV)
{
    Lanes centre = lanesAt(&e.alpha); // lane 0 unused
    Lanes a, b;
    axesLanes<kind>(e, q, m, a, b);
    if constexpr (overlay) {
        // With z at +0 in the centre and both axes, every corner's z comes out +0, as the
        // overlay writes it.
        centre = withoutLane3(centre);
        a = withoutLane3(a);
        b = withoutLane3(b);
    }
    const Lanes colour = clampColourLanes(e);
    // Corner (i, j) is centre + (i·a + j·b) for i, j of ±1, at texture corner
    // (left + (1 - i) / 2 · width, top + (1 - j) / 2 · height); each of the four once.
    const Lanes na = a * splat(-1.0f), nb = b * splat(-1.0f);
    const auto corner = [&](Lanes x, Lanes y) {
        const Lanes p = centre + (x + y);
        if constexpr (overlay) // x * 100, 768 - y * 100, 0; adding -0 keeps x * 100 as it is
            return p * Lanes{0.0f, 100.0f, -100.0f, 0.0f} + Lanes{0.0f, -0.0f, 768.0f, 0.0f};
        return p;
    };
    const Lanes p00 = corner(na, nb), p01 = corner(na, b), p10 = corner(a, nb), p11 = corner(a, b);
    const Lanes rect = lanesAt(&e.left); // left, top, width, height
    // u0, u1, v0, v1: left + 1 · width, left + 0 · width, top + 1 · height, top + 0 · height
    const Lanes uv = __builtin_shufflevector(rect, rect, 0, 0, 1, 1) +
                     __builtin_shufflevector(rect, rect, 2, 2, 3, 3) * Lanes{1.0f, 0.0f, 1.0f, 0.0f};
    const Lanes colourU = __builtin_shufflevector(colour, uv, 0, 4, 1, 5); // colour, u0, colour, u1
    const Lanes v0 = __builtin_shufflevector(uv, uv, 2, 3, 2, 3), v1 = broadcast<3>(uv);
    // Two triangles: (-,-) (-,+) (+,-), then (-,+) (+,-) (+,+). Each vertex's colour and
    // texture coordinates and the next one's position are one run of 24 bytes.
    if constexpr (first) {
        storeThree(to, __builtin_shufflevector(p00, p00, 1, 2, 3, 3));
    } else {
        store16(to - 4, withLane0(p00, lastV));
    }
    const Lanes run01 = withLane0(p01, v0), run10 = withLane0(p10, v1), run11 = withLane0(p11, v0);
    store8<0>(to + 24, colourU);
    store16(to + 32, run01);
    store8<0>(to + 60, colourU);
    store16(to + 68, run10);
    store8<1>(to + 96, colourU);
    store16(to + 104, run01);
    store8<0>(to + 132, colourU);
    store16(to + 140, run10);
    store8<1>(to + 168, colourU);
    store16(to + 176, run11);
    store8<1>(to + 204, colourU);
    return v1;
}

template <int32_t kind, bool overlay>
int64_t writeQuads(std::span<ParticleQuadElement> elements, const gfx::Matrix& m, BatchVertex* out)
{
    const QuadConstants q(m);
    auto* to = reinterpret_cast<uint8_t*>(out);
    auto e = elements.begin();
    while (e != elements.end() && !e->used)
        ++e;
    if (e == elements.end())
        return 0;
    Lanes lastV = writeQuad<kind, overlay, true>(*e, q, m, to, Lanes{});
    to += 6 * sizeof(BatchVertex);
    for (++e; e != elements.end(); ++e) {
        // The element and the vertex lines a few quads ahead: a prefetch past the ends does
        // not fault.
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(&*e) + 8 * sizeof(ParticleQuadElement);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64), 1);
        const uintptr_t out = reinterpret_cast<uintptr_t>(to) + 4 * 6 * sizeof(BatchVertex);
        for (uintptr_t line = 0; line < 6 * sizeof(BatchVertex); line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(out + line), 1);
        if (!e->used)
            continue;
        lastV = writeQuad<kind, overlay, false>(*e, q, m, to, lastV);
        to += 6 * sizeof(BatchVertex);
    }
    const float v = lastV[0];
    std::memcpy(to - 4, &v, sizeof v);
    return (to - reinterpret_cast<uint8_t*>(out)) / int64_t(6 * sizeof(BatchVertex));
}

using QuadWriter = int64_t (*)(std::span<ParticleQuadElement>, const gfx::Matrix&, BatchVertex*);
constexpr QuadWriter kQuadWriters[2][6] = {
    {writeQuads<0, false>, writeQuads<1, false>, writeQuads<2, false>, writeQuads<3, false>, writeQuads<4, false>,
     writeQuads<5, false>},
    {writeQuads<0, true>, writeQuads<1, true>, writeQuads<2, true>, writeQuads<3, true>, writeQuads<4, true>,
     writeQuads<5, true>},
};

} // namespace

int64_t countUsedQuads(std::span<const ParticleQuadElement> elements)
{
    // Four counts side by side.
    int64_t n[4] = {};
    const size_t size = elements.size();
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
        for (size_t k = 0; k < 4; ++k)
            n[k] += elements[i + k].used != 0;
    for (; i < size; ++i)
        n[0] += elements[i].used != 0;
    return (n[0] + n[1]) + (n[2] + n[3]);
}

int64_t writeQuadVertices(std::span<ParticleQuadElement> elements, int32_t orientation, bool overlay,
                          const gfx::Matrix& m, BatchVertex* out)
{
    if (orientation < 0 || orientation > 5)
        return 0;
    return kQuadWriters[overlay ? 1 : 0][orientation](elements, m, out);
}

} // namespace qm
