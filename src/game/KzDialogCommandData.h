#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class DataStream;

// The payload kinds of a dialog command, as stored in ".dlg" files.
enum DialogDataKind : int32_t {
    DIALOG_DATA_CAMERA = 0,
    DIALOG_DATA_ANIMATION = 1,
    DIALOG_DATA_STRING = 2,
    DIALOG_DATA_NONE = 4, // stored for a command without payload
};

// The payload of one dialog command: a camera command list, an animation sequence or a
// text. Owned by exactly one DialogCommand.
class KzDialogCommandData {
public:
    // Magic of the data block that stands before every stored payload.
    static constexpr uint32_t kMagic = 0x3D8D6FE3;

    virtual ~KzDialogCommandData() = default;

    // Builds the payload from its source text.
    virtual bool setFromText(std::string_view text) = 0;
    virtual int32_t kind() const = 0;
    // Byte count, negative on failure.
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
    // Frees what the payload holds; it stays usable, empty.
    virtual void release() = 0;
    // The text of a string payload; empty for the other kinds.
    virtual const char* text() const { return ""; }
    // False (with the kind's message) when other is of another kind; the target stays empty.
    virtual bool copyFrom(const KzDialogCommandData& other) = 0;

    // An empty payload of the kind; another kind logs "Invalid dialog command data type"
    // and gives null.
    static std::unique_ptr<KzDialogCommandData> create(int32_t kind);

    // The data block: magic, kind (DIALOG_DATA_NONE without payload), the payload.
    static int32_t writeBlock(DataStream& stream, const KzDialogCommandData* data);
    // A wrong magic or a failing payload read is negative. A kind the factory does not
    // know reads as no payload (after the factory's message).
    static int32_t readBlock(DataStream& stream, std::unique_ptr<KzDialogCommandData>& out);
};

} // namespace qm
