/*
 * Walks the keys of an uber-shader, loads one ShaderEntry per accepted key and later hands the
 * entries of the current key to the shader set. The derived class owns the key; its digits point
 * into that key, so advancing a digit also changes the variant name, the slot index and the
 * definitions. Loading therefore overwrites the key, and a caller sets its own digits after
 * loading and before select().
 */
#include "render/shader/MultyShader.h"

#include "core/log/Log.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"

#include <new>

namespace qm {

MultyShader::MultyShader(ShaderSet& set, int32_t sourceId, int32_t vertexBase, int32_t pixelBase,
                         size_t vertexSlots, size_t pixelSlots)
    : set_(set), sourceId_(sourceId), vertexBase_(vertexBase), pixelBase_(pixelBase), vertexSlots_(vertexSlots),
      pixelSlots_(pixelSlots)
{
}

// Defined here, where ShaderEntry is a complete type, as the unique_ptr members need for deletion.
MultyShader::~MultyShader() = default;

bool MultyShader::nextVertexKey(bool reset)
{
    return next(vertexDigits(), reset, false);
}

bool MultyShader::nextPixelKey(bool reset)
{
    return next(pixelDigits(), reset, true);
}

bool MultyShader::next(const std::vector<Digit>& digits, bool reset, bool pixel)
{
    auto accepted = [&] { return pixel ? acceptsPixelKey() : acceptsVertexKey(); };
    if (reset) {
        for (const Digit& d : digits)
            *d.value = 0;
        if (pixel)
            resetPixelExtras();
        // When the all-zero key is rejected, the loop below goes on to the first key that passes.
        if (accepted())
            return true;
    }
    // Adds one with carry. Radices {2, 3} give (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); the next
    // step carries out of the last digit, leaves all digits at zero and returns false. An empty
    // digit list yields one key, the reset one.
    while (true) {
        size_t i = 0;
        for (; i < digits.size(); ++i) {
            if (++*digits[i].value < digits[i].radix)
                break;
            *digits[i].value = 0;
        }
        if (i == digits.size())
            return false;
        if (accepted())
            return true;
    }
}

std::unique_ptr<ShaderEntry>& MultyShader::slot(std::vector<std::unique_ptr<ShaderEntry>>& slots, size_t index)
{
    if (index < slots.size())
        return slots[index];
    // Emptied on each use, so whatever a caller put in the spare slot earlier is never returned
    // for another key.
    spare_.reset();
    return spare_;
}

void MultyShader::select()
{
    // A variant that was not loaded is passed as null.
    set_.makeCurrent(vertexSlot().get(), pixelSlot().get());
}

bool MultyShader::loadVariants()
{
    const bool pixel = set_.loadKind() == ShaderSet::LoadPixel;
    // Other load kinds have nothing to do here, which counts as success.
    if (set_.loadKind() != ShaderSet::LoadVertex && !pixel)
        return true;
    for (bool more = pixel ? nextPixelKey(true) : nextVertexKey(true); more;
         more = pixel ? nextPixelKey(false) : nextVertexKey(false)) {
        if (!createVariant(pixel))
            return false;
    }
    return true;
}

bool MultyShader::createVariant(bool pixel)
{
    std::unique_ptr<ShaderEntry> entry(new (std::nothrow) ShaderEntry(set_));
    if (!entry)
        return Log::error(pixel ? "Exception: cant create new pixel shader object"
                                : "Exception: cant create new vertex shader object");
    if (pixel)
        entry->initPixel(pixelBase_, pixelVariantName().c_str(), true);
    else
        entry->initVertex(vertexBase_, vertexVariantName().c_str(), true);
    set_.countShader();
    int32_t major = 0;
    int32_t minor = 0;
    if (pixel)
        minimumPixelModel(major, minor);
    if (!entry->load(major, minor)) {
        // The definitions only describe the variant that failed: thousands load without them.
        emitDefines();
        set_.defines().log();
        return false;
    }
    auto& slot = pixel ? pixelSlot() : vertexSlot();
    // An entry whose key lies outside the slot arrays is loaded and then dropped here. In range,
    // it replaces and destroys any entry already in the slot.
    if (&slot != &spare_)
        slot = std::move(entry);
    return true;
}

void MultyShader::releaseDeviceObjects()
{
    // The entries themselves stay in their slots; only their device shaders go.
    for (auto* slots : {&vertexSlots_, &pixelSlots_})
        for (auto& entry : *slots)
            if (entry)
                entry->releaseDeviceShader();
}

void MultyShader::releaseVariants()
{
    releaseDeviceObjects();
    // The arrays keep their size, so the same keys can be loaded again.
    for (auto* slots : {&vertexSlots_, &pixelSlots_})
        for (auto& entry : *slots)
            entry.reset();
}

std::vector<ShaderEntry*> MultyShader::loadedVariants() const
{
    // The pointers are not owned and last only until the slot is refilled or reset.
    std::vector<ShaderEntry*> out;
    for (const auto* slots : {&vertexSlots_, &pixelSlots_})
        for (const auto& entry : *slots)
            if (entry)
                out.push_back(entry.get());
    return out;
}

} // namespace qm
