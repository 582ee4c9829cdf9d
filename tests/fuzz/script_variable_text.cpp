// The variables' text form (what qm-varc compiles): parsed, written as a tree and read back.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableFormat.h"
#include "script/ScriptVariableText.h"

#include <cstdint>
#include <string_view>

// Sends the input through the text parser, the tree writer and the tree reader in turn, each
// working on what the one before it produced. Text the parser refuses, or a tree the writer
// refuses, ends the run early without an abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::ScriptVariable root("root", qm::SVT_ARRAY);
    qm::ScriptVariableText parser;
    if (!parser.parse(std::string_view(reinterpret_cast<const char*>(data), size), root))
        return 0;
    qm::MemoryStream tree;
    qm::StreamWriter writer(tree);
    if (!qm::ScriptVariableFormat::writeNode(writer, root))
        return 0;
    // Writing leaves the position at the end of the tree, so it goes back to 0 before the reader
    // starts.
    tree.setPosition(0);
    qm::StreamReader reader(tree);
    qm::ScriptVariable back;
    qm::ScriptVariableFormat::readNode(reader, back);
    return 0;
}
