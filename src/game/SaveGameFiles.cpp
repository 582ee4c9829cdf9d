// Save files of the game session: saving, restoring and deleting a game, and the listing.
#include "game/SaveGame.h"

#include "core/file/Directories.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "game/SaveFile.h"
#include "game/SaveName.h"
#include "game/SessionHooks.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SafeFileWriter.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kStateReserve = 32 * 1024 * 1024;

// An engine path from the root ("c:\..."), as scripts give a save outside the save folder.
bool isAbsolutePath(const char* name)
{
    // The length is tested first so that both indexes are in range. A bare "c:\" is no file and
    // answers false, as does null.
    const std::string_view text(name ? name : "");
    return text.size() > 3 && text[1] == ':' && text[2] == '\\';
}

} // namespace

// Has a side effect: the accepted name stays in the path table, and the save path is derived from
// it. Faults other than TooLong give an empty path without a message, so callers report them.
std::string SaveGame::savePathFor(const char* name)
{
    const SaveNameFault fault = saveNameFault(name ? name : "");
    if (fault == SaveNameFault::TooLong) {
        Log::error("Can't use save name [%s]: %s", name, describe(fault));
        return {};
    }
    // The fault is tested before setSlot, so a refused name never reaches the path table.
    if (!paths_ || fault != SaveNameFault::None || !paths_->setSlot(AppPaths::kSaveName, name))
        return {};
    return paths_->get(AppPaths::kSaveFile);
}

// All three parts are built in memory before the file is opened, so a picture or state that cannot
// be encoded never touches the disk.
bool SaveGame::writeSaveFile(const std::string& path, SaveHeader& header, MemoryStream& state)
{
    MemoryStream head;
    // Only a message: writeSaveHeader refuses a screenshot without pixels, and the save ends
    // there.
    if (header.screenshot.pixelByteCount() <= 0)
        Log::error("Screen shot is invalid. Need insert invalid image");
    if (writeSaveHeader(head, header) < 0)
        return Log::error("Can't save game header to file [%s]", path.c_str());
    MemoryStream block;
    if (writeSaveBlock(block, state) < 0)
        return Log::error("Can't save game data to file [%s]", path.c_str());
    MemoryStream trailer;
    // Needs the JPEG size that writeSaveHeader stored in `header` above.
    if (writeSaveTrailer(trailer, header) < 0)
        return Log::error("Can't save game footer to file [%s]", path.c_str());
    // The file replaces what stands at its path only when that is a file.
    if (os::isDirectory(path)) {
        Log::error("A folder stands where save file [%s] goes", path.c_str());
        return Log::error("Fail to create file [%s]", path.c_str());
    }
    os::SafeFileWriter file(path);
    if (!file.ok())
        return Log::error("Fail to create file [%s]", path.c_str());
    if (!file.write(head.data(), head.size()))
        return Log::error("Can't save game header to file [%s]", path.c_str());
    if (!file.write(block.data(), block.size()))
        return Log::error("Can't save game data to file [%s]", path.c_str());
    // Without commit the new file does not take the old one's place, so it comes after the last
    // write and its failure fails the save.
    if (!file.write(trailer.data(), trailer.size()) || !file.commit())
        return Log::error("Can't save game footer to file [%s]", path.c_str());
    return true;
}

// The whole file is built in memory and written beside the old one, which it replaces only
// once complete: a failed save leaves the previous save as it was.
bool SaveGame::save(const char* name)
{
    if (!hooks_)
        return false;
    hooks_->resetInput();
    // From here the path table holds this name, even when a later step fails the save.
    const std::string path = savePathFor(name);
    if (path.empty())
        return Log::error("Fail to create file [%s]", name ? name : "");
    // The reader could never restore a game without a current scene.
    if (!currentScene())
        return Log::error("Fail to save game data");
    createDirectoriesForFile(path);
    SaveHeader header;
    if (!hooks_->captureSaveImage(header.screenshot))
        return false;
    // The session's own value, which a restore takes over from its file, so it carries on from
    // save to save.
    header.headerValue = headerValue_;
    MemoryStream state;
    // Room is set aside once, before the engine writes, to spare the stream repeated growing and
    // copying.
    state.reserve(kStateReserve);
    if (hooks_->writeEngineState(state) < 0)
        return Log::error("Fail to save game data");
    if (!writeSaveFile(path, header, state))
        return false;
    hooks_->resetInput();
    return true;
}

void SaveGame::loadGameFromScript(const char* name)
{
    try {
        loadGame(name);
    } catch (...) {
        Log::error("Exception at load game");
        // loadGame raises the flag before it calls gameLoaded, so an exception from there would
        // otherwise leave a success on record.
        flags &= ~kStateOk;
    }
}

// The common end of loadGame, after success as well as failure. It leaves kStateOk alone, so the
// caller's setting stands, and the sound scene becomes whichever scene is current then, or null.
void SaveGame::failRestore()
{
    loading_ = false;
    if (hooks_) {
        hooks_->setSoundScene(currentScene());
        hooks_->setScriptsDisabled(false);
    }
}

// Works in two phases. Up to readEngineState a bad file only ends the attempt and the running
// scenes stay; once the engine state is being read, a failure finalises the game, as there is no
// earlier state to go back to.
void SaveGame::loadGame(const char* name)
{
    // A refused restore changes nothing, the game's state included.
    if (!admitRequest("Load SAVED GAME NOT enabled from this execution point (called from SCENE object event "
                      "handler), use delayed call instead)"))
        return;
    flags &= ~kStateOk;
    if (!hooks_)
        return;
    // Marked before the queued calls run: a restore they ask for is not run inside this one.
    loading_ = true;
    // Runs while scripts are still enabled; disabling them first would come too early for the
    // queued calls.
    hooks_->runQueuedEvents();
    hooks_->setSoundScene(nullptr);
    // Every return below must pass through failRestore, or scripts stay disabled and `loading_`
    // refuses all later requests.
    hooks_->setScriptsDisabled(true);
    // An existing absolute path is used as it is and leaves the path table alone. One that does
    // not exist is treated as a save name and must pass savePathFor.
    const bool asGiven = isAbsolutePath(name) && os::fileExists(name);
    const std::string path = asGiven ? std::string(name) : savePathFor(name);
    const auto file = path.empty() ? nullptr : WinFileStream::openForReading(path);
    if (!file) {
        Log::error("Fail to open save file [%s]", path.empty() ? (name ? name : "") : path.c_str());
        return failRestore();
    }
    // The trailer and the lengths are checked before anything else is read, so a huge or
    // broken file costs a few reads.
    SaveLayout layout;
    // A Block fault is held back until the header has been read, so a broken header and a broken
    // state get different messages.
    const SaveFault fault = checkSaveFile(*file, layout);
    SaveHeader header;
    // The Header test comes first and skips the decoding. The screenshot is decoded only to prove
    // it readable; its pixels are freed at once.
    if (fault == SaveFault::Header || readSaveHeader(*file, header) < 0) {
        Log::error("Can't load game header [%s]: Save file is broken", path.c_str());
        return failRestore();
    }
    header.screenshot.freePixels();
    MemoryStream state;
    if (fault != SaveFault::None || !readSaveState(*file, layout, state)) {
        hooks_->releaseUnusedSceneData();
        Log::error("Can't read save data");
        return failRestore();
    }
    // Taken over only after the state has unpacked, so an unreadable file keeps the running game's
    // value.
    headerValue_ = layout.headerValue;
    Log::systemInfo("----------------------------------- LOAD GAME [%s] ---------------------------------------------",
                    name ? name : "");
    restoring_ = true;
    const int32_t restored = hooks_->readEngineState(state);
    restoring_ = false;
    if (restored < 0) {
        Log::error("Fail to load game from file [%s]", path.c_str());
        // Ends the progress run the engine reader may have started before the half-restored game
        // is finalised.
        finishProgress();
        hooks_->finalizeGame();
        hooks_->releaseUnusedSceneData();
        return failRestore();
    }
    finishProgress();
    Log::systemInfo(
        "----------------------------------- SUCCESS LOADED GAME [%s] ---------------------------------------------",
        name ? name : "");
    flags |= kStateOk;
    // `loading_` is still set here, so a load, restore or game over requested from within this
    // call is refused.
    hooks_->gameLoaded();
    failRestore();
}

bool SaveGame::deleteSave(const char* name)
{
    if (hooks_)
        hooks_->resetInput();
    // Unlike loadGame, this never takes an absolute path as given: each name goes through
    // savePathFor.
    const std::string path = savePathFor(name);
    if (path.empty() || !os::fileExists(path))
        return Log::error("Can't find save file [%s]", path.empty() ? (name ? name : "") : path.c_str());
    if (!os::deleteFile(path))
        return Log::error("Can't delete save file [%s]: IO error", path.c_str());
    // Drops the deleted file from the listing, so indexes taken earlier may now mean another
    // entry. The deletion counts as done whatever the rebuild answers.
    buildListing();
    return true;
}

bool SaveGame::buildListing()
{
    // The user's folder goes in first; without a path table the listing is built from no folders
    // at all.
    std::vector<std::string> folders;
    if (paths_) {
        folders.emplace_back(paths_->get(AppPaths::kUserSaveFolder));
        folders.emplace_back(paths_->get(AppPaths::kSaveFolder));
    }
    return listing_.build(folders);
}

bool SaveGame::mapListingImage(int32_t index, int32_t slot)
{
    if (!listing_.validIndex(index))
        return false;
    // A reference into the listing, valid only until the listing is rebuilt.
    const std::string& path = listing_.at(index).path;
    const auto file = WinFileStream::openForReading(path);
    if (!file)
        return Log::error("Can't open save file [%s]", path.c_str());
    if (file->size() <= 0)
        return Log::error("Fail to load file [%s]", path.c_str());
    SaveHeader header;
    // The file may have changed since the listing was built, so its trailer is checked again here.
    // The packed block is not examined: a save with a damaged state still shows its picture.
    if (readSaveHeader(*file, header) < 0)
        return Log::error("Can't read save file header [%s]", path.c_str());
    return hooks_ && hooks_->showSaveImage(header.screenshot, slot);
}

} // namespace qm
