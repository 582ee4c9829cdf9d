// A ".dlg" dialog file, and the same bytes as one command data block: any bytes are read
// or refused; what reads writes again (labels in byte order), reads back to the same
// bytes, finds every label by its name, and copies command by command.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/KzDialogData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a dialog into its saved bytes for comparison. It aborts unless the count that write()
// returns equals the stream's size, which also catches a negative error result.
std::vector<uint8_t> written(const qm::KzDialogData& data)
{
    qm::MemoryStream out(true);
    if (data.write(out) != out.size())
        std::abort();
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// The pointer goes on to writeBlock without a null test, so a command that holds no block is
// written through the same call.
std::vector<uint8_t> writtenBlock(const qm::KzDialogCommandData* data)
{
    qm::MemoryStream out(true);
    if (qm::KzDialogCommandData::writeBlock(out, data) < 0)
        std::abort();
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

void checkCopies(const std::vector<qm::DialogCommand>& commands)
{
    for (const qm::DialogCommand& command : commands) {
        const qm::DialogCommand copy = command;
        // The blocks are compared by the bytes they write, since equal pointers would say nothing
        // about their content.
        if (copy.type != command.type || copy.object != command.object ||
            writtenBlock(copy.data.get()) != writtenBlock(command.data.get()))
            std::abort();
    }
}

void checkDialog(const uint8_t* bytes, size_t size)
{
    qm::MemoryStream in(static_cast<const void*>(bytes), int32_t(size));
    std::unique_ptr<qm::KzDialogData> data;
    if (qm::KzDialogData::readDialogFile(in, "fuzz", data) < 0)
        return;
    // This first rewrite is the baseline, not the input: labels stored as b, a are written as a,
    // b, so only the second write has to match byte for byte.
    const std::vector<uint8_t> first = written(*data);
    qm::MemoryStream again(static_cast<const void*>(first.data()), int32_t(first.size()));
    std::unique_ptr<qm::KzDialogData> back;
    // The read must use up exactly the bytes written. Its result is tested first, so back is
    // dereferenced only after a successful read.
    if (qm::KzDialogData::readDialogFile(again, "fuzz", back) != int32_t(first.size()) || written(*back) != first)
        std::abort();
    for (const qm::DialogLabel& label : back->labels) {
        const qm::DialogLabel* found = back->findLabel(label.name);
        // Only the name is compared, so two labels sharing a name pass whichever of them findLabel
        // returns.
        if (!found || found->name != label.name)
            std::abort();
        for (const qm::DialogPhrase& phrase : label.phrases) {
            checkCopies(phrase.commands);
            checkCopies(phrase.skip);
        }
    }
    data->releaseObjects();
    back->releaseObjects();
}

void checkBlock(const uint8_t* bytes, size_t size)
{
    qm::MemoryStream in(static_cast<const void*>(bytes), int32_t(size));
    std::unique_ptr<qm::KzDialogCommandData> data;
    if (qm::KzDialogCommandData::readBlock(in, data) < 0)
        return;
    const std::vector<uint8_t> first = writtenBlock(data.get());
    qm::MemoryStream again(static_cast<const void*>(first.data()), int32_t(first.size()));
    std::unique_ptr<qm::KzDialogCommandData> back;
    if (qm::KzDialogCommandData::readBlock(again, back) != int32_t(first.size()) || writtenBlock(back.get()) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    checkDialog(data, size);
    // The block check starts again at the first byte and runs even when the dialog reader refused
    // the input.
    checkBlock(data, size);
    return 0;
}
