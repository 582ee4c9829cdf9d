#pragma once

#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class ScriptVariable;
class StreamReader;
class StreamWriter;

// The stored forms of variable nodes: the node form of ".txt4" and ".ptxt4"
// files and the typed values of the saved changed variables.
class ScriptVariableFormat {
public:
    static constexpr int32_t kMaxDepth = 64;
    // Node form: name, type, payload, children. A failed read leaves the reader failed.
    static bool readNode(StreamReader& reader, ScriptVariable& node, int32_t depth = 0);
    static bool writeNode(StreamWriter& writer, const ScriptVariable& node);
    // The value alone, by the node's type. Writers answer false for a text over 65535.
    static bool readPayload(StreamReader& reader, ScriptVariable& node, uint32_t type);
    static bool writePayload(StreamWriter& writer, const ScriptVariable& node);
    static uint32_t readType(StreamReader& reader);
};

} // namespace qm
