// Packaged light sets: the bytes as the ".ls" file of a package, requested from the light-set
// library; a set that loads is kept and found again without another read.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "scene/LightSetLibrary.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    const auto& folder = qm::fuzz::folder();
    static const bool ready = [&] {
        const std::string rules = "[scene#.pak]\n";
        qm::fuzz::writeFile("data.txt", {reinterpret_cast<const std::uint8_t*>(rules.data()), rules.size()});
        return true;
    }();
    (void)ready;
    qm::PackageWriter writer(0, 0);
    if (!writer.add({".ls", "", "fuzz", std::vector<std::uint8_t>(data, data + size), 0, false}) ||
        !writer.save(folder.engine("scene000.pak")))
        qm::fuzz::fail("light_set", "the package cannot be written");
    qm::AppPaths paths;
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    qm::FilePackageDBData db(paths);
    db.setResourceLog(false);
    if (!db.build())
        qm::fuzz::fail("light_set", "the package does not build");
    qm::LightSetLibrary library(db, [] { return 2; });
    qm::LightSet* set = library.request("fuzz", true);
    if (set && (set->name != "fuzz" || library.request("fuzz", true) != set || library.count() != 1))
        qm::fuzz::fail("light_set", "a loaded set is not kept under its name");
    return 0;
}
