#pragma once

#include "model/KzMorphAnimationDataInstance.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class Model;
class MorphDataManager;

// One lip-sync track playing on one model together with its voice sound, the scene sound
// "<model>.morph". Main thread only.
class MorphInstance final : public ResourceUser {
public:
    using Record = ResourceRecord<KzMorphAnimationDataInstance>;
    static constexpr uint32_t PLAYING = 1u << 1;
    static constexpr uint32_t PUSHED = 1u << 3;
    // The save record's tags.
    static constexpr uint32_t kMorphFollows = 256;
    static constexpr uint32_t kNoMorph = 2048;

    // Null (logged) when the resource is broken.
    static std::unique_ptr<MorphInstance> create(Record& record, Model& model);
    MorphInstance(Record& record, Model& model) : record_(record), model_(model) {}
    ~MorphInstance() override;

    const char* resourceUserName() const override;

    bool push();
    bool pop();
    bool play();
    bool stop();
    // The eight shape weights at now (seconds of the frame clock); false without data.
    bool sample(double now, MorphFrame& out);
    double duration();

    // The save form of the model's morph (none: the no-morph tag); the start offset is
    // relative to now.
    static int32_t write(DataStream& stream, const MorphInstance* morph, double now);
    // out is null for the no-morph tag; negative for a broken record.
    static int32_t read(DataStream& stream, MorphDataManager& morphs, Model& model,
                        std::unique_ptr<MorphInstance>& out);

    uint32_t flags() const { return flags_; }
    double startTime() const { return startTime_; }
    Record& record() const { return record_; }
    std::string voiceName() const;

private:
    bool loadData();

    Record& record_;
    Model& model_;
    uint32_t flags_ = 0;
    double startTime_ = 0.0;
};

} // namespace qm
