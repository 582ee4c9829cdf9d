// A camera's visibility record over a scene of a few areas and portals (their counts from
// the first byte): a record that reads must write again, and a walk from what it read must
// stay within the scene's arrays.
#include <cstdint>
#include <cstdlib>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

namespace {

class Viewpoint : public qm::VisibilityViewpoint {
public:
    Viewpoint()
    {
        eye_.setMatrixAndSize(pose_, 0.2f);
        frustum_.setPerspective(90, 90, 0.1f, 100);
        frustum_.setView(pose_, pose_);
    }
    qm::Pose viewpointPose() const override { return pose_; }
    const qm::Intersection& pointVolume() const override { return eye_; }
    const qm::Intersection& viewFrustum() const override { return frustum_; }

private:
    qm::Pose pose_;
    qm::IntersectionSphere eye_;
    qm::IntersectionFrustum frustum_;
};

// Areas around the origin, each listing every portal; portals join neighbours.
void buildScene(qm::ScenePvs& pvs, uint8_t shape)
{
    const int32_t areas = shape & 3;
    const int32_t portals = (shape >> 2) & 3;
    for (int32_t i = 0; i < areas; ++i) {
        auto area = std::make_unique<qm::PvsArea>(&pvs);
        auto box = std::make_unique<qm::IntersectionOBBox>();
        qm::Pose at;
        at.translation = {0, 0, -4.0f * float(i)};
        box->setMatrixAndExtents(at, {3, 3, 3});
        area->boxes.push_back(std::move(box));
        for (int32_t p = 0; p < portals; ++p)
            area->portals.push_back(p);
        pvs.areas.push_back(std::move(area));
    }
    for (int32_t p = 0; p < portals; ++p) {
        auto portal = std::make_unique<qm::PvsPortal>(&pvs);
        qm::Pose at;
        at.translation = {0, 0, -2.0f - 4.0f * float(p)};
        portal->box.setMatrixAndExtents(at, {1, 1, 0.1f});
        portal->sides[0].area = areas > 0 ? p % areas : -1;
        portal->sides[1].area = areas > 1 ? (p + 1) % areas : -1;
        pvs.portals.push_back(std::move(portal));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::ScenePvs pvs;
        buildScene(pvs, data[0]);
        Viewpoint camera;
        qm::CameraVisibility walk(camera, pvs);
        qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
        if (walk.read(in) >= 0) {
            qm::MemoryStream out;
            if (walk.write(out) < 0)
                std::abort();
            walk.testPortals();
            walk.applyObjectVisibility();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
