/*
 * Reads, checks and writes particle effect records: a block of global fields followed by the
 * layers. Loading goes from readHeader through readFromStream to readFields, which refuses values
 * outside the limits before the record reaches its resource entry. write puts the fields out in
 * the order readFields takes them, so the two must be changed together.
 */
#include "scene/particle/KzParticleData.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/data/SceneFloats.h"

#include <cmath>

namespace qm {

int32_t KzParticleData::readFromStream(DataStream& stream, std::unique_ptr<KzParticleData>& out)
{
    out = std::make_unique<KzParticleData>();
    const int32_t result = out->readFields(stream);
    // A record that failed part way is deleted here. Its destructor calls releaseLayers, so
    // releaseTextures must cope with layers that were not fully read.
    if (result < 0)
        out.reset();
    return result;
}

int32_t KzParticleData::readHeader(DataStream& stream, ResourceEntry<KzParticleData>& entry)
{
    std::unique_ptr<KzParticleData> data;
    const int32_t result = readFromStream(stream, data);
    // Set on failure too: the pointer is then null, and the entry holds no half-read effect.
    entry.setData(std::move(data));
    return result;
}

bool KzParticleData::timeScaleValid(float scale)
{
    // Negative scales pass: -100 is accepted and 100.5 is not.
    return std::isfinite(scale) && std::fabs(scale) <= kMaxTimeScale;
}

bool KzParticleData::killBoxAndScaleWithin() const
{
    // Each of the six numbers is tested by itself; a minimum above its maximum is not refused
    // here.
    for (size_t i = 0; i < 3; ++i)
        if (!withinScene(killBoxMin[i]) || !withinScene(killBoxMax[i]))
            return false;
    return withinScene(scale);
}

bool KzParticleData::maxParticlesValid(int32_t count)
{
    return count >= 0 && count <= kMaxParticles;
}

int32_t KzParticleData::readFields(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    name = in.shortLengthString(kMaxTextLength);
    text2 = in.shortLengthString(kMaxTextLength);
    sound = in.shortLengthString(kMaxTextLength);
    reserved0 = in.u32();
    mode = in.u32();
    maxParticles = in.i32();
    replaceMethod = in.i32();
    killBoxMode = in.i32();
    reserved1 = in.u32();
    for (float& f : killBoxMin)
        f = in.f32();
    for (float& f : killBoxMax)
        f = in.f32();
    // The reserved and padding bytes are kept as read, so that write can put them back unchanged.
    in.bytes(reserved2.data(), int32_t(reserved2.size()));
    worldSpace = in.u8();
    in.bytes(padding.data(), int32_t(padding.size()));
    timeScale = in.f32();
    reserved3 = in.u32();
    renderOrder = in.i32();
    minimumDetail = in.i32();
    scale = in.f32();
    in.bytes(reserved4.data(), int32_t(reserved4.size()));
    // The count is checked against the bytes left at the smallest size a layer can take, which
    // keeps a broken count from making the resize below huge.
    const uint32_t count = in.count(ParticleLayerData::kMinStoredSize);
    // The stream is tested before the ranges, so that values from a short read are not judged or
    // logged as bad settings.
    if (in.failed())
        return -1;
    if (!timeScaleValid(timeScale)) {
        Log::error("Particle data [%s]: time scale %g out of range", name.c_str(), double(timeScale));
        return -1;
    }
    if (!killBoxAndScaleWithin()) {
        Log::error("Particle data [%s]: kill box or scale out of range", name.c_str());
        return -1;
    }
    if (!maxParticlesValid(maxParticles)) {
        Log::error("Particle data [%s]: max particles %d out of range", name.c_str(), int(maxParticles));
        return -1;
    }
    layers.resize(count);
    for (ParticleLayerData& layer : layers) {
        const int32_t r = layer.read(stream);
        if (r < 0)
            return r;
        // outOfRange returns the text for the log message, or null when the layer's values are
        // fine.
        if (const char* what = layer.outOfRange()) {
            Log::error("Particle data [%s]: layer [%s] %s out of range", name.c_str(), layer.emitter.name.c_str(), what);
            return -1;
        }
    }
    return stream.tell() - start;
}

// Writes the values as they are, without the range checks of readFields, so a value set out of
// range would be refused at the next load.
int32_t KzParticleData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.shortLengthString(name, kMaxTextLength);
    out.shortLengthString(text2, kMaxTextLength);
    out.shortLengthString(sound, kMaxTextLength);
    out.u32(reserved0).u32(mode);
    out.i32(maxParticles).i32(replaceMethod).i32(killBoxMode).u32(reserved1);
    for (float f : killBoxMin)
        out.f32(f);
    for (float f : killBoxMax)
        out.f32(f);
    out.bytes(reserved2.data(), int32_t(reserved2.size())).u8(worldSpace).bytes(padding.data(), 3);
    out.f32(timeScale).u32(reserved3).i32(renderOrder).i32(minimumDetail).f32(scale);
    out.bytes(reserved4.data(), int32_t(reserved4.size()));
    out.u32(uint32_t(layers.size()));
    if (!out.ok())
        return out.result();
    // The total starts with the bytes of the global fields, and each layer adds its own size.
    int32_t total = out.result();
    for (const ParticleLayerData& layer : layers) {
        const int32_t r = layer.write(stream);
        if (r < 0)
            return r;
        total += r;
    }
    return total;
}

void KzParticleData::releaseLayers()
{
    // Textures are released while the layers still exist. A second call finds no layers and does
    // nothing, so the destructor can follow an earlier release.
    for (ParticleLayerData& layer : layers)
        layer.releaseTextures();
    layers.clear();
    layers.shrink_to_fit();
}

} // namespace qm
