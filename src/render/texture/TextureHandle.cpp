/*
 * Keeps a texture's description and turns it into attached registry handlers. init or read fills
 * the description; allocate then builds candidate file names from fileName, falls back to plainer
 * ones, and attaches what the registry finds, frame by frame for animations. release detaches
 * those handlers again and has to run before clear, which merely forgets the pointers. The handle
 * works through the current TextureRegistry, and without one nothing can be allocated.
 */
#include "render/texture/TextureHandle.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamWriter.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureRegistry.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qm {

namespace {

// Indexed by quality level; allocate rejects values outside 0 to 2 before they get here.
const char* const kQualitySuffix[3] = {"-low", "", "-high"};

// At most kNameSize - 1 characters, as the stored field holds them.
std::string boundedName(const char* source)
{
    return source ? std::string(source, strnlen(source, TextureHandle::kNameSize - 1)) : std::string();
}

void lowerCase(std::string& text)
{
    // The cast matters for characters above 127: tolower is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

// Reads exactly length bytes: the count, or the stream's negative result (-1 for a short read).
int32_t readExact(DataStream& stream, void* destination, int32_t length)
{
    const int32_t got = stream.read(destination, length);
    if (got < 0)
        return got;
    return got == length ? got : -1;
}

// Assembles the value from little-endian bytes, whatever the host's byte order: 00 04 00 00 gives
// 1024. On failure the target keeps its old value.
template <typename T>
int32_t readField(DataStream& stream, T& value)
{
    uint8_t bytes[sizeof(T)] = {};
    const int32_t got = readExact(stream, bytes, int32_t(sizeof(T)));
    if (got < 0)
        return got;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= uint64_t(bytes[i]) << (8 * i);
    value = T(v);
    return got;
}

} // namespace

TextureHandle::TextureHandle(const TextureHandle& other)
{
    copyDescription(other);
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other)
{
    if (this != &other)
        copyDescription(other);
    return *this;
}

void TextureHandle::copyDescription(const TextureHandle& other)
{
    // Handlers attached under the old description must be detached before the names change.
    if (handler_)
        release(false);
    used_ = other.used_;
    type_ = other.type_;
    addressU_ = other.addressU_;
    addressV_ = other.addressV_;
    flag_ = other.flag_;
    names_ = other.names_ ? std::make_unique<Names>(*other.names_) : nullptr;
    currentFrame_ = 0;
}

// Created on first need; until then name() and fileName() return an empty string.
TextureHandle::Names& TextureHandle::names()
{
    if (!names_)
        names_ = std::make_unique<Names>();
    return *names_;
}

TextureHandle::~TextureHandle()
{
    // A last resort: owners are expected to call release themselves, hence the logged error.
    if (handler_) {
        Log::error("Unreleased texture handler to [%s]. re-Call release from destructor", fileName());
        release(false);
    }
}

// Detaches nothing, so a handle that still holds handlers must be released first or their
// references are lost.
void TextureHandle::clear()
{
    used_ = 0;
    type_ = 0;
    flag_ = 0;
    names_.reset();
    handler_ = nullptr;
    frames_.clear();
    currentFrame_ = 0;
}

// Lower-cases the name, which read and setFileName do not do. Both names start out equal.
void TextureHandle::init(const char* name, uint32_t type, int32_t addressU, int32_t addressV, uint8_t flag)
{
    used_ = 1;
    Names& n = names();
    n.name = boundedName(name);
    lowerCase(n.name);
    n.fileName = n.name;
    type_ = type;
    addressU_ = addressU;
    addressV_ = addressV;
    flag_ = flag;
}

// Changes only the name used for the file lookup; name(), which writeRecord stores, stays the base
// name.
void TextureHandle::setFileName(const char* fileName)
{
    names().fileName = boundedName(fileName);
}

int32_t TextureHandle::read(DataStream& stream)
{
    int32_t total = readField(stream, used_);
    // An absent texture is the presence byte alone, so the result is 1 and the other fields keep
    // their values.
    if (total < 0 || !used_)
        return total;
    int32_t got = readField(stream, type_);
    if (got < 0)
        return got;
    if (type_ > kLastStoredType)
        return Log::error("Texture handler format broken"), kBrokenRecord;
    total += got;
    uint32_t u = 0, v = 0, length = 0;
    // A braced list is evaluated left to right, which keeps the reads in stream order. All four
    // run before the first result is checked.
    for (int32_t r : {readField(stream, u), readField(stream, v), readField(stream, flag_), readField(stream, length)}) {
        if (r < 0)
            return r;
        total += r;
    }
    addressU_ = int32_t(u);
    addressV_ = int32_t(v);
    // The name field holds 128 bytes with its zero; a length outside 1..128 cannot be a name.
    if (length == 0 || length > uint32_t(kNameSize))
        return Log::error("Texture handler format broken"), kBrokenRecord;
    char stored[kNameSize] = {};
    got = readExact(stream, stored, int32_t(length));
    // Ends the string even when a full 128-byte name arrives without its zero.
    stored[kNameSize - 1] = 0;
    names().name = stored;
    if (got < 0)
        return got;
    total += got;
    // The whole record has been consumed by now, so the stream stands behind it although the
    // result is negative.
    if (!stored[0])
        return Log::error(" Found empty texture handler!!!"), kEmptyName;
    names_->fileName = names_->name;
    // For the name "rock" this is 18 bytes up to and including the length, plus 5 for the name
    // with its zero: 23.
    return total;
}

int32_t TextureHandle::writeRecord(DataStream& stream) const
{
    const char* stored = name();
    const size_t length = strnlen(stored, kNameSize - 1);
    StreamWriter out(stream);
    // The stored length counts the closing zero, as read expects: "rock" is written with length 5.
    out.u32(type_).i32(addressU_).i32(addressV_).u8(flag_).u32(uint32_t(length + 1));
    out.bytes(stored, int32_t(length)).u8(0);
    return out.result();
}

DXTextureHandler* TextureHandle::frame(int32_t index) const
{
    if (index <= 0)
        return handler_;
    return index <= int32_t(frames_.size()) ? frames_[size_t(index - 1)] : nullptr;
}

// Gives a writable slot, growing the array as needed and filling gaps with null: index 5 on an
// empty array reserves 8 entries and sizes it to 5. Later growth may move the entries, so the
// reference must not be kept across calls.
DXTextureHandler*& TextureHandle::frameSlot(int32_t index)
{
    if (index <= 0)
        return handler_;
    if (int32_t(frames_.size()) < index) {
        size_t capacity = frames_.capacity() ? frames_.capacity() : 1;
        while (capacity < size_t(index))
            capacity *= 2;
        frames_.reserve(capacity);
        frames_.resize(size_t(index), nullptr);
    }
    return frames_[size_t(index - 1)];
}

DXTextureHandler* TextureHandle::currentHandler() const
{
    DXTextureHandler* h = frame(currentFrame_);
    // A missing later frame gives null and does not fall back to frame 0.
    return h ? h : (currentFrame_ <= 0 ? handler_ : nullptr);
}

bool TextureHandle::allocateDefault(uint32_t flags, bool quiet)
{
    const TextureRegistry* registry = TextureRegistry::current();
    const int32_t quality = registry ? registry->environment().defaultQuality() : kNormal;
    return allocate(quality, 0, flags, quiet);
}

bool TextureHandle::allocate(int32_t quality, int32_t variant, uint32_t flags, bool quiet)
{
    // Unused handles count as allocated, so owners need not test used() first.
    if (!used_)
        return true;
    if (handler_)
        Log::error(" Try to allocate texture [%s] twice", fileName());
    if (quality < 0 || quality >= 3)
        return Log::error("Invalid texture quality value"), false;
    const bool animated = (flags & kAnimated) != 0;
    // A still texture returns after frame 0. An animation goes on until a frame is missing: with
    // 0000 to 0002 present, frame 3 fails, and the attached frame 0 makes the result true.
    for (int32_t f = 0;; ++f) {
        if (allocateFrame(f, quality, variant, flags)) {
            if (animated)
                continue;
            return true;
        }
        // An animation ends at its first missing frame.
        if (handler_)
            return true;
        TextureRegistry* registry = TextureRegistry::current();
        // Still and animated requests for the same file use separate keys. Without a registry the
        // error is logged on each call that is not quiet.
        const std::string key = std::string(animated ? "animated " : "") + fileName();
        if (!quiet && (!registry || registry->firstMissing(key)))
            Log::error(" Cannot allocate %s texture [%s]: Not found", animated ? "animated" : "", fileName());
        return false;
    }
}

// Falls back from the most specific name to the plainest. For "rock" with quality 2 and variant 3
// the order is "rock-m03-high", "rock-m03", "rock-high", "rock"; the tests skip combinations that
// would repeat an earlier one.
bool TextureHandle::allocateFrame(int32_t frame, int32_t quality, int32_t variant, uint32_t flags)
{
    if (tryCandidate(frame, quality, variant, flags))
        return true;
    if (quality != kNormal && tryCandidate(frame, kNormal, variant, flags))
        return true;
    if (variant != 0 && tryCandidate(frame, quality, 0, flags))
        return true;
    return variant != 0 && quality != kNormal && tryCandidate(frame, kNormal, 0, flags);
}

bool TextureHandle::tryCandidate(int32_t frame, int32_t quality, int32_t variant, uint32_t flags)
{
    TextureRegistry* registry = TextureRegistry::current();
    if (!registry)
        return false;
    // fileName holds at most 127 characters, so the number and suffixes fit and n stays below the
    // buffer size. Frame 7, variant 3 at low quality gives "rock0007-m03-low".
    char candidate[kNameSize * 2];
    int n = std::snprintf(candidate, sizeof candidate, "%s", fileName());
    if (flags & kAnimated)
        n += std::snprintf(candidate + n, sizeof candidate - size_t(n), "%04i", frame);
    if (variant != 0)
        n += std::snprintf(candidate + n, sizeof candidate - size_t(n), "-m%02i", variant);
    std::snprintf(candidate + n, sizeof candidate - size_t(n), "%s", kQualitySuffix[quality]);
    // Cuts the finished name to 127 characters, the limit for stored names.
    candidate[kNameSize - 1] = 0;
    // Tested first so that a missing candidate creates no handler and the next fallback gets its
    // turn.
    if (!registry->exists(candidate, TextureRegistry::kByFile))
        return false;
    const int32_t kind = (flags & kColorPlusAlpha) ? int32_t(DXTextureHandler::kCompressedPacked) : TextureRegistry::kByFile;
    DXTextureHandler* handler = registry->getOrCreate(candidate, kind, false);
    return handler && DXTextureHandler::attach(flags, handler, (flags & kAnimated) ? frame : 0, *this);
}

void TextureHandle::release(bool force)
{
    if (!handler_)
        return;
    // Decided while frame 0 is still attached, and then applied to every frame: a playing movie
    // forces the release.
    force = force || handler_->isMoviePlaying();
    if (!DXTextureHandler::detach(handler_, 0, *this, force))
        Log::error(" Can't release texture [%s]", name());
    for (int32_t k = 1; k <= int32_t(frames_.size()); ++k) {
        DXTextureHandler* h = frames_[size_t(k - 1)];
        // Empty entries are gaps left by frameSlot. A failed detach is logged and the remaining
        // frames are still processed.
        if (h && !DXTextureHandler::detach(h, k, *this, force))
            Log::error(" Can't release texture [%s]", name());
    }
    frames_.clear();
    frames_.shrink_to_fit();
    if (names_)
        names_->name = names_->fileName;
    currentFrame_ = 0;
}

} // namespace qm
