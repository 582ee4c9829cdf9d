/*
 * Feeds an Ogg Vorbis file held in memory to vorbisfile and decodes it into reference samples for
 * judging a streamed ring. openOgg hands over the callbacks, which share the read position kept in
 * OggBytes, and decodeOgg runs on top of it. ringHoldsFile then compares a buffer's memory with
 * such samples, walking back from the write position.
 */
#include "OggReference.h"

#include "audio/SoundBuffer.h"
#include "platform/sound/Buffer.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qm::test {

namespace {

size_t readBytes(void* destination, size_t size, size_t count, void* source)
{
    OggBytes& b = *static_cast<OggBytes*>(source);
    // Whole items are copied and the position moves by just those bytes: with 10 bytes left and
    // items of 4, n is at most 8. At the end n is 0, which vorbisfile takes as the end of the
    // file.
    const size_t n = size == 0 ? 0 : std::min(count, (b.file.size() - b.position) / size) * size;
    std::memcpy(destination, b.file.data() + b.position, n);
    b.position += n;
    return size == 0 ? 0 : n / size;
}

int seekBytes(void* source, ogg_int64_t offset, int origin)
{
    OggBytes& b = *static_cast<OggBytes*>(source);
    const int64_t base = origin == SEEK_CUR ? int64_t(b.position) : origin == SEEK_END ? int64_t(b.file.size()) : 0;
    if (base + offset < 0 || base + offset > int64_t(b.file.size()))
        return -1;
    b.position = size_t(base + offset);
    return 0;
}

long tellBytes(void* source)
{
    return long(static_cast<OggBytes*>(source)->position);
}

} // namespace

int openOgg(OggBytes& bytes, OggVorbis_File& vf)
{
    // No close callback: ov_clear leaves the source alone, since the caller owns the bytes.
    const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
    return ov_open_callbacks(&bytes, &vf, nullptr, 0, callbacks);
}

std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file, int* channels, long* rate)
{
    OggBytes bytes{file};
    OggVorbis_File vf;
    if (openOgg(bytes, vf) != 0)
        return {};
    if (channels)
        *channels = ov_info(&vf, -1)->channels;
    if (rate)
        *rate = ov_info(&vf, -1)->rate;
    std::vector<int16_t> samples;
    char chunk[4096];
    int link = 0;
    long r;
    while ((r = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link)) > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(chunk);
        samples.insert(samples.end(), s, s + r / 2);
    }
    ov_clear(&vf);
    return samples;
}

bool ringHoldsFile(SoundBuffer& buffer, const sound::WaveFormat& format, const std::vector<int16_t>& reference,
                   double start, double playedSeconds)
{
    const uint64_t fileBytes = reference.size() * sizeof(int16_t);
    const uint64_t played = buffer.playedTotal();
    // The order of these tests matters: the last subtraction is unsigned and would wrap if the
    // writer were not ahead.
    const bool fed = double(played) >= playedSeconds * format.avgBytesPerSec && buffer.writtenTotal() > played &&
                     buffer.writtenTotal() - played <= buffer.size;
    sound::LockedRegion region;
    if (!fed || fileBytes == 0 || buffer.size == 0 || buffer.writtenTotal() < buffer.size ||
        !buffer.deviceBuffer() ||
        sound::failed(buffer.deviceBuffer()->lock(0, 0, region, sound::lockflags::EntireBuffer)))
        return false;
    const auto* ring = static_cast<const uint8_t*>(region.part1);
    const auto* file = reinterpret_cast<const uint8_t*>(reference.data());
    const uint64_t from = uint64_t(std::llround(start * format.samplesPerSec)) * format.blockAlign;
    const uint64_t written = buffer.writtenTotal();
    const uint32_t size = buffer.size;
    bool same = region.size1 == size;
    // k counts back from the newest byte. With size 8, writeOffset 4 and 20 bytes written, k = 1
    // compares ring[3] with file byte from + 19, wrapped at the file's length. The check above
    // that a full lap was written keeps written - k from going below zero.
    for (uint64_t k = 1; same && k <= size; ++k)
        same = ring[(buffer.writeOffset + size - k) % size] == file[(from + written - k) % fileBytes];
    buffer.deviceBuffer()->unlock(sound::LockedRegion{region.part1, 0, nullptr, 0});
    return same;
}

} // namespace qm::test
