/*
 * Numbers the device's render, sampler and texture stage states and the values they take, and
 * declares lookups for their defaults and names. A state is set as a pair of state number and
 * 32-bit word; the value enums, argument constants and transform flags give meaning to that word.
 * The numbers must agree with the tables behind the lookups, which are matched by value and not by
 * enumerator name. Scoped enums let a state and its value type share a name, as BlendOp does.
 */
#pragma once

#include <cstdint>

namespace qm::gfx {

// The numbering has gaps, so an array indexed by state needs room up to 209 and will have unused
// slots.
enum class RenderState : std::uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    // A float state: its 32-bit word carries the bits of a float, so convert by copying bits, not
    // by a numeric cast.
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    // Only the ends of this run are named. The states between are reached by adding to Wrap0:
    // index 3 is 128 + 3 = 131.
    Wrap0 = 128,
    Wrap7 = 135,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PatchEdgeStyle = 163,
    DebugMonitorToken = 165,
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    // Starts as 15, the low four bits set, so all four colour channels are written.
    ColorWriteEnable = 168,
    TweenFactor = 170,
    BlendOp = 171,
    PositionDegree = 172,
    NormalDegree = 173,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    AntialiasedLineEnable = 176,
    MinTessellationLevel = 178,
    MaxTessellationLevel = 179,
    AdaptiveTessX = 180,
    AdaptiveTessY = 181,
    AdaptiveTessZ = 182,
    AdaptiveTessW = 183,
    EnableAdaptiveTessellation = 184,
    TwoSidedStencilMode = 185,
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    // The masks for further targets do not follow ColorWriteEnable (168), so target n from 1 to 3
    // is 190 + n - 1.
    ColorWriteEnable1 = 190,
    ColorWriteEnable2 = 191,
    ColorWriteEnable3 = 192,
    BlendFactor = 193,
    SrgbWriteEnable = 194,
    DepthBias = 195,
    // The second run does not continue from Wrap7, because 136 is Clipping. For index n from 8 to
    // 15 use 198 + n - 8, so index 10 is 200.
    Wrap8 = 198,
    Wrap15 = 205,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};

// These numbers overlap those of the other state enums; keep the type as long as possible and cast
// only at the edge.
enum class SamplerState : std::uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
    SrgbTexture = 11,
    ElementIndex = 12,
    DMapOffset = 13,
};

enum class TextureStageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    // The default is the stage's own number, not one fixed value.
    TexCoordIndex = 11,
    BumpEnvLScale = 22,
    BumpEnvLOffset = 23,
    TextureTransformFlags = 24,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
    Constant = 32,
};

// The device starts with One for the source and Zero for the destination, so a blend would simply
// replace the old pixel.
enum class Blend : std::uint32_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
    InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BothSrcAlpha = 12,
    BothInvSrcAlpha = 13, BlendFactor = 14, InvBlendFactor = 15,
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
// Value minus one is a three-bit set: 1 for less, 2 for equal, 4 for greater. LessEqual is 1 + 2 +
// 1 = 4, and Always is 7 + 1 = 8.
enum class Cmp : std::uint32_t { Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8 };
// The device's initial CULLMODE is 3, Ccw, so culling is on unless it is turned off.
enum class Cull : std::uint32_t { None = 1, Cw = 2, Ccw = 3 };
enum class FillMode : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2 };
enum class FogMode : std::uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };
enum class StencilOp : std::uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };
enum class MaterialColorSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
// Values 4 and 5 are skipped, so do not loop over the range.
enum class TextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3, PyramidalQuad = 6, GaussianQuad = 7 };
enum class TextureAddress : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

// Disable is the default for stages after the first, for colour and alpha alike.
enum class TextureOp : std::uint32_t {
    Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Modulate2x = 5, Modulate4x = 6, Add = 7,
    AddSigned = 8, AddSigned2x = 9, Subtract = 10, AddSmooth = 11, BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13, BlendFactorAlpha = 14, BlendTextureAlphaPm = 15, BlendCurrentAlpha = 16,
    PreModulate = 17, ModulateAlphaAddColor = 18, ModulateColorAddAlpha = 19, ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21, BumpEnvMap = 22, BumpEnvMapLuminance = 23, DotProduct3 = 24,
    MultiplyAdd = 25, Lerp = 26,
};

namespace texarg {
// The values 0 to 6 pick one source and exclude each other.
constexpr std::uint32_t Diffuse = 0;
constexpr std::uint32_t Current = 1;
constexpr std::uint32_t Texture = 2;
constexpr std::uint32_t TFactor = 3;
constexpr std::uint32_t Specular = 4;
constexpr std::uint32_t Temp = 5;
constexpr std::uint32_t Constant = 6;
// These two are modifier bits above the source numbers, added with a bitwise or: Texture |
// Complement is 0x12.
constexpr std::uint32_t Complement = 0x10;
constexpr std::uint32_t AlphaReplicate = 0x20;
} // namespace texarg

namespace ttf {
// The counts are plain numbers, not bits, so use one at a time.
constexpr std::uint32_t Disable = 0;
constexpr std::uint32_t Count1 = 1;
constexpr std::uint32_t Count2 = 2;
constexpr std::uint32_t Count3 = 3;
constexpr std::uint32_t Count4 = 4;
// A separate bit to combine with a count: Count3 | Projected is 259.
constexpr std::uint32_t Projected = 256;
} // namespace ttf

// The device's initial value of each state; unknown states answer false.
bool renderStateDefault(RenderState state, std::uint32_t& value);
// When the answer is false, value is left as it was.
bool samplerStateDefault(SamplerState state, std::uint32_t& value);
// Needs the stage because ColorOp, AlphaOp and TexCoordIndex start differently depending on it.
bool textureStageStateDefault(std::uint32_t stage, TextureStageState state, std::uint32_t& value);

// Names for transcripts; nullptr for unknown states. Float states are printed as floats.
const char* renderStateName(RenderState state);
// Also false for unknown states, so it does not prove that a state exists.
bool isFloatRenderState(RenderState state);
const char* samplerStateName(SamplerState state);
const char* textureStageStateName(TextureStageState state);
bool isFloatTextureStageState(TextureStageState state);

} // namespace qm::gfx
