#include "resources/FileMapping.h"

#include "core/log/Log.h"

#include <cerrno>
#include <string>

namespace qm {

bool FileMapping::open(bool writable, std::string_view path)
{
    if (file_.open(path, writable))
        return true;
    const std::string text(path);
    // Only the open itself has a handle to report; an empty file is the case where the
    // mapping object, not the file, fails.
    if (file_.lastError() == EINVAL)
        return Log::error("Cannot create map for [%s], (handle=0x%08X)", text.c_str(), 0u);
    return Log::error("Cannot open map file [%s]%s", text.c_str(), writable ? " (write mode)" : "");
}

bool FileMapping::mapView(uint32_t offset, uint32_t size)
{
    if (!file_.isOpen())
        return Log::systemError("Can't create new map: open mapping file first");
    if (file_.mapView(offset, size))
        return true;
    return Log::error("Cannot open file map at 0x%08X, ERROR=%i", unsigned(file_.handle()), file_.lastError());
}

} // namespace qm
