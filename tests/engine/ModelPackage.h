#pragma once

#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <string>

namespace qm::test {

// The data file qm-mkdata writes beside a model's header.
inline std::string modelDataPath(const std::string& header)
{
    return header.substr(0, header.size() - 3) + "mkz";
}

// A model qm-mkdata makes of the text in the run's folder, added as name.mh4 and its data as
// name.mkz; the header's path, empty when either was not added.
inline std::string addModel(ProgramRun& run, PackageWriter& writer, const std::string& name, const std::string& text)
{
    const std::string header = run.makeData("model", "mh4", name, text);
    const bool added = writer.add({".mh4", "", name, fileBytes(header)}) &&
                       writer.add({".mkz", "", name, fileBytes(modelDataPath(header))});
    return added ? header : std::string();
}

// qm-mkdata's text of the program tests' chest: an element "body", a textured quad of two
// triangles, then what a test adds (bones, elements, zones).
inline std::string chestModel(const std::string& more = {})
{
    return "source 0 0 0\n"
           "element body\n vertex 0 0 0 0 0\n vertex 1 0 0 1 0\n vertex 0 1 0 0 1\n"
           " vertex 1 1 0 1 1\n triangle 0 1 2\n triangle 2 1 3\n" +
           more;
}

} // namespace qm::test
