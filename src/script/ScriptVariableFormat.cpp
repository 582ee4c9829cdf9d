/*
 * Reads and writes variable nodes in binary form. A node is its name with a one-byte length, a
 * four-byte type, a payload that depends on the type, and a child count followed by the children
 * in the same form. The readers and writers mirror each other field by field, so a change to one
 * needs the same change in the other. Errors travel through the reader's or writer's own state,
 * which callers test after a group of calls.
 */
#include "script/ScriptVariableFormat.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptVariable.h"

namespace qm {
namespace {

// The smallest node: name length, type and child count.
constexpr uint64_t kMinimalNodeSize = 1 + 4 + 4;
// The largest length a u16 can hold; it counts bytes for narrow texts and UTF-16 units for wide
// ones.
constexpr size_t kTextLimit = 0xffff;

std::string readText(StreamReader& reader)
{
    const uint16_t length = reader.u16();
    std::string text;
    if (reader.fits(length, 1)) {
        text.resize(length);
        reader.bytes(text.data(), length);
    }
    return text;
}

// The length counts 16-bit units, hence the element size of 2 in the check made before the string
// is resized.
std::u16string readWideText(StreamReader& reader)
{
    const uint16_t length = reader.u16();
    std::u16string text;
    if (reader.fits(length, 2)) {
        text.resize(length);
        for (char16_t& c : text)
            c = char16_t(reader.u16());
    }
    return text;
}

// A text too long for its u16 length is refused, never cut or wrapped.
bool writeText(StreamWriter& writer, const std::string& text)
{
    if (text.size() > kTextLimit)
        return false;
    writer.u16(uint16_t(text.size())).bytes(text.data(), int32_t(text.size()));
    return writer.ok();
}

bool writeWideText(StreamWriter& writer, const std::u16string& text)
{
    if (text.size() > kTextLimit)
        return false;
    writer.u16(uint16_t(text.size()));
    for (char16_t c : text)
        writer.u16(uint16_t(c));
    return writer.ok();
}

} // namespace

// An unknown type fails the reader and comes back as SVT_EMPTY, so callers must test the reader
// rather than the result.
uint32_t ScriptVariableFormat::readType(StreamReader& reader)
{
    const uint32_t type = reader.u32();
    if (type > SVT_LAST)
        reader.fail();
    return reader.ok() ? type : SVT_EMPTY;
}

// The setters store the type along with the value. Types without a payload only change the tag, so
// the type must already be in range, as readType ensures.
bool ScriptVariableFormat::readPayload(StreamReader& reader, ScriptVariable& node, uint32_t type)
{
    switch (type) {
    case SVT_BOOLEAN: node.setBoolean(reader.boolean()); break;
    case SVT_STRING: node.setString(readText(reader)); break;
    case SVT_WSTRING: node.setWideString(readWideText(reader)); break;
    case SVT_NUMBER: node.setNumber(reader.f32()); break;
    default: node.setType(ScriptVariableType(type)); break;
    }
    return reader.ok();
}

bool ScriptVariableFormat::readNode(StreamReader& reader, ScriptVariable& node, int32_t depth)
{
    const uint8_t nameLength = reader.u8();
    // Bounds the recursion against deeply nested data: the top node has depth 0, and depth 64 is
    // the last one accepted.
    if (depth > kMaxDepth || nameLength > ScriptVariable::kNameLimit || !reader.fits(nameLength, 1)) {
        reader.fail();
        return false;
    }
    std::string name(nameLength, '\0');
    reader.bytes(name.data(), nameLength);
    node.setName(name);
    const uint32_t type = readType(reader);
    if (!reader.ok() || !readPayload(reader, node, type))
        return false;
    const uint32_t count = reader.count(kMinimalNodeSize);
    node.children().clear();
    node.children().reserve(count);
    // The result of the nested call can be ignored, because a failure stays in the reader and ends
    // the loop. The new child's reference stays valid, since the recursion appends only to that
    // child's own children.
    for (uint32_t i = 0; i < count && reader.ok(); ++i)
        readNode(reader, node.children().emplace_back(), depth + 1);
    return reader.ok();
}

bool ScriptVariableFormat::writePayload(StreamWriter& writer, const ScriptVariable& node)
{
    switch (node.type()) {
    case SVT_BOOLEAN: writer.boolean(node.boolean()); break;
    case SVT_STRING: return writeText(writer, node.text());
    case SVT_WSTRING: return writeWideText(writer, node.wideText());
    case SVT_NUMBER: writer.f32(node.number()); break;
    default: break;
    }
    return writer.ok();
}

// A number named "hp" without children takes 1 + 2 + 4 + 4 + 4 = 15 bytes. The name length fits
// its single byte because setName cuts names to 63.
bool ScriptVariableFormat::writeNode(StreamWriter& writer, const ScriptVariable& node)
{
    writer.u8(uint8_t(node.name().size())).bytes(node.name().data(), int32_t(node.name().size()));
    writer.u32(node.type());
    if (!writePayload(writer, node))
        return false;
    writer.u32(uint32_t(node.children().size()));
    for (const ScriptVariable& child : node.children()) {
        if (!writeNode(writer, child))
            return false;
    }
    return writer.ok();
}

} // namespace qm
