#include "camera/SceneCamera.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

constexpr uint16_t kNameLimit = 127;

} // namespace

SceneCamera::SceneCamera(Scene& scene, const char* name) : scene_(scene), name_(name ? name : "") {}

bool SceneCamera::reset(float fieldOfView)
{
    pose_ = Pose{};
    fieldOfView_ = fieldOfView < 0.0f ? kDefaultFieldOfView : fieldOfView;
    return true;
}

int32_t SceneCamera::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.shortLengthString(name_, kNameLimit);
    writePose(writer, pose_);
    writer.f32(fieldOfView_);
    return writer.result();
}

int32_t SceneCamera::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    std::string name = reader.shortLengthString(kNameLimit);
    const Pose pose = readPose(reader);
    const float fieldOfView = reader.f32();
    if (!reader.ok())
        return -1;
    name_ = std::move(name);
    pose_ = pose;
    fieldOfView_ = fieldOfView;
    return stream.tell() - start;
}

} // namespace qm
