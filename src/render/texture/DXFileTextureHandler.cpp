/*
 * Makes a texture from a loose file that is read whole into memory. prepare reads the file only to
 * check its alpha, and allocate reads it again to create the texture, so the bytes are not kept in
 * between.
 */
#include "render/texture/DXFileTextureHandler.h"

#include "core/file/FilePath.h"
#include "core/stream/WinFileStream.h"
#include "render/texture/TextureHandle.h"

#include <cstring>

namespace qm {

namespace {

std::string shortName(const std::string& path)
{
    FilePath leaf(path);
    if (leaf.empty())
        return {};
    leaf.removeExtension();
    // 127 characters plus the terminator fill the 128-byte name buffer; "art/wall.dds" gives
    // "wall".
    return leaf.last().substr(0, 127);
}

} // namespace

// A null path becomes an empty one, and longer paths are cut to 1023 characters.
DXFileTextureHandler::DXFileTextureHandler(const char* path)
    : path_(std::string(path ? path : "").substr(0, kPathSize - 1))
{
    setName(shortName(path_).c_str());
}

bool DXFileTextureHandler::readFile(std::string& bytes) const
{
    auto file = WinFileStream::openForReading(path_);
    if (!file || file->size() <= 0)
        return false;
    bytes.resize(size_t(file->size()));
    // A short read counts as failure.
    return file->read(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

void DXFileTextureHandler::prepare()
{
    std::string bytes;
    if (readFile(bytes))
        checkAlpha(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

bool DXFileTextureHandler::allocate()
{
    if (texture())
        return true;
    unload();
    std::string bytes;
    if (!readFile(bytes))
        return false;
    const uint32_t flags = (allocationFlags_ & TextureHandle::kNoMipFilter) ? kCreateNoMip : 0;
    return createFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), flags);
}

} // namespace qm
