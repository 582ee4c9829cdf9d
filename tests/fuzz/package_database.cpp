// The resource database: the bytes as the one package file a fixed rules file names,
// the database built over it and every file it lists loaded and mapped.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "resources/FileMapping.h"
#include "resources/FilePackageDBData.h"

#include <cstdint>
#include <string>

// The input becomes data000 beside a rules file that stays the same for the whole run. A database
// is then built over that folder, and its catalogue drives the rest: each group is counted, its
// files are turned into ids by index, and each id is loaded, mapped and resolved to a path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    const auto& folder = qm::fuzz::folder();
    // The static initialiser runs on the first input only; later inputs find data.txt already in
    // place.
    static const bool ready = [&] {
        const std::string rules = "[data#]\n.bin >> bin\n.lua >> scripts\\*.lua\n";
        qm::fuzz::writeFile("data.txt", {reinterpret_cast<const std::uint8_t*>(rules.data()), rules.size()});
        return true;
    }();
    (void)ready;
    qm::fuzz::writeFile("data000", {data, size});
    qm::AppPaths paths;
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    qm::FilePackageDBData db(paths);
    db.setResourceLog(false);
    if (!db.build())
        return 0;
    // Shared by all groups, so the cap of 64 holds per input: groups of 50 and 30 files give 50
    // and then 14 loads.
    int loaded = 0;
    for (const qm::PackageGroup& group : db.catalogue().groups()) {
        const std::uint32_t count = db.countFiles(group.extension, group.mask);
        for (std::uint32_t n = 0; n < count && loaded < 64; ++n, ++loaded) {
            const std::uint32_t id = db.nthFile(group.extension, std::int32_t(n), group.mask);
            qm::MemoryStream stream;
            db.loadById(id, stream);
            std::uint32_t mappedSize = 0;
            if (db.mapFile(id, &mappedSize))
                db.unmapFile(id);
            std::string where;
            db.packagePath(id, where);
        }
    }
    return 0;
}
