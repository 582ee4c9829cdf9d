// The variable compiler: turns the readable text form of a variable tree into
// the engine's files.
//   qm-varc INPUT OUTPUT.ptxt4   the whole tree (a single file such as "globals")
//   qm-varc INPUT OUTPUT.txt4    one node attached at the path given by "@attach"
// The text form is described in src/script/ScriptVariableText.h.
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/NativePath.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableFormat.h"
#include "script/ScriptVariableText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool compile(const qm::ScriptVariableText& parser, qm::ScriptVariable& root, bool attachment, qm::MemoryStream& out)
{
    qm::StreamWriter writer(out);
    if (!attachment)
        return qm::ScriptVariableFormat::writeNode(writer, root);
    if (!parser.hasAttach() || root.children().size() != 1) {
        std::fprintf(stderr, "a .txt4 file needs \"@attach PATH\" and exactly one top-level item\n");
        return false;
    }
    const std::string& path = parser.attachPath();
    if (path.size() > 0xffff)
        return false;
    writer.u16(uint16_t(path.size())).bytes(path.data(), int32_t(path.size()));
    return qm::ScriptVariableFormat::writeNode(writer, root.children().front());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !(endsWith(argv[2], ".ptxt4") || endsWith(argv[2], ".txt4"))) {
        std::fprintf(stderr, "usage: qm-varc INPUT OUTPUT.ptxt4|OUTPUT.txt4\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "can't read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    qm::ScriptVariable root("root", qm::SVT_ARRAY);
    qm::ScriptVariableText parser;
    if (!parser.parse(text.str(), root)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], parser.error().c_str());
        return 1;
    }
    qm::MemoryStream out;
    if (!compile(parser, root, endsWith(argv[2], ".txt4") && !endsWith(argv[2], ".ptxt4"), out))
        return 1;
    auto file = qm::WinFileStream::openForWriting(qm::os::fromNativePath(std::filesystem::absolute(argv[2]).string()));
    if (!file || file->write(out.data(), out.size()) != out.size()) {
        std::fprintf(stderr, "can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
