// Seeds of the save file and the session block: a small save made by the format's writers.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "game/SaveFile.h"
#include "game/SaveGame.h"

namespace qm::fuzz {

void writeGameSeeds(Seeds& seeds)
{
    SaveGame session;
    session.onProgress = "progress";
    session.onFinishProgress = "done";
    MemoryStream block;
    if (session.writeState(block) < 0)
        seeds.fail("session block");
    seeds.put("session_block", "handlers", bytesOf(block));

    MemoryStream state;
    StreamWriter(state).u32(0x20);
    state.write(block.data(), block.size());
    SaveHeader header;
    header.screenshot.setSize(false, 180, 240);
    for (int32_t i = 0; i < header.screenshot.pixelByteCount(); ++i)
        header.screenshot.pixels()[i] = uint8_t(i);
    header.headerValue = 1.5;
    MemoryStream file;
    if (writeSaveHeader(file, header) < 0 || writeSaveBlock(file, state) < 0 || writeSaveTrailer(file, header) < 0)
        seeds.fail("save file");
    seeds.put("save_file", "small", bytesOf(file));
}

} // namespace qm::fuzz
