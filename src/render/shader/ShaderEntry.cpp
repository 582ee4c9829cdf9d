/*
 * Takes one shader from its bytes in the package to an object on the device. init names the entry,
 * load finds the code under profile plus name and builds a binder for each constant the mapper
 * knows, and createDeviceShader makes the device object when ShaderSet first needs it. The flags
 * record how far an entry has come and decide what ShaderSet does with it. Package, mapper,
 * profiles, engine values and device all come from the owning set, which must outlive its entries.
 */
#include "render/shader/ShaderEntry.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/shader/ConstantTable.h"
#include "render/ResourceContainer.h"
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"
#include "render/shader/ShaderNameTable.h"
#include "render/shader/ShaderSet.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

namespace qm {

namespace {

const char* kindWord(int32_t kind)
{
    return kind == ShaderEntry::Vertex ? "vertex" : (kind == ShaderEntry::Pixel ? "pixel" : "unknown");
}

// The binding kind of a constant; 0 for one skipped silently, -1 for one not supported.
int32_t bindingKind(const gfx::ConstantInfo& d)
{
    // An array of one element is bound like a single value.
    const bool array = d.elements > 1;
    switch (d.parameterClass) {
    case gfx::ParameterClass::Scalar: return array ? VertexData::ScalarArray : VertexData::Scalar;
    case gfx::ParameterClass::Vector: return array ? VertexData::VectorArray : VertexData::Vector;
    case gfx::ParameterClass::MatrixRows:
    case gfx::ParameterClass::MatrixColumns: return array ? VertexData::MatrixArray : VertexData::Matrix;
    case gfx::ParameterClass::Object:
        // Samplers get one binding kind whatever their element count. Texture objects are passed
        // over without a warning.
        switch (d.type) {
        case gfx::ParameterType::Sampler:
        case gfx::ParameterType::Sampler1D:
        case gfx::ParameterType::Sampler2D:
        case gfx::ParameterType::Sampler3D:
        case gfx::ParameterType::SamplerCube: return VertexData::Sampler;
        case gfx::ParameterType::Texture:
        case gfx::ParameterType::Texture2D:
        case gfx::ParameterType::Texture3D:
        case gfx::ParameterType::TextureCube: return 0;
        default: return -1;
        }
    default: return -1;
    }
}

} // namespace

ShaderEntry::ShaderEntry(ShaderSet& set) : set_(set)
{
    // The array has no initial value of its own, so without this binder() would use garbage to
    // index an empty vector.
    binderAt_.fill(kNoBinder);
}

ShaderEntry::~ShaderEntry()
{
    release();
}

void ShaderEntry::initVertex(int32_t number, const char* variantName, bool isVariant)
{
    init(Vertex, number, variantName, isVariant);
}

void ShaderEntry::initPixel(int32_t number, const char* variantName, bool isVariant)
{
    init(Pixel, number, variantName, isVariant);
}

void ShaderEntry::init(int32_t kind, int32_t number, const char* variantName, bool isVariant)
{
    // The number picks the source id even when a variant name replaces the table's name.
    const ShaderNameTable::Named named = kind == Vertex ? ShaderNameTable::vertex(number) : ShaderNameTable::pixel(number);
    kind_ = kind;
    number_ = number;
    // For a variant, 1 is only a marker: load() replaces it with the set's shader counter. Other
    // entries keep 0.
    stamp_ = isVariant ? 1 : 0;
    // The name is cut to 255 characters, one less than kNameSize.
    name_ = std::string(variantName ? variantName : named.name).substr(0, kNameSize - 1);
    sourceId_ = named.sourceId;
    if (sourceId_ >= 0)
        flags_ |= HasSource;
    else
        flags_ &= ~uint32_t(HasSource);
}

// The key depends on the profile the set has selected for the current pass: "vs_2_0" and "VS_OPSC"
// give "vs_2_0VS_OPSC". When the set has no profile for the kind, out is left unchanged.
bool ShaderEntry::fullName(std::string& out) const
{
    const char* profile = kind_ == Vertex || kind_ == Pixel ? set_.profileOf(kind_) : nullptr;
    if (!profile)
        return false;
    out = profile + name_;
    return true;
}

bool ShaderEntry::load(int32_t major, int32_t minor)
{
    // An entry without a source counts as loaded but never becomes Ready here, so unused numbers
    // do not stop a load pass.
    if (!(flags_ & HasSource))
        return true;
    // Loading again first drops the old binders, device object and bytes.
    if (byteOwner_)
        release();
    if (stamp_ != 0)
        stamp_ = set_.shaderCounter();

    std::string key;
    const ResourceContainer::Item* found = nullptr;
    if (!fullName(key))
        Log::systemError("Can't generate shader full name");
    else
        found = set_.package().find(key);
    if (!found)
        return compileMissing(major, minor);

    // Referenced in place: the package's buffer lives while any entry holds its code.
    byteOwner_ = set_.package().buffer();
    byteCode_ = found->data;
    // Must come after byteOwner_ and byteCode_ are set, since it refuses to run without the first
    // and reads the second.
    bindConstants();
    flags_ |= Ready;
    return true;
}

bool ShaderEntry::compileMissing(int32_t major, int32_t minor) const
{
    // Shaders are never compiled by the game; each model of the chain fails in turn.
    auto cannotCompile = [this] {
        Log::error("Can't compile shader [%s] at run-time: Use [tolvane.exe] to build shaders", name_.c_str());
    };
    // A major of 0 asks for no model chain, so one message is enough. ShaderSet loads its numbered
    // entries this way.
    if (major == 0 || kind_ != Pixel) {
        cannotCompile();
        return false;
    }
    // Pixel shaders try every model of the chain 1.1, 1.4, 2.0 from the minimum on.
    while (true) {
        cannotCompile();
        // From 1.1 the loop logs three attempts, for 1.1, 1.4 and 2.0, and then the final error.
        // From any model outside the first two it logs one attempt and ends, so it always
        // terminates.
        if (major == 1 && minor == 1) {
            minor = 4;
        } else if (major == 1 && minor == 4) {
            major = 2;
            minor = 0;
        } else {
            return Log::error("Fail to evaluate Pixel shader [%s]", name_.c_str());
        }
    }
}

std::span<const uint8_t> ShaderEntry::byteCode() const
{
    return byteCode_;
}

// Copies the code into 32-bit words, because the bytes in the package need not be aligned for
// them. Bytes beyond the last full word are dropped: 10 bytes give 2 tokens.
std::vector<uint32_t> ShaderEntry::tokens() const
{
    const auto bytes = byteCode();
    std::vector<uint32_t> out(bytes.size() / 4);
    if constexpr (std::endian::native == std::endian::little) {
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * 4);
    } else {
        // Words are stored low byte first, so bytes 01 02 03 04 become 0x04030201 on a big-endian
        // machine too.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                     uint32_t(bytes[4 * i + 3]) << 24;
    }
    return out;
}

void ShaderEntry::clearBinders()
{
    // Swapping with an empty vector also frees the storage, which clear() would keep. binderAt_
    // holds indices into this vector, so the two are reset together.
    std::vector<std::unique_ptr<VertexData>>().swap(binders_);
    binderAt_.fill(kNoBinder);
}

bool ShaderEntry::bindConstants()
{
    if (!byteOwner_)
        return Log::error("Can't load shader variable: COMPILE FIRST");
    // Binders are given a raw pointer to the constant table, so they go before it does.
    clearBinders();
    constants_.reset();
    const std::vector<uint32_t> code = tokens();
    if (failed(gfx::getShaderConstantTable(code, constants_)) || !constants_)
        return Log::error("%s", "");
    const uint32_t count = constants_->constantCount();
    // A variable gets at most one binder, so kCount bounds the number however many constants there
    // are.
    binders_.reserve(std::min<size_t>(count, ShaderVariablesMapper::kCount));
    for (uint32_t i = 0; i < count; ++i)
        bindConstant(i);
    // Kept in variable number order, the order uploads go in.
    std::vector<std::unique_ptr<VertexData>> ordered;
    ordered.reserve(binders_.size());
    for (uint8_t& at : binderAt_)
        if (at != kNoBinder) {
            // If the table listed variable 7 before variable 2, their indices were 0 and 1. This
            // loop meets 2 first and moves its binder to position 0, then puts that of 7 at
            // position 1, rewriting each index as it goes.
            ordered.push_back(std::move(binders_[at]));
            at = uint8_t(ordered.size() - 1);
        }
    binders_ = std::move(ordered);
    return true;
}

void ShaderEntry::bindConstant(uint32_t index)
{
    const gfx::ConstantHandle handle = constants_->getConstant({}, index);
    const gfx::ConstantInfo* info = constants_->info(handle);
    if (!info)
        return;
    const gfx::ConstantInfo& desc = *info;
    std::string_view name = desc.name;
    // With the leading '$' removed, "$name" and "name" find the same variable.
    if (!name.empty() && name[0] == '$')
        name.remove_prefix(1);
    if (name.empty())
        return;
    const int32_t kind = bindingKind(desc);
    // Checked before the name is looked up, so an unsupported type is reported even when the
    // mapper does not know the constant.
    if (kind < 0) {
        std::string lowered(name);
        for (char& c : lowered)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        Log::warning("Unsupported variable type [%s] in function [%s]", lowered.c_str(), name_.c_str());
        return;
    }
    // The mapper compares without case.
    const int32_t number = set_.mapper().find(name);
    // A number of kCount or more has no slot in binderAt_, so such a constant gets no binder.
    if (kind == 0 || number >= ShaderVariablesMapper::kCount)
        return;
    uint8_t& at = binderAt_[size_t(number)];
    // A further constant for the same variable adds its register to the existing binder instead of
    // making a second one.
    if (at != kNoBinder) {
        binders_[at]->addRegister(int32_t(desc.registerIndex));
        return;
    }
    VertexData::Binding binding;
    binding.table = constants_.get();
    binding.handle = handle;
    // Array kinds pass 1 here. The real count goes through for the rest, which matters for
    // samplers: an array of four passes 4.
    binding.elements = kind == VertexData::ScalarArray || kind == VertexData::VectorArray ||
                               kind == VertexData::MatrixArray
                           ? 1
                           : int32_t(desc.elements);
    binding.registerIndex = int32_t(desc.registerIndex);
    // These point into the set, so the binders rely on it staying in place.
    binding.engineValues = &set_.engineValues();
    binding.drawState = &set_.drawState();
    std::unique_ptr<VertexData> made = VertexData::create(kind, binding);
    if (!made)
        return;
    // The index is taken before the push, so it is the position the binder is about to get. 0xFF
    // means no binder and cannot be used as an index.
    at = uint8_t(binders_.size());
    binders_.push_back(std::move(made));
}

bool ShaderEntry::createDeviceShader()
{
    if (!(flags_ & Ready))
        return false;
    // Ready comes back only on success, so a shader the device refuses is not tried again at each
    // draw. Clearing Bound makes ShaderSet put the new object on the device and upload all its
    // constants.
    flags_ &= ~uint32_t(Bound | Ready);
    gfx::Device* device = set_.device();
    for (auto& b : binders_)
        b->setDevice(device);
    if (!device || !byteOwner_)
        return false;
    const std::vector<uint32_t> code = tokens();
    // Starting from a failure makes an entry of neither kind end in the error below.
    gfx::Result r = gfx::Result::InvalidCall;
    if (kind_ == Vertex)
        r = device->createVertexShader(code, vertexShader_);
    else if (kind_ == Pixel)
        r = device->createPixelShader(code, pixelShader_);
    if (failed(r))
        return Log::error("Cannot create %s shader [%s]: %s", kindWord(kind_), name_.c_str(), d3dErrorText(r));
    flags_ |= Ready | Created;
    return true;
}

// Drops only the device object. Byte code, binders and Ready stay, so a loaded entry can be
// created again on its next use.
void ShaderEntry::releaseDeviceShader()
{
    DeviceStateCache* cache = set_.stateCache();
    if (vertexShader_) {
        // The test is for any current vertex shader, not just this one, so the device is left
        // without one before the reference is dropped.
        if (cache && cache->currentVertexShader()) {
            cache->setVertexShader(nullptr);
            ShaderSet::resendTransforms(*cache);
        }
        vertexShader_.reset();
    }
    if (pixelShader_) {
        if (cache && cache->currentPixelShader()) {
            if (gfx::Device* device = cache->device())
                device->setPixelShader(nullptr);
            // The pixel shader is set on the device directly, so the cache has to be told to keep
            // its record matching.
            cache->notePixelShader(nullptr);
        }
        pixelShader_.reset();
    }
    flags_ &= ~uint32_t(Created);
}

// The binders go before the table they point into, and the byte view before the owner that keeps
// its memory alive. HasSource remains, so load() can be called again.
void ShaderEntry::release()
{
    clearBinders();
    constants_.reset();
    releaseDeviceShader();
    byteCode_ = {};
    byteOwner_.reset();
    flags_ &= ~uint32_t(Bound | Ready);
}

// In variable number order, as the device has always received them.
void ShaderEntry::uploadConstants(bool onlyIfChanged)
{
    for (const std::unique_ptr<VertexData>& b : binders_)
        b->upload(onlyIfChanged);
}

} // namespace qm
