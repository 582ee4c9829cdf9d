#pragma once

#include "model/ModelLight.h"
#include "scene/light/KzLightData.h"

namespace qm {

// The scene's light records as mesh models embed them: read with the binary light reader
// and registered with the light data manager as "model.light".
class ModelLightRecordsOfScene final : public ModelLightRecords {
public:
    explicit ModelLightRecordsOfScene(LightDataManager& lights) : lights_(lights) {}

    int32_t read(DataStream& stream, std::unique_ptr<ModelLight>& out) override;
    bool registerLight(std::string_view owner, const ModelLight& light) override;

private:
    LightDataManager& lights_;
};

// One embedded light, holding its scene light.
class KzModelLight final : public ModelLight {
public:
    explicit KzModelLight(std::unique_ptr<KzLight> light) : light_(std::move(light)) {}

    const std::string& name() const override { return light_->name; }
    const std::string& bone() const override { return light_->bone; }
    const Pose& basePose() const override { return light_->basePose; }
    int32_t write(DataStream& stream) const override { return KzLight::writeBinary(stream, *light_); }
    void writeXml(XmlNode& parent) const override { light_->writeXml(parent); }
    void releaseTextures() override { light_->releaseTextures(); }
    const KzLight& light() const { return *light_; }

private:
    std::unique_ptr<KzLight> light_;
};

} // namespace qm
