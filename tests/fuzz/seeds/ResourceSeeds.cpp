// Seeds of the package readers: packages made by PackageWriter, and rules files.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"

#include <string>
#include <vector>

namespace qm::fuzz {
namespace {

// Builds packages in memory with PackageWriter and stores the same bytes for both the directory
// and the database harness, so the two readers start from identical input. The rules files are
// plain text and need no writer. This helper turns literals into entry data without a terminating
// zero.
std::vector<uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

void packages(Seeds& seeds)
{
    PackageWriter writer(0, 0);
    // The entries vary the extension, the second field, the last flag and the size, down to an
    // entry with no data.
    writer.add({".bin", "", "hello", bytes("hello hello hello hello"), 5, true});
    writer.add({".bin", "", "raw", bytes("stored bare"), 6, false});
    writer.add({".bin", "var", "masked", bytes("in a masked group"), 7, true});
    writer.add({".lua", "", "main", bytes("function game_start() end\n"), 8, true});
    writer.add({".lua", "", "empty", {}, 9, false});
    MemoryStream out;
    if (!writer.write(out))
        seeds.fail("package");
    seeds.put("package_directory", "writer.pak", bytesOf(out));
    seeds.put("package_database", "writer.pak", bytesOf(out));

    PackageWriter single(0, 0);
    single.add({".bin", "", "one", bytes("1"), 1, true});
    MemoryStream small;
    single.write(small);
    seeds.put("package_directory", "single.pak", bytesOf(small));
    seeds.put("package_database", "single.pak", bytesOf(small));
}

void rules(Seeds& seeds)
{
    // A doubled backslash is one in the stored file, so the second rule reads scripts\*.lua.
    seeds.put("package_rules", "data.txt", "[data#]\n.bin >> bin\n.lua >> scripts\\*.lua\n");
    seeds.put("package_rules", "languages.txt",
              "[data\\lang$#.pak]\n-debug.txt >> text\\*.txt\n~tilde.ptxt4 >> [text\\*.vars]\n"
              "[data000]\nscripts+2.lua >> scripts\\+*.lua\n");
}

} // namespace

void writeResourceSeeds(Seeds& seeds)
{
    packages(seeds);
    rules(seeds);
}

} // namespace qm::fuzz
