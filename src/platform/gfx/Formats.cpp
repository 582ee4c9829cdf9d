/*
 * Answers questions about surface formats, memory pools and device types from constant data. Block
 * layouts and format names share one table that is searched by value, because format numbers have
 * gaps and some are four-character codes. Pool and device type names come from small arrays
 * indexed by the enum value. A value with no entry gets a fallback, not an error, and no call
 * changes any state.
 */
#include "platform/gfx/Formats.h"

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

// blockBytes is the size of a whole blockEdge by blockEdge block: DXT1's 8 and 4 mean 8 bytes for
// 16 pixels, half a byte each.
struct FormatRow {
    Format format;
    const char* name;
    std::uint32_t blockBytes;
    std::uint32_t blockEdge;
};

// Rows with 0 bytes have a name but no pixel layout. A format added to the enum needs a row here,
// or both lookups treat it as unknown.
constexpr FormatRow kFormats[] = {
    {Format::Unknown, "UNKNOWN", 0, 1}, {Format::R8G8B8, "R8G8B8", 3, 1},
    {Format::A8R8G8B8, "A8R8G8B8", 4, 1}, {Format::X8R8G8B8, "X8R8G8B8", 4, 1},
    {Format::R5G6B5, "R5G6B5", 2, 1}, {Format::X1R5G5B5, "X1R5G5B5", 2, 1},
    {Format::A1R5G5B5, "A1R5G5B5", 2, 1}, {Format::A4R4G4B4, "A4R4G4B4", 2, 1},
    {Format::R3G3B2, "R3G3B2", 1, 1}, {Format::A8, "A8", 1, 1}, {Format::A8R3G3B2, "A8R3G3B2", 2, 1},
    {Format::X4R4G4B4, "X4R4G4B4", 2, 1}, {Format::A2B10G10R10, "A2B10G10R10", 4, 1},
    {Format::A8B8G8R8, "A8B8G8R8", 4, 1}, {Format::X8B8G8R8, "X8B8G8R8", 4, 1},
    {Format::G16R16, "G16R16", 4, 1}, {Format::A2R10G10B10, "A2R10G10B10", 4, 1},
    {Format::A16B16G16R16, "A16B16G16R16", 8, 1}, {Format::A8P8, "A8P8", 2, 1}, {Format::P8, "P8", 1, 1},
    {Format::L8, "L8", 1, 1}, {Format::A8L8, "A8L8", 2, 1}, {Format::A4L4, "A4L4", 1, 1},
    {Format::V8U8, "V8U8", 2, 1}, {Format::L6V5U5, "L6V5U5", 2, 1}, {Format::X8L8V8U8, "X8L8V8U8", 4, 1},
    {Format::Q8W8V8U8, "Q8W8V8U8", 4, 1}, {Format::V16U16, "V16U16", 4, 1},
    {Format::A2W10V10U10, "A2W10V10U10", 4, 1}, {Format::D16Lockable, "D16_LOCKABLE", 2, 1},
    {Format::D32, "D32", 4, 1}, {Format::D15S1, "D15S1", 2, 1}, {Format::D24S8, "D24S8", 4, 1},
    {Format::D24X8, "D24X8", 4, 1}, {Format::D24X4S4, "D24X4S4", 4, 1}, {Format::D16, "D16", 2, 1},
    {Format::L16, "L16", 2, 1}, {Format::D32FLockable, "D32F_LOCKABLE", 4, 1}, {Format::D24FS8, "D24FS8", 4, 1},
    {Format::VertexData, "VERTEXDATA", 0, 1}, {Format::Index16, "INDEX16", 0, 1},
    {Format::Index32, "INDEX32", 0, 1}, {Format::Q16W16V16U16, "Q16W16V16U16", 8, 1},
    {Format::R16F, "R16F", 2, 1}, {Format::G16R16F, "G16R16F", 4, 1},
    {Format::A16B16G16R16F, "A16B16G16R16F", 8, 1}, {Format::R32F, "R32F", 4, 1},
    {Format::G32R32F, "G32R32F", 8, 1}, {Format::A32B32G32R32F, "A32B32G32R32F", 16, 1},
    {Format::UYVY, "UYVY", 2, 1}, {Format::YUY2, "YUY2", 2, 1}, {Format::DXT1, "DXT1", 8, 4},
    {Format::DXT2, "DXT2", 16, 4}, {Format::DXT3, "DXT3", 16, 4}, {Format::DXT4, "DXT4", 16, 4},
    {Format::DXT5, "DXT5", 16, 4},
};

const FormatRow* findFormat(Format format)
{
    // The search is linear, so rows may stand in any order; with duplicates the first would win.
    auto it = std::find_if(std::begin(kFormats), std::end(kFormats),
                           [format](const FormatRow& r) { return r.format == format; });
    return it == std::end(kFormats) ? nullptr : &*it;
}

} // namespace

FormatLayout formatLayout(Format format)
{
    const FormatRow* row = findFormat(format);
    // An unlisted format gets 0 bytes and edge 1, so dividing a size by blockEdge still works.
    return row ? FormatLayout{row->blockBytes, row->blockEdge} : FormatLayout{};
}

// This list is separate from the table, so a new depth format has to be added in both places.
bool isDepthFormat(Format format)
{
    switch (format) {
    case Format::D16Lockable: case Format::D32: case Format::D15S1: case Format::D24S8:
    case Format::D24X8: case Format::D24X4S4: case Format::D16: case Format::D32FLockable:
    case Format::D24FS8:
        return true;
    default:
        return false;
    }
}

const char* formatName(Format format)
{
    const FormatRow* row = findFormat(format);
    return row ? row->name : "?";
}

const char* poolName(Pool pool)
{
    static const char* const names[] = {"DEFAULT", "MANAGED", "SYSTEMMEM", "SCRATCH"};
    // The value is unsigned, so one upper bound check covers everything: 2 gives "SYSTEMMEM", 4
    // gives "?".
    auto i = static_cast<std::uint32_t>(pool);
    return i < std::size(names) ? names[i] : "?";
}

const char* deviceTypeName(DeviceType type)
{
    // DeviceType starts at 1; the placeholder in slot 0 keeps each index equal to its enum value.
    static const char* const names[] = {"?", "HAL", "REF", "SW", "NULLREF"};
    auto i = static_cast<std::uint32_t>(type);
    return i < std::size(names) ? names[i] : "?";
}

} // namespace qm::gfx
