/*
 * Reads a save into memory, checks its layout and inflates the engine state, stopping at the first
 * step that fails. The returned LoadStep names that step, and loadFault() turns it into text.
 * After a Block result the bytes read are still in save, but its state has not been filled.
 */
#include "SaveState.h"

#include "core/stream/MemoryStream.h"

#include <fstream>
#include <iterator>

namespace qm::savedump {

LoadStep loadSave(const std::string& path, LoadedSave& save)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return LoadStep::Opened;
    save.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is cast to int32_t below, so a larger file has to be refused first.
    if (save.bytes.size() > 0x7fffffffu)
        return LoadStep::Header;
    const SaveFault fault = checkSaveLayout(save.bytes.data(), int32_t(save.bytes.size()), save.layout);
    if (fault != SaveFault::None)
        return fault == SaveFault::Header ? LoadStep::Header : LoadStep::Block;
    MemoryStream state;
    if (!unpackSaveState(save.bytes.data(), save.layout, state))
        return LoadStep::Block;
    save.state.assign(state.data(), state.data() + state.size());
    return LoadStep::State;
}

const char* loadFault(LoadStep step)
{
    switch (step) {
    case LoadStep::Opened:
        return "cannot open the file";
    case LoadStep::Header:
        return "not a save file: size, trailer or magic numbers";
    case LoadStep::Block:
        return "broken save: the packed block disagrees with the file or does not inflate to U bytes";
    case LoadStep::State:
        break;
    }
    return "";
}

} // namespace qm::savedump
