/*
 * Decodes an Ogg Vorbis file, held whole in memory, into sound buffers as 16-bit samples. Loading
 * reads the bytes, opens a main reader on them and derives the wave format; decodeInto then locks
 * a buffer and fills its writable region. Streamed buffers get readers of their own over the same
 * bytes, so each keeps its own place, while the others share the main reader. vorbisfile reaches
 * the bytes through the four callbacks at the end. Closing destroys the streamed readers and frees
 * the bytes, so a Reader pointer must not be kept across close or relink.
 */
#include "audio/OggSoundData.h"

#include "audio/SoundBuffer.h"
#include "audio/SoundChannel.h"
#include "audio/SoundFiles.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundSource.h"
#include "audio/VorbisPcm.h"
#include "core/log/Log.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace qm {

namespace {

constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;
static_assert(kWordBytes == 2 && kSigned == 1 && kLittleEndian == 0, "packPcm16 packs 16-bit signed little-endian");

// Whether every link of the file has the channel count of the first.
bool sameChannelsInEveryLink(OggVorbis_File* vf, int channels)
{
    const long links = ov_streams(vf);
    for (long link = 0; link < links; ++link) {
        const vorbis_info* info = ov_info(vf, int(link));
        if (!info || info->channels != channels)
            return false;
    }
    return true;
}

} // namespace

// One decoding position over the shared file bytes. vorbisfile keeps the Reader's address as its
// data source, so a Reader must not move once opened; the voices are held by pointer for that
// reason.
struct OggSoundData::Reader {
    Reader(OggSoundData& decoder, const SoundBuffer* owner) : decoder(decoder), owner(owner) {}

    OggSoundData& decoder;
    const SoundBuffer* owner; // null for the source's own state
    // Byte offset into the compressed file, not a sample position.
    int32_t position = 0;
    bool open = false;
    OggVorbis_File file{};
};

OggSoundData::OggSoundData(SoundSource& owner) : owner_(owner), main_(std::make_unique<Reader>(*this, nullptr)) {}

// The owner is expected to call close first. If it did not, this logs the omission and still frees
// the readers and the bytes.
OggSoundData::~OggSoundData()
{
    if (isOpen()) {
        Log::error("Expected release call for OGG sound data [%s]", name());
        closeVoices();
        ov_clear(&main_->file);
        fileData_.release();
    }
}

const char* OggSoundData::name() const
{
    return owner_.name();
}

bool OggSoundData::load(bool monoRequired)
{
    if (isOpen())
        return Log::error("OGG Sound data [%s] already initialized", name());
    SoundFiles* files = owner_.system().services().files.get();
    // The bytes must be in place before openFile, because opening already reads through the
    // callbacks.
    if (!files || !files->load(soundChannelKey(owner_.channel()), name(), fileData_) || fileData_.size() <= 0) {
        fileData_.release();
        return Log::error("Can't load OGG [%s]", name());
    }
    if (!openFile()) {
        fileData_.release();
        return Log::error("Can't open OGG Sound data [%s]", name());
    }
    OggVorbis_File* vf = &main_->file;
    // Remembered so that relink can load again under the same condition.
    monoRequired_ = monoRequired;
    const vorbis_info* info = ov_info(vf, -1);
    const ogg_int64_t frames = ov_pcm_total(vf, -1);
    const bool sane = info && info->channels > 0 && info->rate > 0 && frames >= 0;
    if (sane && info->channels > 1 && monoRequired) {
        // From here on a failure goes through close, since the vorbis state has to be cleared as
        // well as the bytes.
        close();
        return Log::error("Cannot play multichannel with OGG 3D fx data [%s]: ", name());
    }
    // The decoded length must fit the buffers' 32-bit sizes.
    const ogg_int64_t blockAlign = sane ? ogg_int64_t(info->channels) * 2 : 0;
    // The !sane test must stay first: blockAlign is 0 in that case, and the division would be by
    // zero. For stereo blockAlign is 4, so at most 536870911 frames are accepted.
    if (!sane || info->channels > 0xFFFF || info->rate > long(std::numeric_limits<int32_t>::max()) ||
        frames > std::numeric_limits<int32_t>::max() / blockAlign) {
        close();
        return Log::error("Can't open OGG Sound data [%s]", name());
    }
    totalTime_ = ov_time_total(vf, -1);
    sameChannels_ = sameChannelsInEveryLink(vf, info->channels);
    // The file's own rate: the mixer resamples to the output.
    waveFormat_ = sound::pcmFormat(uint16_t(info->channels), uint32_t(info->rate),
                                   owner_.system().quality().bits);
    pcmBytes_ = int32_t(frames * waveFormat_.blockAlign);
    return true;
}

bool OggSoundData::openFile()
{
    if (!isOpen())
        return Log::error("Can't open OGG sound data [%s]", name());
    return openReader(*main_);
}

bool OggSoundData::openReader(Reader& reader)
{
    reader.position = 0;
    // With a working seek callback vorbisfile treats the data as seekable, which ov_pcm_total and
    // ov_pcm_seek depend on.
    const ov_callbacks callbacks{readCallback, seekCallback, closeCallback, tellCallback};
    if (ov_open_callbacks(&reader, &reader.file, nullptr, 0, callbacks) != 0) {
        // The state is zeroed and open stays false, so closeVoices won't clear a reader that never
        // opened.
        std::memset(&reader.file, 0, sizeof(OggVorbis_File));
        return Log::error("Can't open VORBIS OGG data [%s]", name());
    }
    reader.open = true;
    return true;
}

void OggSoundData::closeVoices()
{
    for (auto& voice : voices_)
        if (voice->open)
            ov_clear(&voice->file);
    voices_.clear();
}

bool OggSoundData::close()
{
    if (!isOpen())
        return Log::error("Can't release not-initialized OGG data [%s]", name());
    bool ok = true;
    // The voices go first and the bytes last, because every reader reads from fileData_.
    closeVoices();
    if (ov_clear(&main_->file) != 0)
        ok = Log::error("Fail to call ov_clear for OGG soud data [%s]", name());
    main_->open = false;
    fileData_.release();
    return ok;
}

// Voices are matched by buffer address. An entry left behind by a destroyed buffer would be picked
// up by a new buffer at the same address, along with its old position.
void OggSoundData::forget(const SoundBuffer& buffer)
{
    auto at = std::find_if(voices_.begin(), voices_.end(), [&](const auto& r) { return r->owner == &buffer; });
    if (at == voices_.end())
        return;
    if ((*at)->open)
        ov_clear(&(*at)->file);
    voices_.erase(at);
}

// Opens a streamed buffer's reader at its first use and returns null if that fails. The pointer
// holds until the next close, or until forget is called for that buffer.
OggSoundData::Reader* OggSoundData::readerFor(const SoundBuffer& buffer)
{
    if (!buffer.streamed())
        return main_.get();
    for (auto& voice : voices_)
        if (voice->owner == &buffer)
            return voice.get();
    auto reader = std::make_unique<Reader>(*this, &buffer);
    if (!openReader(*reader))
        return nullptr;
    voices_.push_back(std::move(reader));
    return voices_.back().get();
}

// Reloads the file from its source. This drops the readers of all streamed buffers, not just the
// one that failed; each is opened again by readerFor at its next decode and sought to its buffer's
// time.
bool OggSoundData::relink()
{
    const bool closed = close();
    if (!closed || !load(monoRequired_))
        return Log::error("Can't relink sound [%s] source", name());
    return true;
}

bool OggSoundData::decodeInto(SoundBuffer& buffer)
{
    if (!buffer.allocated())
        return Log::error("Can't decode OGG [%s] data: Sound buffer not allocated", name());
    // Held until the decoded data has been written, as the region's start and size are used
    // throughout.
    SoundLockHold hold(owner_.system());
    if (!buffer.writableRegion())
        return false;
    return decodeRegion(buffer, buffer.lockStart, buffer.lockSize);
}

// The length is that of the whole region, not of the gap: from 300 with length 1000 fills 700
// bytes. Only the write pair advances, so the data end pair stays behind the last decoded byte.
// Unsigned 8-bit samples rest at 0x80, 16-bit ones at 0.
void OggSoundData::fillSilence(SoundBuffer& buffer, uint32_t from, uint32_t length)
{
    const int value = waveFormat_.bitsPerSample == 8 ? 0x80 : 0;
    std::memset(scratch_.data() + from, value, length - from);
    buffer.advance(SoundBuffer::kWritePair, length - from);
}

// Decodes the whole region into scratch_ and hands it over in a single write. Failures that call
// setError leave the region unwritten, except at the end of the data, where silence fills the rest
// and the write still takes place.
bool OggSoundData::decodeRegion(SoundBuffer& buffer, uint32_t start, uint32_t length)
{
    if (!isOpen())
        return Log::error("OGG Sound data [%s] not allocate", name());
    if (length == 0)
        return true;
    // The scratch buffer only grows, so later regions of the same size or smaller need no
    // allocation.
    if (scratch_.size() < length) {
        try {
            scratch_.assign(length, 0);
        } catch (const std::bad_alloc&) {
            return Log::error("Cannot allocate temporary sound buffer");
        }
    }
    Reader* reader = readerFor(buffer);
    if (!reader) {
        buffer.setError();
        return false;
    }
    OggVorbis_File* vf = &reader->file;
    // Positions in whole frames, so that a voice never loses or repeats one.
    const double rate = double(waveFormat_.samplesPerSec);
    // At 44100 Hz a time of 1.5 seconds is frame 66150. Rounding gets back the exact frame that
    // was stored as a fraction, where cutting off could land one frame short. In steady playback
    // the reader already stands there and no seek is made.
    const ogg_int64_t wanted = ogg_int64_t(std::llround(buffer.time * rate));
    if (ov_pcm_tell(vf) != wanted)
        ov_pcm_seek(vf, wanted);

    uint32_t got = 0;
    int relinks = 0;
    bool restarted = false; // a loop went back to the start and has read nothing since
    while (got < length) {
        const long r = read(*reader, scratch_.data() + got, length - got);
        if (r == OV_EBADLINK) {
            const double time = buffer.time;
            // The count of relinks keeps a file that stays broken from being reloaded forever.
            if (++relinks > kMaxRelinks || !relink()) {
                buffer.setError();
                return Log::error("OGG Sound has INVALID STREAM for [%s]", name());
            }
            // The reload destroyed the old readers, so both reader and vf must be fetched again
            // before use.
            reader = readerFor(buffer);
            if (!reader) {
                buffer.setError();
                return false;
            }
            vf = &reader->file;
            ov_pcm_seek(vf, ogg_int64_t(std::llround(time * rate)));
            continue;
        }
        if (r < 0) {
            // A hole, or any other failed read: the buffer is rebuilt at the next cycle.
            buffer.setError();
            return Log::error("OGG Sound data interrupt for [%s]", name());
        }
        if (r == 0) {
            // A looping buffer goes back to frame 0 and keeps filling the same region, so no
            // silence falls between the end and the start.
            if (buffer.loops() && !restarted) {
                if (ov_pcm_seek(vf, 0) == 0) {
                    restarted = true;
                    continue;
                }
                buffer.setError();
            } else if (restarted) {
                // A whole pass from the start gave nothing: looping on would never end.
                buffer.setError();
            }
            fillSilence(buffer, got, length);
            break;
        }
        restarted = false;
        got += uint32_t(r);
        buffer.advance(SoundBuffer::kWritePair, uint32_t(r));
        buffer.advance(SoundBuffer::kDataEndPair, uint32_t(r));
    }
    // Taken from the decoder instead of from the bytes produced, so after a loop the time counts
    // from the start of the file again.
    buffer.time = double(ov_pcm_tell(vf)) / rate;
    return buffer.write(scratch_.data(), length, start);
}

// Returns what ov_read would: the bytes written, 0 at the end, or a negative error. For stereo a
// frame is 4 bytes, so a room of 4096 asks for at most 1024 frames; if 512 arrive, the result is
// 2048. Short results are normal, and decodeRegion calls again until the region is full.
long OggSoundData::read(Reader& reader, uint8_t* to, uint32_t room)
{
    OggVorbis_File* vf = &reader.file;
    // The float samples are packed here as ov_read packs them, in fewer steps. Less room
    // than a frame, or links of other channel counts, are left to ov_read itself.
    const uint32_t frameBytes = uint32_t(kWordBytes) * waveFormat_.channels;
    const uint32_t frames = std::min<uint32_t>(room / frameBytes, std::numeric_limits<int>::max());
    int link = 0;
    if (!sameChannels_ || frames == 0)
        return ov_read(vf, reinterpret_cast<char*>(to), int(room), kLittleEndian, kWordBytes, kSigned, &link);
    float** pcm = nullptr;
    const long n = ov_read_float(vf, &pcm, int(frames), &link);
    if (n <= 0)
        return n;
    packPcm16(pcm, waveFormat_.channels, size_t(n), to);
    return n * long(frameBytes);
}

size_t OggSoundData::readCallback(void* destination, size_t size, size_t count, void* source)
{
    Reader& r = *static_cast<Reader*>(source);
    MemoryStream& bytes = r.decoder.fileData_;
    if (!r.decoder.isOpen()) {
        Log::error("Can't read OGG sound data [%s]: open first", r.decoder.name());
        return 0;
    }
    const int32_t remaining = bytes.size() - r.position;
    if (remaining <= 0 || size == 0)
        return 0;
    // The product is formed only when it can't exceed the remaining bytes, so it can't overflow.
    // With 300 bytes left, a request for 8500 items of size 1 gives 300.
    const size_t wanted = count > size_t(remaining) / size ? size_t(remaining) : size * count;
    std::memcpy(destination, bytes.data() + r.position, wanted);
    r.position += int32_t(wanted);
    return wanted;
}

// In a file of 1000 bytes, SEEK_END with -100 gives position 900, and with 1 it is refused. The
// end itself is a valid position: vorbisfile seeks there to learn the length.
int OggSoundData::seekCallback(void* source, int64_t offset, int origin)
{
    Reader& r = *static_cast<Reader*>(source);
    if (!r.decoder.isOpen()) {
        Log::error("Can't read OGG sound data [%s]: open first", r.decoder.name());
        return -1;
    }
    const int64_t size = r.decoder.fileData_.size();
    int64_t base = 0;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = r.position; break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    // Positions outside the file are refused, not wrapped into it.
    if (offset < -base || offset > size - base)
        return -1;
    r.position = int32_t(base + offset);
    return 0;
}

int OggSoundData::closeCallback(void*)
{
    return 0; // the bytes belong to the decoder
}

// Called after a seek to the end, this gives vorbisfile the file's size.
long OggSoundData::tellCallback(void* source)
{
    Reader& r = *static_cast<Reader*>(source);
    if (!r.decoder.isOpen()) {
        Log::error("Can't read OGG sound data [%s]: open first", r.decoder.name());
        return -1;
    }
    return r.position;
}

} // namespace qm
