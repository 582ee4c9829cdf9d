/*
 * Converts a shader's constant table between its packed little-endian bytes and ConstantTableData.
 * Reading narrows from token stream to comment payload to bytes: find tries the comments straight
 * after the version token, falls back to a full parse, and hands candidates to fromComment, which
 * checks the tag, unpacks the words and calls read. Writing goes the other way, with write laying
 * out the bytes and comment packing them behind the tag. Positions inside the table are byte
 * offsets from its first byte, after the tag. A failed read can leave the output partly filled, so
 * its content counts only after a true result.
 */
#include "platform/gfx/shader/ConstantTableData.h"

#include "platform/gfx/shader/ShaderParser.h"

#include <bit>
#include <cstring>

namespace qm::gfx {

namespace {

constexpr std::uint32_t kHeaderSize = 28;
constexpr std::uint32_t kInfoSize = 20;

// Field reads at absolute offsets inside the table, each checked against its end.
class TableReader {
public:
    explicit TableReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool u16(std::uint32_t offset, std::uint16_t& out) const
    {
        // The offset is compared before the subtraction, which would otherwise wrap to a huge
        // count. In a table of 28 bytes, offset 26 passes and 27 fails.
        if (offset > bytes_.size() || bytes_.size() - offset < 2)
            return false;
        out = static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
        return true;
    }

    bool u32(std::uint32_t offset, std::uint32_t& out) const
    {
        std::uint16_t lo = 0;
        std::uint16_t hi = 0;
        // The sum offset + 2 is 32 bits wide, so 0xFFFFFFFE would wrap to 0 and take the high half
        // from the table's start; the middle test stops that.
        if (!u16(offset, lo) || offset > 0xFFFFFFFDu || !u16(offset + 2, hi))
            return false;
        out = lo | static_cast<std::uint32_t>(hi) << 16;
        return true;
    }

    // A NUL-terminated text that must end inside the table.
    bool text(std::uint32_t offset, std::string& out) const
    {
        // Even an empty text needs its NUL, so an offset equal to the size fails.
        if (offset >= bytes_.size())
            return false;
        const auto* start = reinterpret_cast<const char*>(bytes_.data()) + offset;
        const auto* end = static_cast<const char*>(std::memchr(start, 0, bytes_.size() - offset));
        if (!end)
            return false;
        out.assign(start, std::size_t(end - start));
        return true;
    }

    std::size_t size() const { return bytes_.size(); }

private:
    // Borrowed, so the bytes must outlive the reader.
    std::span<const std::uint8_t> bytes_;
};

bool readInfo(const TableReader& r, std::uint32_t at, ConstantInfo& c)
{
    std::uint32_t name = 0;
    std::uint32_t typeInfo = 0;
    std::uint16_t set = 0;
    std::uint16_t cls = 0;
    std::uint16_t type = 0;
    // Bytes 10 and 11 and the last four of the 20-byte record are not read; write leaves them
    // zero.
    if (!r.u32(at, name) || !r.u16(at + 4, set) || !r.u16(at + 6, c.registerIndex) || !r.u16(at + 8, c.registerCount)
        || !r.u32(at + 12, typeInfo) || !r.text(name, c.name))
        return false;
    // The type record is reached through its own offset from the table's start, so several
    // constants may share one.
    if (!r.u16(typeInfo, cls) || !r.u16(typeInfo + 2, type) || !r.u16(typeInfo + 4, c.rows)
        || !r.u16(typeInfo + 6, c.columns) || !r.u16(typeInfo + 8, c.elements) || !r.u16(typeInfo + 10, c.structMembers))
        return false;
    // The limits are the last enumerators: Sampler, Struct and Unsupported. Testing them first
    // keeps the casts below from producing values that have no enumerator.
    if (set > 3 || cls > 5 || type > 19)
        return false;
    c.registerSet = static_cast<RegisterSet>(set);
    c.parameterClass = static_cast<ParameterClass>(cls);
    c.type = static_cast<ParameterType>(type);
    return true;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Overwrites four bytes that are already in the buffer, for offsets that become known only once
// later data is appended.
void set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Returns the offset where the text starts. Padding aligns the buffer's end, not the text's
// length: from offset 84, "abc" and its NUL end at 88, while "abcd" needs three more zeros and
// ends at 92.
std::uint32_t appendText(std::vector<std::uint8_t>& out, const std::string& text)
{
    const auto at = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4)
        out.push_back(0);
    return at;
}

} // namespace

bool ConstantTableData::read(std::span<const std::uint8_t> bytes, ConstantTableData& out)
{
    const TableReader r(bytes);
    std::uint32_t size = 0;
    std::uint32_t creator = 0;
    std::uint32_t count = 0;
    std::uint32_t infos = 0;
    std::uint32_t target = 0;
    if (!r.u32(0, size) || size != kHeaderSize || !r.u32(4, creator) || !r.u32(8, out.version) || !r.u32(12, count)
        || !r.u32(16, infos) || !r.u32(20, out.flags) || !r.u32(24, target))
        return false;
    // Dividing the room that is left avoids an overflow in count * 20 and bounds the allocation
    // below by the table's size. With 100 bytes and the records at 28, 72 / 20 allows three
    // constants.
    if (infos > r.size() || count > (r.size() - infos) / kInfoSize)
        return false;
    // A target offset of 0 means no target, and out.target then keeps what it held before.
    if (!r.text(creator, out.creator) || (target != 0 && !r.text(target, out.target)))
        return false;
    out.constants.assign(count, ConstantInfo{});
    for (std::uint32_t i = 0; i < count; ++i)
        if (!readInfo(r, infos + i * kInfoSize, out.constants[i]))
            return false;
    return true;
}

bool ConstantTableData::fromComment(std::span<const std::uint32_t> payload, ConstantTableData& out)
{
    if (payload.empty() || payload[0] != kFourCC)
        return false;
    // The tag takes one word, so a payload of 11 words gives 40 table bytes.
    std::vector<std::uint8_t> bytes((payload.size() - 1) * 4);
    // Each word holds its first table byte in the lowest bits, which is the memory order of a
    // little-endian machine; others must take the words apart by shifting.
    if constexpr (std::endian::native == std::endian::little) {
        if (!bytes.empty())
            std::memcpy(bytes.data(), payload.data() + 1, bytes.size());
    } else {
        for (std::size_t i = 1; i < payload.size(); ++i)
            for (std::size_t b = 0; b < 4; ++b)
                bytes[(i - 1) * 4 + b] = static_cast<std::uint8_t>(payload[i] >> (8 * b));
    }
    return read(bytes, out);
}

namespace {

// Compilers write the table as a comment right after the version token, as the original
// API reads it: found there, the program needs no decoding (a package holds thousands).
bool findLeading(std::span<const std::uint32_t> tokens, ConstantTableData& out)
{
    // The high half of a version token is 0xFFFE for vertex and 0xFFFF for pixel shaders.
    if (tokens.empty() || ((tokens[0] >> 16) != 0xFFFE && (tokens[0] >> 16) != 0xFFFF))
        return false;
    for (std::size_t at = 1; at < tokens.size();) {
        const std::uint32_t head = tokens[at];
        // The first token that is not a comment ends the quick search; find then leaves the rest
        // to the parser.
        if ((head & token::OpcodeMask) != opcode::Comment || (head & token::ParamBit))
            return false;
        const std::size_t length = head >> token::CommentLengthShift & token::CommentLengthMask;
        // The loop keeps at below the size, so the subtraction cannot wrap. With 10 tokens and at
        // = 1, up to 8 payload words fit.
        if (length > tokens.size() - at - 1)
            return false;
        if (ConstantTableData::fromComment(tokens.subspan(at + 1, length), out))
            return true;
        at += 1 + length;
    }
    return false;
}

} // namespace

bool ConstantTableData::find(std::span<const std::uint32_t> tokens, ConstantTableData& out)
{
    if (findLeading(tokens, out))
        return true;
    ShaderProgram program;
    std::string error;
    if (!ShaderParser::parse(tokens, program, error))
        return false;
    for (const ShaderInstruction& ins : program.instructions)
        if (ins.opcode == opcode::Comment && fromComment(ins.comment, out))
            return true;
    return false;
}

// Lays out the header, the block of 20-byte records, then each constant's 16-byte type record
// followed by its name, and last the creator and target. With two constants the first type record
// starts at 28 + 40 = 68 and its name at 84.
std::vector<std::uint8_t> ConstantTableData::write() const
{
    std::vector<std::uint8_t> out;
    put32(out, kHeaderSize);
    put32(out, 0); // creator, patched below
    put32(out, version);
    put32(out, static_cast<std::uint32_t>(constants.size()));
    put32(out, kHeaderSize);
    put32(out, flags);
    put32(out, 0); // target, patched below
    const std::size_t infoStart = out.size();
    out.resize(infoStart + constants.size() * kInfoSize, 0);
    for (std::size_t i = 0; i < constants.size(); ++i) {
        const ConstantInfo& c = constants[i];
        const std::size_t at = infoStart + i * kInfoSize;
        const auto typeAt = static_cast<std::uint32_t>(out.size());
        put16(out, static_cast<std::uint16_t>(c.parameterClass));
        put16(out, static_cast<std::uint16_t>(c.type));
        put16(out, c.rows);
        put16(out, c.columns);
        put16(out, c.elements);
        put16(out, c.structMembers);
        put32(out, 0);
        // appendText may reallocate the buffer; at stays valid because it is an index, not a
        // pointer.
        set32(out, at, appendText(out, c.name));
        // Sets go up to 3, so the low byte is enough and the high byte keeps the zero from resize.
        out[at + 4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.registerSet));
        out[at + 6] = static_cast<std::uint8_t>(c.registerIndex);
        out[at + 7] = static_cast<std::uint8_t>(c.registerIndex >> 8);
        out[at + 8] = static_cast<std::uint8_t>(c.registerCount);
        out[at + 9] = static_cast<std::uint8_t>(c.registerCount >> 8);
        set32(out, at + 12, typeAt);
    }
    set32(out, 4, appendText(out, creator));
    set32(out, 24, appendText(out, target));
    return out;
}

std::vector<std::uint32_t> ConstantTableData::comment() const
{
    const std::vector<std::uint8_t> bytes = write();
    std::vector<std::uint32_t> payload{kFourCC};
    // write returns a multiple of four bytes, since every text is padded and the other parts are
    // whole words, so bytes[i + 3] exists. The top byte is widened before its shift because 0x80
    // << 24 does not fit an int.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        payload.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    return payload;
}

} // namespace qm::gfx
