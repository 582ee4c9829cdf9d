#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class ShaderEntry;
class ShaderSet;

// An uber-shader: one effect compiled offline into one variant per key. The key is a record
// of small digits; it indexes the vertex and pixel slot arrays and spells the variant names,
// which are the package names. Loading enumerates the keys like an odometer, skipping those
// the key test rejects.
class MultyShader {
public:
    MultyShader(ShaderSet& set, int32_t sourceId, int32_t vertexBase, int32_t pixelBase, size_t vertexSlots,
                size_t pixelSlots);
    virtual ~MultyShader();
    MultyShader(const MultyShader&) = delete;
    MultyShader& operator=(const MultyShader&) = delete;

    // The base definitions, then one per key digit with its value.
    virtual void emitDefines() = 0;
    virtual std::string vertexVariantName() const = 0;
    virtual std::string pixelVariantName() const = 0;
    virtual size_t vertexSlotIndex() const = 0;
    virtual size_t pixelSlotIndex() const = 0;
    virtual void minimumPixelModel(int32_t& major, int32_t& minor) const = 0;

    // With reset, the first key that passes the key test; otherwise the next one. False once
    // the enumeration has wrapped around.
    bool nextVertexKey(bool reset);
    bool nextPixelKey(bool reset);

    // The slots of the current key; a key outside the slot arrays (digits out of range)
    // gives an empty spare slot.
    std::unique_ptr<ShaderEntry>& vertexSlot() { return slot(vertexSlots_, vertexSlotIndex()); }
    std::unique_ptr<ShaderEntry>& pixelSlot() { return slot(pixelSlots_, pixelSlotIndex()); }
    size_t vertexSlotCount() const { return vertexSlots_.size(); }
    size_t pixelSlotCount() const { return pixelSlots_.size(); }
    int32_t sourceId() const { return sourceId_; }

    // Makes the current key's variants the shader set's current shaders.
    void select();
    // Loads every variant of the shader set's current load kind; stops at the first failure.
    bool loadVariants();
    void releaseDeviceObjects();
    void releaseVariants();
    // Every loaded variant entry (vertex then pixel).
    std::vector<ShaderEntry*> loadedVariants() const;

protected:
    struct Digit {
        int32_t* value;
        int32_t radix;
    };

    // Fastest digit first.
    virtual std::vector<Digit> vertexDigits() = 0;
    virtual std::vector<Digit> pixelDigits() = 0;
    // Digits that the pixel enumeration's reset also clears without advancing them.
    virtual void resetPixelExtras() {}
    virtual bool acceptsVertexKey() const { return true; }
    virtual bool acceptsPixelKey() const { return true; }

    ShaderSet& set_;

private:
    bool next(const std::vector<Digit>& digits, bool reset, bool pixel);
    bool createVariant(bool pixel);
    std::unique_ptr<ShaderEntry>& slot(std::vector<std::unique_ptr<ShaderEntry>>& slots, size_t index);

    int32_t sourceId_;
    int32_t vertexBase_;
    int32_t pixelBase_;
    std::vector<std::unique_ptr<ShaderEntry>> vertexSlots_;
    std::vector<std::unique_ptr<ShaderEntry>> pixelSlots_;
    std::unique_ptr<ShaderEntry> spare_;
};

} // namespace qm
