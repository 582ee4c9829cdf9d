// The item's drawing: its particle and its image at their levels, with shadow and halo.
#include "core/time/FrameTimeStep.h"
#include "model/KzMeshStream.h"
#include "render/texture/DXTextureHandler.h"
#include "ui/ItemMatrix.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameDataItem.h"

#include <algorithm>
#include <cmath>

namespace qm {

// One pass of a layered draw. The particle and the image each draw when their order equals level;
// one whose order is higher lowers next to that order, so the caller learns which level is worth a
// pass. With particleOrder 2 and order 5, level 0 brings next down to at most 2, and level 2 draws
// the particle and offers 5. An early return leaves next alone.
void StillFrameDataItem::draw(int32_t level, int32_t& next, const FrameTimeStep& frameTime)
{
    if ((renderFlags & kSceneModes) && !owner_.host().showsScene())
        return;
    const DXTextureHandler* current = image_.currentHandler();
    if (!visible || !current || !current->texture())
        return;
    if (x > 1024.0f || x + width < 0.0f || y > 768.0f || y + height < 0.0f)
        return;
    if (particle_) {
        if (particleOrder == level) {
            particle_->renderToOverlay(frameTime);
            // The particle drew through the state cache: the overlay's own states go again.
            if (StillFrameRenderer* renderer = owner_.renderer())
                renderer->setFixedStates();
        } else if (particleOrder > level)
            next = std::min(next, particleOrder);
    }
    // Tested after the particle, so a fully transparent image does not keep its particle from
    // showing.
    if (color.a == 0.0f)
        return;
    if (order > level)
        next = std::min(next, order);
    if (order == level)
        drawImage(frameTime);
}

void StillFrameDataItem::drawImage(const FrameTimeStep& frameTime)
{
    StillFrameRenderer* renderer = owner_.renderer();
    if (!renderer)
        return;
    ItemDrawState s;
    s.image = image_.currentHandler();
    s.mask = mask_.currentHandler();
    s.renderFlags = renderFlags;
    s.sharp = sharp && !showsText();
    s.wrapImage = wrapImage;
    s.wrapMask = wrapMask;
    s.frame[0] = frame.x, s.frame[1] = frame.y, s.frame[2] = frame.dx, s.frame[3] = frame.dy;
    // A running cell animation shows one cell of a horizontal strip: with frame.x 0, frame.dx 1
    // and 4 cells, cell 2 gives a width of 0.25 starting at 0.5.
    if (animCell_ >= 0 && animFrames > 0) {
        s.frame[2] = frame.dx / float(animFrames);
        s.frame[0] = frame.x + float(animCell_) * s.frame[2];
    }
    s.maskFrame[0] = maskFrame.x, s.maskFrame[1] = maskFrame.y;
    s.maskFrame[2] = maskFrame.dx, s.maskFrame[3] = maskFrame.dy;
    renderer->setItemStates(s);
    drawQuad(0, 0, 1.0f);
    if (blur > 0 && owner_.host().blurHalos()) {
        float power = blurPower * 2.5f;
        if (blurSpeed != 0.0f) {
            const float t = float(frameTime.world.time);
            power *= std::sin(blurSpeed * t + blurSpeed * 0.5f) * std::cos(blurSpeed * t);
        }
        // Each ring lays eight copies around the item. Dividing by the root puts the diagonal
        // copies at the same distance as the straight ones: power 5 and ring 2 give 10 units, or
        // about 7.07 on each axis. The alpha factor falls outwards, 1/3 and then 1/5.
        for (int32_t ring = 1; ring <= blur; ++ring) {
            const float factor = 1.0f / float(2 * ring + 1);
            for (int32_t j = -1; j <= 1; ++j)
                for (int32_t k = -1; k <= 1; ++k) {
                    if (j == 0 && k == 0)
                        continue;
                    const float d = power * float(ring) / std::sqrt(float(j * j + k * k));
                    drawQuad(d * float(j), d * float(k), factor);
                }
        }
    }
    renderer->resetItemStates(s);
}

void StillFrameDataItem::drawQuad(float dx, float dy, float alphaFactor)
{
    StillFrameRenderer* renderer = owner_.renderer();
    // The shadow goes first because depth testing is off and the later quad lies on top. Halo
    // copies pass here too, so each has its own shadow.
    if (shadowColor.a > 0.0f)
        renderer->drawQuad(buildTransform(dx + float(shadowDx), dy + float(shadowDy), width + float(shadowDw),
                                          height + float(shadowDh)),
                           shadowColor.packed(alphaFactor), glyphs_.get());
    renderer->drawQuad(buildTransform(dx, dy, width, height), color.packed(alphaFactor), glyphs_.get());
}

} // namespace qm
