/*
 * Holds the initial value, name and number kind of each render, sampler and texture stage state.
 * There is one constant table per family, and the public functions cast the enum to its number and
 * search the matching table. Only texture stage defaults need more than a lookup, because some
 * depend on the stage. The tables are the single source for defaults and names, so a state missing
 * from them is reported as unknown. Nothing here keeps or changes device state.
 */
#include "platform/gfx/RenderStates.h"

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

// State values travel as 32-bit words, so a float state holds the bit pattern of its float.
// Writing a plain 1 instead would read back as a tiny number near 1.4e-45, not 1.0.
constexpr std::uint32_t kOne = 0x3F800000u;   // 1.0f
constexpr std::uint32_t kSixtyFour = 0x42800000u; // 64.0f
// Serves as a full mask for states such as STENCILMASK and as opaque white for colours such as
// TEXTUREFACTOR.
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// initial is the raw word in both cases; isFloat only says how to read it. FOGEND holds 0x3F800000
// with isFloat set and means 1.0, while CULLMODE holds a plain 3. A float 0 needs no constant,
// since its bits are all zero.
struct StateRow {
    std::uint32_t value;
    const char* name;
    std::uint32_t initial;
    bool isFloat;
};

// Initial values as a freshly created (or reset) device holds them. ZENABLE depends on the
// auto depth buffer; the device overrides that one.
constexpr StateRow kRenderStates[] = {
    {7, "ZENABLE", 1, false}, {8, "FILLMODE", 3, false}, {9, "SHADEMODE", 2, false},
    {14, "ZWRITEENABLE", 1, false}, {15, "ALPHATESTENABLE", 0, false}, {16, "LASTPIXEL", 1, false},
    {19, "SRCBLEND", 2, false}, {20, "DESTBLEND", 1, false}, {22, "CULLMODE", 3, false},
    {23, "ZFUNC", 4, false}, {24, "ALPHAREF", 0, false}, {25, "ALPHAFUNC", 8, false},
    {26, "DITHERENABLE", 0, false}, {27, "ALPHABLENDENABLE", 0, false}, {28, "FOGENABLE", 0, false},
    {29, "SPECULARENABLE", 0, false}, {34, "FOGCOLOR", 0, false}, {35, "FOGTABLEMODE", 0, false},
    {36, "FOGSTART", 0, true}, {37, "FOGEND", kOne, true}, {38, "FOGDENSITY", kOne, true},
    {48, "RANGEFOGENABLE", 0, false}, {52, "STENCILENABLE", 0, false}, {53, "STENCILFAIL", 1, false},
    {54, "STENCILZFAIL", 1, false}, {55, "STENCILPASS", 1, false}, {56, "STENCILFUNC", 8, false},
    {57, "STENCILREF", 0, false}, {58, "STENCILMASK", kAll, false}, {59, "STENCILWRITEMASK", kAll, false},
    {60, "TEXTUREFACTOR", kAll, false}, {128, "WRAP0", 0, false}, {129, "WRAP1", 0, false},
    {130, "WRAP2", 0, false}, {131, "WRAP3", 0, false}, {132, "WRAP4", 0, false}, {133, "WRAP5", 0, false},
    {134, "WRAP6", 0, false}, {135, "WRAP7", 0, false}, {136, "CLIPPING", 1, false},
    {137, "LIGHTING", 1, false}, {139, "AMBIENT", 0, false}, {140, "FOGVERTEXMODE", 0, false},
    {141, "COLORVERTEX", 1, false}, {142, "LOCALVIEWER", 1, false}, {143, "NORMALIZENORMALS", 0, false},
    {145, "DIFFUSEMATERIALSOURCE", 1, false}, {146, "SPECULARMATERIALSOURCE", 2, false},
    {147, "AMBIENTMATERIALSOURCE", 0, false}, {148, "EMISSIVEMATERIALSOURCE", 0, false},
    {151, "VERTEXBLEND", 0, false}, {152, "CLIPPLANEENABLE", 0, false}, {154, "POINTSIZE", kOne, true},
    {155, "POINTSIZE_MIN", kOne, true}, {156, "POINTSPRITEENABLE", 0, false},
    {157, "POINTSCALEENABLE", 0, false}, {158, "POINTSCALE_A", kOne, true}, {159, "POINTSCALE_B", 0, true},
    {160, "POINTSCALE_C", 0, true}, {161, "MULTISAMPLEANTIALIAS", 1, false},
    {162, "MULTISAMPLEMASK", kAll, false}, {163, "PATCHEDGESTYLE", 0, false},
    {165, "DEBUGMONITORTOKEN", 0, false}, {166, "POINTSIZE_MAX", kSixtyFour, true},
    {167, "INDEXEDVERTEXBLENDENABLE", 0, false}, {168, "COLORWRITEENABLE", 15, false},
    {170, "TWEENFACTOR", 0, true}, {171, "BLENDOP", 1, false}, {172, "POSITIONDEGREE", 3, false},
    {173, "NORMALDEGREE", 1, false}, {174, "SCISSORTESTENABLE", 0, false},
    {175, "SLOPESCALEDEPTHBIAS", 0, true}, {176, "ANTIALIASEDLINEENABLE", 0, false},
    {178, "MINTESSELLATIONLEVEL", kOne, true}, {179, "MAXTESSELLATIONLEVEL", kOne, true},
    {180, "ADAPTIVETESS_X", 0, true}, {181, "ADAPTIVETESS_Y", 0, true}, {182, "ADAPTIVETESS_Z", kOne, true},
    {183, "ADAPTIVETESS_W", 0, true}, {184, "ENABLEADAPTIVETESSELLATION", 0, false},
    {185, "TWOSIDEDSTENCILMODE", 0, false}, {186, "CCW_STENCILFAIL", 1, false},
    {187, "CCW_STENCILZFAIL", 1, false}, {188, "CCW_STENCILPASS", 1, false},
    {189, "CCW_STENCILFUNC", 8, false}, {190, "COLORWRITEENABLE1", 15, false},
    {191, "COLORWRITEENABLE2", 15, false}, {192, "COLORWRITEENABLE3", 15, false},
    {193, "BLENDFACTOR", kAll, false}, {194, "SRGBWRITEENABLE", 0, false}, {195, "DEPTHBIAS", 0, true},
    {198, "WRAP8", 0, false}, {199, "WRAP9", 0, false}, {200, "WRAP10", 0, false}, {201, "WRAP11", 0, false},
    {202, "WRAP12", 0, false}, {203, "WRAP13", 0, false}, {204, "WRAP14", 0, false},
    {205, "WRAP15", 0, false}, {206, "SEPARATEALPHABLENDENABLE", 0, false},
    {207, "SRCBLENDALPHA", 2, false}, {208, "DESTBLENDALPHA", 1, false}, {209, "BLENDOPALPHA", 1, false},
};

// The three families number their states independently: 1 is ADDRESSU here but COLOROP in the
// stage table. A number must therefore be looked up in the table of its own family, or a wrong row
// is found without any error.
constexpr StateRow kSamplerStates[] = {
    {1, "ADDRESSU", 1, false}, {2, "ADDRESSV", 1, false}, {3, "ADDRESSW", 1, false},
    {4, "BORDERCOLOR", 0, false}, {5, "MAGFILTER", 1, false}, {6, "MINFILTER", 1, false},
    {7, "MIPFILTER", 0, false}, {8, "MIPMAPLODBIAS", 0, false}, {9, "MAXMIPLEVEL", 0, false},
    {10, "MAXANISOTROPY", 1, false}, {11, "SRGBTEXTURE", 0, false}, {12, "ELEMENTINDEX", 0, false},
    {13, "DMAPOFFSET", 0, false},
};

// Stage 0 differs for COLOROP and ALPHAOP, and TEXCOORDINDEX is the stage number: see below.
constexpr StateRow kStageStates[] = {
    {1, "COLOROP", 1, false}, {2, "COLORARG1", 2, false}, {3, "COLORARG2", 1, false},
    {4, "ALPHAOP", 1, false}, {5, "ALPHAARG1", 2, false}, {6, "ALPHAARG2", 1, false},
    {7, "BUMPENVMAT00", 0, true}, {8, "BUMPENVMAT01", 0, true}, {9, "BUMPENVMAT10", 0, true},
    {10, "BUMPENVMAT11", 0, true}, {11, "TEXCOORDINDEX", 0, false}, {22, "BUMPENVLSCALE", 0, true},
    {23, "BUMPENVLOFFSET", 0, true}, {24, "TEXTURETRANSFORMFLAGS", 0, false}, {26, "COLORARG0", 1, false},
    {27, "ALPHAARG0", 1, false}, {28, "RESULTARG", 1, false}, {32, "CONSTANT", 0, false},
};

// Taking the array by reference lets the compiler deduce N, so one search serves tables of
// different lengths and no count can go stale. The returned pointer refers to a constant table and
// stays valid for the whole run; it is null when no row matches.
template <std::size_t N>
const StateRow* findRow(const StateRow (&rows)[N], std::uint32_t value)
{
    auto it = std::find_if(std::begin(rows), std::end(rows), [value](const StateRow& r) { return r.value == value; });
    return it == std::end(rows) ? nullptr : &*it;
}

// Writes value only on success. On an unknown state the caller's variable keeps what it held, so
// the result must be tested before value is used.
template <std::size_t N>
bool initialOf(const StateRow (&rows)[N], std::uint32_t state, std::uint32_t& value)
{
    const StateRow* row = findRow(rows, state);
    if (!row)
        return false;
    value = row->initial;
    return true;
}

} // namespace

// Works from the table alone and knows no device, so ZEnable yields the table's 1 whether or not a
// depth buffer exists. For float states the caller receives bits: PointSizeMax gives 0x42800000,
// not 64.
bool renderStateDefault(RenderState state, std::uint32_t& value)
{
    return initialOf(kRenderStates, static_cast<std::uint32_t>(state), value);
}

// Takes no sampler index because the table holds one set of defaults for all samplers.
bool samplerStateDefault(SamplerState state, std::uint32_t& value)
{
    return initialOf(kSamplerStates, static_cast<std::uint32_t>(state), value);
}

// Starts from the shared table and then replaces the values that depend on the stage. ColorOp
// gives Modulate (4) for stage 0 and Disable (1) for stage 1, so by default only the first stage
// is active. The stage number is not range-checked.
bool textureStageStateDefault(std::uint32_t stage, TextureStageState state, std::uint32_t& value)
{
    // This has to come first: it turns away unknown states, and it writes the general value that
    // the branches below may overwrite.
    if (!initialOf(kStageStates, static_cast<std::uint32_t>(state), value))
        return false;
    // Each stage reads the coordinate set with its own number, so stage 3 gets 3 where the table
    // has 0.
    if (state == TextureStageState::TexCoordIndex)
        value = stage;
    else if (stage == 0 && state == TextureStageState::ColorOp)
        value = static_cast<std::uint32_t>(TextureOp::Modulate);
    else if (stage == 0 && state == TextureStageState::AlphaOp)
        value = static_cast<std::uint32_t>(TextureOp::SelectArg1);
    return true;
}

// The name is a string literal, so the caller must not free it and may keep the pointer. Unlike
// formatName, this gives null and not "?" when nothing matches, so check it before printing.
const char* renderStateName(RenderState state)
{
    const StateRow* row = findRow(kRenderStates, static_cast<std::uint32_t>(state));
    return row ? row->name : nullptr;
}

// False means either an integer state or an unknown one; renderStateName tells the two apart by
// returning null for the latter.
bool isFloatRenderState(RenderState state)
{
    const StateRow* row = findRow(kRenderStates, static_cast<std::uint32_t>(state));
    return row && row->isFloat;
}

const char* samplerStateName(SamplerState state)
{
    const StateRow* row = findRow(kSamplerStates, static_cast<std::uint32_t>(state));
    return row ? row->name : nullptr;
}

// Names do not depend on the stage, so none is asked for.
const char* textureStageStateName(TextureStageState state)
{
    const StateRow* row = findRow(kStageStates, static_cast<std::uint32_t>(state));
    return row ? row->name : nullptr;
}

// True for the bump matrix entries and the luminance scale and offset; the other stage states are
// integers, and unknown ones also give false.
bool isFloatTextureStageState(TextureStageState state)
{
    const StateRow* row = findRow(kStageStates, static_cast<std::uint32_t>(state));
    return row && row->isFloat;
}

} // namespace qm::gfx
