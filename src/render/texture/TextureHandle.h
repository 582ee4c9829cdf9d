#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class DXTextureHandler;

// A reference to a texture by name, as models, materials, particles, sprites and the
// overlay hold and store it. It owns no pixels: allocating it attaches shared registry
// handlers (one reference each) for frame 0 and, when animated, the frames after it.
class TextureHandle {
public:
    static constexpr int32_t kNameSize = 128;

    // Texture types.
    static constexpr uint32_t kFlat = 0;
    static constexpr uint32_t kCube = 1;
    static constexpr uint32_t kLastStoredType = 2;

    // Allocation flags (kept by the handler).
    static constexpr uint32_t kUncompressed = 1u << 8;
    static constexpr uint32_t kNoMipFilter = 1u << 9;
    static constexpr uint32_t kAnimated = 1u << 16;
    static constexpr uint32_t kColorPlusAlpha = 1u << 17;
    static constexpr uint32_t kAttachOnly = 1u << 18;

    // Quality levels.
    static constexpr int32_t kLow = 0;
    static constexpr int32_t kNormal = 1;
    static constexpr int32_t kHigh = 2;

    static constexpr int32_t kBrokenRecord = -1;
    static constexpr int32_t kEmptyName = -777;

    TextureHandle() = default;
    // A copy names the same texture but holds no handlers: references belong to one handle.
    TextureHandle(const TextureHandle& other);
    TextureHandle& operator=(const TextureHandle& other);
    ~TextureHandle();

    void clear();
    void init(const char* name, uint32_t type, int32_t addressU, int32_t addressV, uint8_t flag);

    // The stored form: presence byte, then (when present) the record. Bytes read, or
    // negative: a stream failure's result, -1 for a broken record, -777 for an empty name.
    int32_t read(DataStream& stream);
    // The record after the presence byte; bytes written or the first negative write result.
    int32_t writeRecord(DataStream& stream) const;

    bool allocate(int32_t quality, int32_t variant, uint32_t flags, bool quiet);
    bool allocateDefault(uint32_t flags, bool quiet);
    void release(bool force);

    bool used() const { return used_ != 0; }
    uint32_t type() const { return type_; }
    int32_t addressU() const { return addressU_; }
    int32_t addressV() const { return addressV_; }
    uint8_t flag() const { return flag_; }
    const char* name() const { return names_ ? names_->name.c_str() : ""; }
    const char* fileName() const { return names_ ? names_->fileName.c_str() : ""; }
    // Owners append "-s", "-n2" or "-b" to the base name before allocating.
    void setFileName(const char* fileName);

    DXTextureHandler* handler() const { return handler_; }
    // Frame 0 is the handler; frame k >= 1 is entry k-1 of the frame array.
    DXTextureHandler* frame(int32_t index) const;
    DXTextureHandler*& frameSlot(int32_t index);
    int32_t frameCount() const { return int32_t(frames_.size()); }
    int32_t currentFrame() const { return currentFrame_; }
    void setCurrentFrame(int32_t frame) { currentFrame_ = frame; }
    // The handler that binding uses: the current frame's, frame 0 for 0 or less.
    DXTextureHandler* currentHandler() const;

private:
    bool allocateFrame(int32_t frame, int32_t quality, int32_t variant, uint32_t flags);
    bool tryCandidate(int32_t frame, int32_t quality, int32_t variant, uint32_t flags);
    void copyDescription(const TextureHandle& other);
    // Both names, at most kNameSize - 1 characters each, kept apart: most handles of a
    // material are unused, and a material's fields stay close together without them.
    struct Names {
        std::string name;
        std::string fileName;
    };
    Names& names();

    uint8_t used_ = 0;
    uint8_t flag_ = 0;
    uint32_t type_ = 0;
    int32_t addressU_ = 0;
    int32_t addressV_ = 0;
    int32_t currentFrame_ = 0;
    std::unique_ptr<Names> names_;
    DXTextureHandler* handler_ = nullptr;
    std::vector<DXTextureHandler*> frames_;
};

} // namespace qm
