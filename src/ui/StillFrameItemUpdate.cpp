// The item's timed effects and per-frame step.
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "render/texture/DXTextureHandler.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameDataItem.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qm {

namespace {

// An offset of this size, of either sign, releases its axis: followTargets() then leaves that
// coordinate to what was set before.
bool freeAxis(float offset)
{
    return std::fabs(offset) >= StillFrameDataItem::kFreeAxis;
}

// The order in which finished effects report.
constexpr int32_t kReportOrder[] = {SFE_ROTATE, SFE_ANIMATE, SFE_TEXTURE_ANIMATE, SFE_SHOW,
                                    SFE_HIDE,   SFE_MOVE,    SFE_SIZE};

// One generator with a fixed seed serves all items, so the sequence repeats from run to run and
// depends on the order in which items draw from it.
std::minstd_rand& random()
{
    static std::minstd_rand generator(12345);
    return generator;
}

} // namespace

// Starts an effect from the item's present state. The targets mx, my, sx, sy and av must be in
// place before the call, because the distances to them are taken here. A zero duration makes the
// rate infinite; the next update then gets a progress that is infinite or NaN, not below 1, and
// finishes the effect at once.
void StillFrameDataItem::setEffect(int32_t kind, float duration)
{
    if (kind < SFE_NONE || kind >= SFE_COUNT) {
        Log::scriptError("Image [%s]: unknown effect %i", name_.c_str(), kind);
        return;
    }
    if (kind == SFE_NONE) {
        clearEffects();
        return;
    }
    const float now = float(owner_.host().worldTime());
    effectRate_[size_t(kind)] = 1.0f / duration;
    effectStart_[size_t(kind)] = now;
    effectBits_ |= 1u << kind;
    switch (kind) {
    case SFE_SHOW:
        // The start is moved back so that the fade goes on from the present alpha: with alpha 0.25
        // and a duration of 2, it lies 0.5 in the past and progress begins at 0.25. Dropping the
        // opposite fade keeps the two from both writing alpha.
        effectStart_[SFE_SHOW] = now - duration * color.a;
        effectBits_ &= ~(1u << SFE_HIDE);
        break;
    case SFE_HIDE:
        // Hiding counts from full alpha: alpha 0.25 with a duration of 2 sets the start 1.5 back,
        // and 1 - 0.75 gives 0.25 again.
        effectStart_[SFE_HIDE] = now - duration * (1.0f - color.a);
        effectBits_ &= ~(1u << SFE_SHOW);
        break;
    case SFE_MOVE:
    case SFE_TRACE:
        // The offset from the target shrinks to zero as the move runs. From x 10 to mx 110 it is
        // -100, and at progress 0.25 the item stands at 110 - 75 = 35.
        moveOffset_[0] = x - mx;
        moveOffset_[1] = y - my;
        break;
    case SFE_SIZE:
        sizeDiff_[0] = width - sx;
        sizeDiff_[1] = height - sy;
        break;
    case SFE_ROTATE:
        angleDiff_ = angle - av;
        break;
    default:
        break;
    }
}

bool StillFrameDataItem::testEffect(int32_t kind) const
{
    // The range test comes first, as a shift by a negative or too large count is undefined.
    return kind >= 0 && kind < SFE_COUNT && (effectBits_ & (1u << kind)) != 0;
}

// Stops the effects where they are: values do not jump to their targets and no action event is
// sent.
void StillFrameDataItem::clearEffects()
{
    effectBits_ = 0;
    effectStart_.fill(0.0f);
    effectRate_.fill(0.0f);
}

// Emitter points from the mask (a grid of at most the mask's own size), then the step.
void StillFrameDataItem::updateParticle(const FrameTimeStep& frame)
{
    if (!particle_ || !visible || !particle_->ready())
        return;
    std::vector<OverlayParticle::Point>& points = particle_->emitterPoints();
    points.clear();
    if (hasParticleMask_) {
        // Whole turns of a scrolled rectangle are dropped, 2.25 becoming 0.25. A value of exactly
        // 1 stays, so a full-size rectangle does not shrink to nothing.
        float f[4] = {this->frame.x, this->frame.y, this->frame.dx, this->frame.dy};
        for (float& v : f)
            if (std::isfinite(v) && v > 1.0f)
                v -= std::floor(v);
        const int32_t mw = particleMask_.width(), mh = particleMask_.height();
        // One sample for two screen units, capped by the mask: a width of 200 asks for 100
        // columns, and a mask 64 pixels wide allows 64. A negative size gives no samples.
        const int32_t columns = std::min<int32_t>(int32_t(std::max(0.0f, std::ceil(width / 2))), mw);
        const int32_t rows = std::min<int32_t>(int32_t(std::max(0.0f, std::ceil(height / 2))), mh);
        const int32_t bpp = particleMask_.bytesPerPixel(), row = particleMask_.rowBytes();
        for (int32_t i = 0; i < columns; ++i)
            for (int32_t n = 0; n < rows; ++n) {
                const float u = std::clamp(f[0] + f[2] * float(i) / (width / 2), 0.0f, 0.99999f);
                const float v = std::clamp(f[1] + f[3] * float(n) / (height / 2), 0.0f, 0.99999f);
                const int32_t px = std::clamp(int32_t(float(mw) * u), 0, mw - 1);
                const int32_t py = std::clamp(int32_t(float(mh) * v), 0, mh - 1);
                // The first byte of the pixel is the chance of a point. The draw lies in 0 to 254,
                // so 255 passes every time, 127 about half the time, and 0 is ruled out by its own
                // test.
                const uint8_t m = particleMask_.pixels()[size_t(py) * size_t(row) + size_t(px) * size_t(bpp)];
                if (m != 0 && int32_t(m) >= int32_t(random()() % 255))
                    points.push_back({(x + 2.0f * float(i)) * 0.01f, (768.0f - (y + 2.0f * float(n))) * 0.01f, 0});
            }
        particle_->setEmissionPower(particleMaskPower);
    }
    const size_t count = points.size();
    // Shuffles the points, which were gathered column by column, with five swaps for each. The
    // test on count also keeps the remainder from dividing by zero.
    for (size_t k = 0; count > 1 && k < 5 * count; ++k)
        std::swap(points[k % count], points[random()() % count]);
    particle_->update(frame);
    // Overlay units become particle units at a hundredth, with y turned upwards: x 200 and y 168
    // without offsets give 2 and 6. The move sits between the two update phases and uses the
    // position stored by the previous step.
    particle_->moveTo((x + particleX) * 0.01f, (768.0f - (y + particleY)) * 0.01f, 0.0f);
    particle_->updateSecondPhase(frame);
}

// Later sources win: a link sets both axes, a parent replaces the axes that are not free, and the
// cursor does the same after it.
void StillFrameDataItem::followTargets(float& px, float& py)
{
    if (link_ != 0) {
        float sx0 = 0, sy0 = 0;
        // The link packs the object handle in its low 24 bits and the action zone above them:
        // 0x03000012 is zone 3 of object 0x12. A failed lookup clears the link, so the error is
        // logged once and not at each step.
        const uint32_t object = link_ & 0x00FFFFFFu;
        switch (owner_.host().linkPosition(object, int32_t(link_ >> 24), sx0, sy0)) {
        case StillFrameHost::LinkState::Ok:
            px = sx0 + ax;
            py = sy0 + ay;
            break;
        case StillFrameHost::LinkState::Broken:
            Log::error("Broken link to game object [%i] at stillframe [%s]", int32_t(object), name_.c_str());
            link_ = 0;
            break;
        case StillFrameHost::LinkState::NotModel:
            Log::error("Linked object [%i] must be a model at stillframe [%s]", int32_t(object), name_.c_str());
            link_ = 0;
            break;
        }
    }
    if (const StillFrameDataItem* parent = parent_.get()) {
        if (!freeAxis(ax))
            px = parent->x + ax;
        if (!freeAxis(ay))
            py = parent->y + ay;
    }
    if (attached) {
        if (!freeAxis(ax))
            px = owner_.host().cursorX() + ax;
        if (!freeAxis(ay))
            py = owner_.host().cursorY() + ay;
    }
}

// Steps the particle, movie, scrolling, followed position and effects, in that order. New geometry
// is gathered in locals and stored before completion events go out, so handlers see the final
// values. A handler may remove the item, which is why self is checked after each event and nothing
// of the item is touched once it is gone.
void StillFrameDataItem::update(const FrameTimeStep& frame)
{
    const ScriptRef<StillFrameDataItem> self(this);
    updateParticle(frame);
    // A finished movie lets its texture go before the handler runs, which may start another.
    if (imageMovie_) {
        const DXTextureHandler* movie = image_.currentHandler();
        if (!movie || !movie->isMoviePlaying()) {
            image_.release(true);
            imageMovie_ = false;
            owner_.sendEvent(this, S_EVENT_ACTION);
            if (!self.get())
                return;
        }
    }
    const float step = float(frame.world.step);
    this->frame.scroll(step);
    maskFrame.scroll(step);
    float px = x, py = y, w = width, h = height, a = angle;
    followTargets(px, py);
    uint32_t finished = 0;
    if (effectBits_ != 0) {
        const float now = float(frame.world.time);
        auto progress = [&](int32_t k) { return (now - effectStart_[size_t(k)]) * effectRate_[size_t(k)]; };
        // Tells whether an effect still runs and gives its progress; one that has reached 1 is
        // marked in finished, while its bit stays set until the report loop. Started at 10 with a
        // duration of 4, it is at 0.25 at time 11.
        auto runs = [&](int32_t k, float& f) {
            if (!(effectBits_ & (1u << k)))
                return false;
            f = progress(k);
            if (f < 1.0f)
                return true;
            finished |= 1u << k;
            return false;
        };
        float f = 0;
        if (runs(SFE_ROTATE, f))
            a = av + (1.0f - f) * angleDiff_;
        else if (finished & (1u << SFE_ROTATE))
            a = av;
        if (runs(SFE_TEXTURE_ANIMATE, f) && textureFrameFps != 0.0f) {
            const int32_t n = image_.frameCount();
            // The position is a fraction of the whole sequence. With n 9, 10 frames a second and a
            // step of 0.1, it advances by 0.1. When looping, a negative speed wraps from -0.1 to
            // 0.9; otherwise it stops at either end.
            float t = std::fmod(textureFrameFps * step / float(n + 1), 1.0f);
            if (std::isfinite(t)) {
                textureFramePos += t;
                if (textureFrameLoop) {
                    if (textureFramePos > 1.0f)
                        textureFramePos = std::fmod(textureFramePos, 1.0f);
                    if (textureFramePos < 0.0f)
                        textureFramePos = std::fmod(textureFramePos, 1.0f) + 1.0f;
                } else
                    textureFramePos = std::clamp(textureFramePos, 0.0f, 1.0f);
                if (!std::isfinite(textureFramePos))
                    textureFramePos = 0.0f;
                image_.setCurrentFrame(std::min(n, int32_t(float(n) * textureFramePos)));
            }
        }
        if (runs(SFE_ANIMATE, f)) {
            // The cell follows from elapsed time, not from the last cell, so long steps lose
            // nothing: speed 8 after 1.4 gives 11, which is cell 3 of 4. A negative speed leaves a
            // negative remainder, raised by the cell count below.
            const double cells = std::floor(double(animSpeed) * double(now - effectStart_[SFE_ANIMATE]));
            const double frames = double(std::max(1, animFrames));
            animCell_ = std::isfinite(cells) ? int32_t(std::fmod(cells, frames)) : 0;
            if (animCell_ < 0)
                animCell_ += int32_t(frames);
        } else if (finished & (1u << SFE_ANIMATE)) {
            // Without a cell, drawImage() shows the whole frame rectangle again.
            animCell_ = -1;
        }
        if (effectBits_ & (1u << SFE_SHOW)) {
            visible = true;
            color.a = runs(SFE_SHOW, f) ? f : 1.0f;
        }
        if (effectBits_ & (1u << SFE_HIDE)) {
            // The item must stay visible while it fades, or draw() would skip it; it is switched
            // off when the fade ends.
            visible = true;
            if (runs(SFE_HIDE, f)) {
                color.a = 1.0f - f;
            } else {
                visible = false;
                color.a = 0.0f;
            }
        }
        if (runs(SFE_MOVE, f)) {
            px = mx + (1.0f - f) * moveOffset_[0];
            py = my + (1.0f - f) * moveOffset_[1];
        } else if (finished & (1u << SFE_MOVE)) {
            px = mx;
            py = my;
        }
        if (runs(SFE_SIZE, f)) {
            w = sx + (1.0f - f) * sizeDiff_[0];
            h = sy + (1.0f - f) * sizeDiff_[1];
        } else if (finished & (1u << SFE_SIZE)) {
            w = sx;
            h = sy;
        }
        // Tracing does not go through runs() and so does not finish by elapsed time; it replaces
        // any position a move has set. The distance test avoids dividing by zero when the item is
        // already at the cursor.
        if (effectBits_ & (1u << SFE_TRACE)) {
            const float dx = owner_.host().cursorX() + ax - x, dy = owner_.host().cursorY() + ay - y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float rate = effectRate_[SFE_TRACE];
            const float s = rate != 0.0f ? (now - effectStart_[SFE_TRACE]) / rate : 0.0f;
            if (distance > 0.0f && std::isfinite(s)) {
                px = x + s * dx / distance;
                py = y + s * dy / distance;
            }
        }
        finished &= ~(1u << SFE_TRACE);
    }
    x = px, y = py, width = w, height = h, angle = a;
    for (const int32_t k : kReportOrder) {
        if (!(finished & (1u << k)))
            continue;
        // The effect is cleared before its event, so a handler that starts the same kind again
        // keeps the new start and rate.
        effectBits_ &= ~(1u << k);
        effectStart_[size_t(k)] = 0.0f;
        effectRate_[size_t(k)] = 0.0f;
        owner_.sendEvent(this, S_EVENT_ACTION);
        if (!self.get())
            return;
    }
}

} // namespace qm
