// qm-shaderpack: builds the shader package (a resource container of compiled shaders keyed by
// profile and name) from the shader assembly templates, or lists a package.
#include "ShaderPackageBuilder.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "render/ResourceContainerWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns the exit code for a wrong command line, so main can return the call itself; other
// failures give 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: qm-shaderpack [--stored] [--empty] [--without <key or name>]... <templates> <package>\n"
                 "       qm-shaderpack [--stored] [--without <key or name>]... --from <built package> <package>\n"
                 "       qm-shaderpack --list <package>\n"
                 "  --stored   write the contents bare instead of one zlib block\n"
                 "  --empty    write a package without entries\n"
                 "  --without  leave out an entry (\"ps_2_0PS_OPS_A1\" or \"ps-particle20\")\n"
                 "  --from     take the entries of a built package instead of assembling the templates\n");
    return 2;
}

// Only a failed open gives false; an empty file succeeds with an empty string.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Reads a built package into the container; false (said) when it cannot.
bool readPackage(const std::string& path, qm::ResourceContainer& package)
{
    std::string bytes;
    if (!readFile(path, bytes)) {
        std::fprintf(stderr, "qm-shaderpack: cannot read %s\n", path.c_str());
        return false;
    }
    qm::MemoryStream file(bytes.data(), int32_t(bytes.size()));
    qm::MemoryStream contents;
    // The file is unpacked into contents first; a result below 1 means there is nothing to load.
    if (contents.readPacked(file, true, -1) < 1) {
        std::fprintf(stderr, "qm-shaderpack: %s is empty\n", path.c_str());
        return false;
    }
    // Back to the start, so that loading begins with the first unpacked byte wherever unpacking
    // left the position.
    contents.setPosition(0);
    if (!package.loadFromMemory(contents)) {
        std::fprintf(stderr, "qm-shaderpack: %s is malformed\n", path.c_str());
        return false;
    }
    return true;
}

int list(const std::string& path)
{
    qm::AppPaths paths;
    qm::ResourceContainer package(paths, "package", 0);
    if (!readPackage(path, package))
        return 1;
    // The name is printed with an explicit length, which printf takes as an int, so it needs no
    // terminating zero.
    for (const auto& entry : package.entries())
        std::printf("%.*s %zu\n", int(entry.name.size()), entry.name.data(), entry.data.size());
    std::printf("%zu entries\n", package.entries().size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Listing is recognised only as the first of exactly two arguments. Anywhere else "--list"
    // falls through to the unknown options below and prints the usage.
    if (args.size() == 2 && args[0] == "--list")
        return list(args[1]);
    bool compress = true;
    bool empty = false;
    std::vector<std::string> positional;
    std::vector<std::string> without;
    std::string from;
    // An option that takes a value matches only if another argument follows. A trailing
    // "--without" or "--from" therefore reaches the "--" test and prints the usage. The value
    // itself is taken as it is, even if it starts with "--". Names for --without add up, while the
    // last --from wins.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--stored")
            compress = false;
        else if (args[i] == "--empty")
            empty = true;
        else if (args[i] == "--without" && i + 1 < args.size())
            without.push_back(args[++i]);
        else if (args[i] == "--from" && i + 1 < args.size())
            from = args[++i];
        else if (args[i].starts_with("--"))
            return usage();
        else
            positional.push_back(args[i]);
    }
    // Two paths are expected, templates and package, but only the package with --from. --empty
    // still takes both paths, though the templates are not read, and cannot be combined with
    // --from.
    if (positional.size() != (from.empty() ? 2u : 1u) || (empty && !from.empty()))
        return usage();
    const std::string& target = positional.back();

    std::vector<qm::ResourceContainer::Entry> entries;
    if (!from.empty()) {
        // The template folder can stay empty, because this branch only filters and copies entries
        // and never asks for a template.
        qm::ShaderPackageBuilder builder({});
        for (const std::string& name : without)
            builder.leaveOut(name);
        qm::AppPaths paths;
        qm::ResourceContainer package(paths, "package", 0);
        if (!readPackage(from, package))
            return 1;
        builder.copy(package, entries);
    } else if (!empty) {
        qm::ShaderPackageBuilder builder(positional[0]);
        for (const std::string& name : without)
            builder.leaveOut(name);
        std::string error;
        // Names were registered above because build applies them while it adds entries. One
        // failing shader ends the run, so a partial package is not written.
        if (!builder.build(entries, error)) {
            std::fprintf(stderr, "qm-shaderpack: %s\n", error.c_str());
            return 1;
        }
    }
    // The container is written to contents in full, then packed into the second stream. With
    // --empty, entries has no elements and the same path writes a package without any. entries is
    // moved from here and must not be used afterwards.
    qm::MemoryStream contents;
    qm::MemoryStream packed;
    if (!qm::ResourceContainerWriter::write(std::move(entries), contents) ||
        contents.writePacked(packed, compress, 9) < 0) {
        std::fprintf(stderr, "qm-shaderpack: cannot write the package\n");
        return 1;
    }
    // Opening truncates the target, so it waits until everything is packed: an earlier failure
    // leaves the old package in place. With --from, the source has been read and closed by now, so
    // both paths may name the same file.
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), packed.size());
    if (!out) {
        std::fprintf(stderr, "qm-shaderpack: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
