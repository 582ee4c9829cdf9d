/*
 * Moves one particle layer between a stream and memory and checks its values against limits. The
 * layer's read and write run the emitter, motion and layout blocks in stored order, then the
 * material, four parameters and three state words. Each write mirrors its read field by field, so
 * a change to one needs the same change in the other. The range check is a separate pass that
 * reading does not run, so a caller that needs bounded values must ask for it.
 */
#include "scene/particle/ParticleLayerData.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/data/SceneFloats.h"

#include <cmath>

namespace qm {

namespace {

// Bytes a name takes in the stream whatever its length. The offsets in field names rest on it: 128
// + 24 for the box + 8 for the radii + 4 for the shape puts unused164 at 164.
constexpr int32_t kNameField = 128;

void readFloats(StreamReader& in, std::array<float, 3>& v)
{
    for (float& f : v)
        f = in.f32();
}

void writeFloats(StreamWriter& out, const std::array<float, 3>& v)
{
    for (float f : v)
        out.f32(f);
}

void readTriple(StreamReader& in, ParticleCurveTriple& curves)
{
    for (ParticleCurve& c : curves)
        c.read(in);
}

void writeTriple(StreamWriter& out, const ParticleCurveTriple& curves)
{
    for (const ParticleCurve& c : curves)
        c.write(out);
}

// Tests every sample of `count` curves from `first` on, by magnitude, so the limit holds for both
// signs. The comparison is negated because NaN compares false with everything: `fabs(v) > limit`
// would let it through.
bool curvesWithin(const ParticleCurve* first, size_t count, double limit)
{
    for (size_t c = 0; c < count; ++c)
        for (double v : first[c].samples)
            if (!(std::fabs(v) <= limit))
                return false;
    return true;
}

// The two bounds of a triple; the third curve is not used.
bool boundsWithin(const ParticleCurveTriple& curves, double limit = kMaxSceneValue)
{
    return curvesWithin(curves.data(), 2, limit);
}

bool floatsWithin(std::initializer_list<float> values)
{
    for (float v : values)
        if (!withinScene(v))
            return false;
    return true;
}

} // namespace

// No field is checked for failure here; ParticleLayerData::read() tests the reader once after all
// three blocks.
void ParticleEmitterBlock::read(StreamReader& in)
{
    name = in.fixedString(kNameField);
    readFloats(in, boxMin);
    readFloats(in, boxMax);
    innerRadius = in.f32();
    outerRadius = in.f32();
    shape = in.i32();
    unused164 = in.u32();
    readFloats(in, offset);
    unused180 = in.u32();
    readTriple(in, velocity);
    readFloats(in, jitter);
    unused2596 = in.u32();
    readTriple(in, randomSpeed);
    readTriple(in, lifetime);
    readTriple(in, emission);
    cycleDuration = in.f32();
    cycleVariation = in.f32();
    loop = in.u8();
    // Seven bytes after the one-byte loop flag bring the offset from 9809 to 9816, where the size
    // curves start.
    in.bytes(unused9809.data(), int32_t(unused9809.size()));
    readTriple(in, size);
    readTriple(in, rotation);
}

void ParticleEmitterBlock::write(StreamWriter& out) const
{
    out.fixedString(name, kNameField);
    writeFloats(out, boxMin);
    writeFloats(out, boxMax);
    out.f32(innerRadius).f32(outerRadius).i32(shape).u32(unused164);
    writeFloats(out, offset);
    out.u32(unused180);
    writeTriple(out, velocity);
    writeFloats(out, jitter);
    out.u32(unused2596);
    writeTriple(out, randomSpeed);
    writeTriple(out, lifetime);
    writeTriple(out, emission);
    out.f32(cycleDuration).f32(cycleVariation).u8(loop);
    out.bytes(unused9809.data(), int32_t(unused9809.size()));
    writeTriple(out, size);
    writeTriple(out, rotation);
}

// Names the first failing group only, so the order of the tests decides what is reported when
// several fail.
const char* ParticleEmitterBlock::outOfRange() const
{
    if (!boundsWithin(lifetime, kMaxLifetime))
        return "lifetime";
    if (!boundsWithin(emission, kMaxEmission))
        return "emission";
    if (!floatsWithin({boxMin[0], boxMin[1], boxMin[2], boxMax[0], boxMax[1], boxMax[2], innerRadius, outerRadius,
                       offset[0], offset[1], offset[2], jitter[0], jitter[1], jitter[2]}))
        return "shape";
    // Velocity holds one curve for each axis, so all three are tested, where the other triples
    // have only two bounds in use.
    if (!curvesWithin(velocity.data(), velocity.size(), kMaxSceneValue))
        return "velocity";
    if (!boundsWithin(randomSpeed))
        return "speed";
    if (!floatsWithin({cycleDuration, cycleVariation}))
        return "cycle";
    if (!boundsWithin(size))
        return "size";
    return boundsWithin(rotation) ? nullptr : "rotation";
}

void ParticleMotionBlock::read(StreamReader& in)
{
    name = in.fixedString(kNameField);
    gravity = in.f32();
    drag = in.f32();
    in.bytes(unused136.data(), int32_t(unused136.size()));
    dragMode = in.i32();
    animationSpeedMin = in.f32();
    animationSpeedMax = in.f32();
    randomStartFrame = in.u8();
    randomAnimationDirection = in.u8();
    in.bytes(unused158.data(), int32_t(unused158.size()));
    frameMode = in.i32();
    angleMin = in.f32();
    angleMax = in.f32();
    randomRotationDirection = in.u8();
    randomHorizontalFlip = in.u8();
    randomVerticalFlip = in.u8();
    unused175 = in.u8();
    // All 15 curves are stored, those without a name in the Curve enum too: at 800 bytes each they
    // fill 176 to 12176.
    for (ParticleCurve& c : curves)
        c.read(in);
    speedStretch = in.u8();
    in.bytes(unused12177.data(), int32_t(unused12177.size()));
}

void ParticleMotionBlock::write(StreamWriter& out) const
{
    out.fixedString(name, kNameField).f32(gravity).f32(drag);
    out.bytes(unused136.data(), int32_t(unused136.size()));
    out.i32(dragMode).f32(animationSpeedMin).f32(animationSpeedMax);
    out.u8(randomStartFrame).u8(randomAnimationDirection);
    out.bytes(unused158.data(), int32_t(unused158.size()));
    out.i32(frameMode).f32(angleMin).f32(angleMax);
    out.u8(randomRotationDirection).u8(randomHorizontalFlip).u8(randomVerticalFlip).u8(unused175);
    for (const ParticleCurve& c : curves)
        c.write(out);
    out.u8(speedStretch);
    out.bytes(unused12177.data(), int32_t(unused12177.size()));
}

// Ten fields of four bytes make up the 40 stored; the counts are taken as they come and lifted to
// 1 later, by the layer's read.
void ParticleLayoutBlock::read(StreamReader& in)
{
    quadKind = in.i32();
    in.bytes(unused4.data(), int32_t(unused4.size()));
    frameCount = in.i32();
    unused12 = in.i32();
    frameHeight = in.f32();
    columnCount = in.i32();
    unused24 = in.i32();
    columnWidth = in.f32();
    billboardOffset = in.f32();
    in.bytes(unused36.data(), int32_t(unused36.size()));
}

void ParticleLayoutBlock::write(StreamWriter& out) const
{
    out.i32(quadKind).bytes(unused4.data(), int32_t(unused4.size()));
    out.i32(frameCount).i32(unused12).f32(frameHeight).i32(columnCount).i32(unused24);
    out.f32(columnWidth).f32(billboardOffset).bytes(unused36.data(), int32_t(unused36.size()));
}

// On a negative result the fields read so far keep their new values, so the layer is then a mix of
// old and new.
int32_t ParticleLayerData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (!in.fits(1, kMinStoredSize))
        return -1;
    emitter.read(in);
    motion.read(in);
    layout.read(in);
    // Tested before the material, which reads from the stream directly and not through this
    // reader.
    if (in.failed())
        return -1;
    const int32_t materialResult = material.read(stream);
    if (materialResult < 0)
        return materialResult;
    // The reader goes on where the material ended. These values and the words after them are
    // covered by the failure test below, which also refuses a NaN cycle duration.
    for (float& f : materialParameters)
        f = in.f32();
    stateWord = in.u32();
    blendMode = in.u32();
    thirdStateWord = in.u32();
    // A cycle that is not positive would never end; counts below 1 would divide the texture by 0.
    if (in.failed() || !(emitter.cycleDuration > 0.0f))
        return -1;
    // The lifted count replaces the stored one, so a layer read with 0 frames is written back with
    // 1.
    if (layout.frameCount < 1)
        layout.frameCount = 1;
    if (layout.columnCount < 1)
        layout.columnCount = 1;
    return stream.tell() - start;
}

// The emitter is asked first and its group name passed on unchanged.
const char* ParticleLayerData::outOfRange() const
{
    if (const char* what = emitter.outOfRange())
        return what;
    if (!floatsWithin({motion.gravity, motion.drag, motion.animationSpeedMin, motion.animationSpeedMax,
                       motion.angleMin, motion.angleMax}) ||
        !curvesWithin(motion.curves.data(), motion.curves.size(), kMaxSceneValue))
        return "motion";
    if (!floatsWithin({layout.frameHeight, layout.columnWidth, layout.billboardOffset}))
        return "layout";
    const auto& m = materialParameters;
    return floatsWithin({m[0], m[1], m[2], m[3]}) ? nullptr : "material";
}

int32_t ParticleLayerData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    emitter.write(out);
    motion.write(out);
    layout.write(out);
    if (!out.ok())
        return out.result();
    const int32_t materialResult = material.write(stream);
    if (materialResult < 0)
        return materialResult;
    // A second writer, so that its result covers only what follows the material: 16 bytes of
    // parameters and 12 of state words.
    StreamWriter tail(stream);
    for (float f : materialParameters)
        tail.f32(f);
    tail.u32(stateWord).u32(blendMode).u32(thirdStateWord);
    if (!tail.ok())
        return tail.result();
    // The three parts add up to the whole layer: 14616 + 12184 + 40 = 26840 bytes of blocks, the
    // material's own count, and 28 for the tail.
    return out.result() + materialResult + tail.result();
}

void ParticleLayerData::releaseTextures()
{
    for (TextureHandle& h : material.handles)
        h.release(true);
}

} // namespace qm
