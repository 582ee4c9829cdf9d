/*
 * Records what a game session asks of the engine and builds save files in memory for tests to load
 * or spoil. The fake hooks append a text to one shared list, so a test can check the order of
 * steps across different hooks, and three optional callbacks let it act in the middle of a
 * sequence. Engine state passes straight through to the session given at construction, which must
 * outlive the hooks. The free functions assemble a complete file with the real writers, then read
 * or overwrite single numbers at byte offsets.
 */
#pragma once

#include "core/stream/MemoryStream.h"
#include "game/SaveFile.h"
#include "game/SaveGame.h"
#include "game/SessionHooks.h"
#include "render/image/ImageBuffer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qm::test {

// The engine side of the session, recording what the session asks of it. The engine state
// of a save is the session block alone.
class FakeSessionHooks : public SessionHooks {
public:
    explicit FakeSessionHooks(SaveGame& session) : session_(session) {}

    void runQueuedEvents() override { calls.push_back("queued"); }
    void setSoundScene(Scene*) override {}
    void setScriptsDisabled(bool disabled) override { scriptsDisabled = disabled; }
    void releaseSceneData() override { calls.push_back("release"); }
    bool restoreSceneData() override { return true; }
    void releaseUnusedSceneData() override { calls.push_back("release unused"); }
    void finishLoadingStep() override { ++loadingSteps; }
    void callHandler(const std::string& name) override
    {
        // Recorded before the callback runs, so whatever the handler sets off appears after it in
        // the list.
        calls.push_back("call " + name);
        if (onHandler)
            onHandler(name);
    }
    void redrawProgress() override { ++redraws; }
    void resetInput() override {}
    void resetCameras() override { calls.push_back("reset cameras"); }
    bool captureSaveImage(ImageBuffer&) override { return true; }
    int32_t writeEngineState(DataStream& stream) override { return session_.writeState(stream); }
    int32_t readEngineState(DataStream& stream) override
    {
        calls.push_back("read state");
        // The callback comes after the read, so it sees the session as loaded, and it runs even if
        // the read failed.
        const int32_t read = session_.readState(stream);
        if (onReadState)
            onReadState();
        return read;
    }
    void gameLoaded() override { calls.push_back("loaded"); }
    void finalizeGame() override
    {
        calls.push_back("finalize");
        if (onFinalize)
            onFinalize();
    }
    bool resetGlobals() override { return true; }
    bool showSaveImage(const ImageBuffer&, int32_t slot) override
    {
        calls.push_back("show " + std::to_string(slot));
        return true;
    }

    std::vector<std::string> calls;
    std::function<void(const std::string&)> onHandler;
    std::function<void()> onReadState;
    std::function<void()> onFinalize;
    int loadingSteps = 0;
    bool scriptsDisabled = false;
    int redraws = 0;

private:
    SaveGame& session_;
};

// A 240 x 180 picture with a gradient, as the save screenshot is.
inline ImageBuffer testScreenshot()
{
    ImageBuffer image;
    image.setSize(false, 180, 240);
    // The value wraps at 256: byte 36 holds 252 and byte 37 holds 3.
    for (int32_t i = 0; i < image.pixelByteCount(); ++i)
        image.pixels()[i] = uint8_t(i * 7);
    return image;
}

inline std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// A whole save file made by the format's writers around the given engine state.
inline std::vector<uint8_t> saveFileBytes(const std::vector<uint8_t>& state, double headerValue = 0.0)
{
    SaveHeader header;
    header.screenshot = testScreenshot();
    header.headerValue = headerValue;
    MemoryStream file;
    MemoryStream engineState;
    // An empty state skips the write but still gets its block, so the file keeps its full layout.
    if (!state.empty())
        engineState.write(state.data(), int32_t(state.size()));
    writeSaveHeader(file, header);
    writeSaveBlock(file, engineState);
    writeSaveTrailer(file, header);
    return bytesOf(file);
}

inline void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Low byte first: 0x1234 is stored as 34 12 00 00. The four bytes must already exist, since
    // nothing here grows the vector.
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    // Widened before the shift, because a byte above 127 moved up by 24 bits would not fit a
    // signed int.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return value;
}

} // namespace qm::test
