/*
 * Defines the numeric vocabulary for graphics resources: formats, pools, resource kinds, usage and
 * lock bits, with lookups for layout and names. The enums have fixed 32-bit underlying types, so a
 * value can be cast to and from a stored word unchanged. The flag groups are plain integer
 * constants, so they can be combined with a bitwise or without casts.
 */
#pragma once

#include <cstdint>

namespace qm::gfx {

// Packs the first character into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. The casts
// through unsigned char stop a negative char from sign-extending over the other bytes.
constexpr std::uint32_t makeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// Surface and buffer formats; the values are stored in settings and data, so they are fixed.
enum class Format : std::uint32_t {
    // Unknown is 0, so a zeroed record holds no real format. The numbering has gaps, which rules
    // out using a format as an array index.
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    R3G3B2 = 27,
    A8 = 28,
    A8R3G3B2 = 29,
    X4R4G4B4 = 30,
    A2B10G10R10 = 31,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    G16R16 = 34,
    A2R10G10B10 = 35,
    A16B16G16R16 = 36,
    A8P8 = 40,
    P8 = 41,
    L8 = 50,
    A8L8 = 51,
    A4L4 = 52,
    V8U8 = 60,
    L6V5U5 = 61,
    X8L8V8U8 = 62,
    Q8W8V8U8 = 63,
    V16U16 = 64,
    A2W10V10U10 = 67,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    L16 = 81,
    D32FLockable = 82,
    D24FS8 = 83,
    VertexData = 100,
    Index16 = 101,
    Index32 = 102,
    Q16W16V16U16 = 110,
    R16F = 111,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
    G32R32F = 115,
    A32B32G32R32F = 116,
    // From here on the values are packed character codes, far above the small numbers before them.
    UYVY = makeFourCC('U', 'Y', 'V', 'Y'),
    YUY2 = makeFourCC('Y', 'U', 'Y', '2'),
    DXT1 = makeFourCC('D', 'X', 'T', '1'),
    DXT2 = makeFourCC('D', 'X', 'T', '2'),
    DXT3 = makeFourCC('D', 'X', 'T', '3'),
    DXT4 = makeFourCC('D', 'X', 'T', '4'),
    DXT5 = makeFourCC('D', 'X', 'T', '5'),
};

enum class Pool : std::uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

// Numbering starts at 1, so 0 names no device type.
enum class DeviceType : std::uint32_t { Hal = 1, Ref = 2, Sw = 3, NullRef = 4 };

enum class ResourceType : std::uint32_t {
    Surface = 1,
    Volume = 2,
    Texture = 3,
    VolumeTexture = 4,
    CubeTexture = 5,
    VertexBuffer = 6,
    IndexBuffer = 7,
};

// From Samples2 on, the value equals the sample count; NonMaskable is 1 but is not a count.
enum class MultisampleType : std::uint32_t { None = 0, NonMaskable = 1, Samples2 = 2, Samples4 = 4, Samples8 = 8, Samples16 = 16 };

enum class CubeFace : std::uint32_t { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 };

namespace usage {
// Each usage flag is a separate bit.
constexpr std::uint32_t RenderTarget = 0x1;
constexpr std::uint32_t DepthStencil = 0x2;
constexpr std::uint32_t WriteOnly = 0x8;
constexpr std::uint32_t SoftwareProcessing = 0x10;
constexpr std::uint32_t DoNotClip = 0x20;
constexpr std::uint32_t Points = 0x40;
constexpr std::uint32_t RtPatches = 0x80;
constexpr std::uint32_t NPatches = 0x100;
constexpr std::uint32_t Dynamic = 0x200;
constexpr std::uint32_t AutoGenMipMap = 0x400;
} // namespace usage

namespace lock {
// Lock flags overlap the usage numbers (0x10 is in both groups), so the two kinds must not share
// one word.
constexpr std::uint32_t ReadOnly = 0x10;
constexpr std::uint32_t NoSysLock = 0x800;
constexpr std::uint32_t NoOverwrite = 0x1000;
constexpr std::uint32_t Discard = 0x2000;
constexpr std::uint32_t DoNotWait = 0x4000;
constexpr std::uint32_t NoDirtyUpdate = 0x8000;
} // namespace lock

// Memory layout of one format: block edge 1 for plain pixels, 4 for DXT blocks.
struct FormatLayout {
    // Bytes per block, not per pixel; the two are equal only when blockEdge is 1.
    std::uint32_t blockBytes = 0;
    std::uint32_t blockEdge = 1;
};

// Layout of a format; blockBytes 0 for formats that hold no pixel memory here.
FormatLayout formatLayout(Format format);
bool isDepthFormat(Format format);
// Gives "?" for a format without an entry, never null.
const char* formatName(Format format);
const char* poolName(Pool pool);
const char* deviceTypeName(DeviceType type);

} // namespace qm::gfx
