#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "scene/sky/KzSkyDataInstance.h"

namespace qm {

class DataStream;
class SkyPainter;
class TextureHandle;
struct FrameTimeStep;

// A scene's sky: its four textures, weather and time of day, and the shared settings
// record whose current entry drives the engine's post-processing and fog values.
class Sky final : public ResourceUser {
public:
    enum Texture { SKY_MAIN = 0, SKY_CLOUDS = 1, SKY_RAIN = 2, SKY_FOG = 3 };
    static constexpr uint32_t FLAG_REGISTERED = 2;
    static constexpr uint32_t FLAG_PUSHED = 4;
    static constexpr int32_t kRenderTuningCount = 12;

    explicit Sky(ResourceRecord<KzSkyDataInstance>& settings);
    ~Sky() override;
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    const char* resourceUserName() const override { return settings_.name(); }

    bool push();
    bool pop();
    // The save-game record: phases, flags, weather, time of day. Reading leaves the sky
    // unregistered and not pushed.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
    // Scrolls the clouds and hands the current entry's values to the render tuning.
    bool update(const FrameTimeStep& step);
    // Draw the dome with the current entry's layers: through the shader table, or through
    // the fixed pipeline at details 0. False when the settings cannot be loaded.
    bool render(SkyPainter& painter);
    bool renderFixedFunction(SkyPainter& painter);

    // The engine's twelve render tuning floats that update writes.
    static void setRenderTuning(float* values);
    // Copies the current entry's twelve render values into the render tuning (also when
    // the scene becomes current, so its first frame draws with them); false without settings.
    bool copyRenderValues();

    // The entry of the current time of day and weather; null when the settings cannot
    // be loaded.
    const SkyEntry* currentEntry();
    TextureHandle& texture(int32_t index) { return *textures_[size_t(index)]; }
    // The texture the sky draws now; the water binds it when it has no reflection.
    TextureHandle& currentTexture() { return *textures_[size_t(currentTextureIndex)]; }
    const ResourceRecord<KzSkyDataInstance>& settings() const { return settings_; }

    float cloudPhaseU = 0.0f;
    float cloudPhaseV = 0.0f;
    uint32_t flags = 0;
    uint32_t weather = 0;   // clear, clouds, rain, fog
    uint32_t timeOfDay = 1; // morning, day, evening, nighttime
    int32_t currentTextureIndex = SKY_MAIN;

private:
    KzSkyDataInstance* loadedSettings();

    ResourceRecord<KzSkyDataInstance>& settings_;
    std::array<std::unique_ptr<TextureHandle>, 4> textures_;
};

} // namespace qm
