#include "render/texture/PackagedImage.h"

#include "resources/FileMapping.h"
#include "resources/FilePackageData.h"

namespace qm {

namespace {

// A compressed block: method 1, then a stored size that accounts for every byte after the
// 9-byte header. No image file that the loaders take starts with byte 1.
bool isCompressedBlock(const uint8_t* data, uint32_t size)
{
    if (size <= uint32_t(MemoryStream::kHeaderSize) || data[0] != 1)
        return false;
    const uint32_t stored = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                            uint32_t(data[4]) << 24;
    return uint64_t(stored) + MemoryStream::kHeaderSize == size;
}

} // namespace

uint32_t PackagedImage::find(FilePackageData* database, std::string_view extension, std::string_view name)
{
    return database ? database->findFile(extension, name, "") : 0;
}

bool PackagedImage::open(FilePackageData& database, uint32_t id)
{
    close();
    uint32_t size = 0;
    const FileMapping* mapping = database.mapFile(id, &size);
    if (!mapping || !mapping->data())
        return false;
    database_ = &database;
    id_ = id;
    data_ = mapping->data();
    size_ = size;
    if (isCompressedBlock(data_, size_)) {
        // Textures are meant to be stored raw; a compressed one is unpacked before loading.
        MemoryStream packed(data_, int32_t(size_));
        const bool unpacked = unpacked_.readPacked(packed, true, -1) >= 0;
        database_->unmapFile(id_);
        database_ = nullptr;
        if (!unpacked)
            return close(), false;
        data_ = unpacked_.data();
        size_ = uint32_t(unpacked_.size());
    }
    return true;
}

void PackagedImage::close()
{
    if (database_)
        database_->unmapFile(id_);
    database_ = nullptr;
    id_ = 0;
    data_ = nullptr;
    size_ = 0;
    unpacked_.release();
}

} // namespace qm
