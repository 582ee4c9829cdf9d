// The rules file: the bytes as data.txt, the database built from it over a folder that
// holds one small package, data000.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageRules.h"
#include "resources/PackageWriter.h"

#include <cstdint>
#include <string>

// Here the package is fixed and the rules vary: data000 is written once, data.txt anew for each
// input. The rules are first read into a separate object to work out package paths, then the
// database does its own build and one file is looked up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    const auto& folder = qm::fuzz::folder();
    static const bool ready = [&] {
        qm::PackageWriter writer(0, 0);
        writer.add({".bin", "", "hello", {'h', 'e', 'l', 'l', 'o'}, 1, true});
        writer.add({".lua", "", "main", {'-', '-'}, 2, false});
        return writer.save(folder.engine("data000"));
    }();
    (void)ready;
    qm::fuzz::writeFile("data.txt", {data, size});
    qm::AppPaths paths;
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    qm::FilePackageDBData db(paths);
    db.setResourceLog(false);
    qm::PackageRules rules;
    // At most eight definitions get their paths set, which bounds the work when the input defines
    // many.
    if (db.readRules(rules))
        for (std::size_t k = 0; k < rules.definitions().size() && k < 8; ++k)
            rules.setPackagePaths(paths, k);
    if (db.build()) {
        qm::MemoryStream stream;
        // Names the .bin entry stored in data000 above; whether it is found depends on the input's
        // rules.
        db.findAndLoad(".bin", "hello", "", stream);
    }
    return 0;
}
