/*
 * Ties the still-frame overlay, the console, the edit box and the fonts together behind the
 * interface the render core uses. Outside code names items by slot and generation, and resolve
 * turns such a handle back into an item on each use. Per frame, tick updates the items and then
 * the console, and render draws. The flags record which device data exists, so that restoring is
 * not repeated and a release makes it due again.
 */
#include "ui/GuiSystem.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "render/RenderCore.h"
#include "render/font/KzFontHandler.h"
#include "render/texture/TextureHandle.h"
#include "script/ScriptObjectTable.h"

#include <algorithm>

namespace qm {

namespace {

OverlayItemHandle toOverlay(ScriptHandle handle)
{
    return {handle.slot, handle.generation};
}

} // namespace

GuiSystem::GuiSystem(RenderCore* core) : core_(core), stillFrames_(core)
{
    flags_ |= kConstructed;
}

// Console lines go while the overlay still has its items, and the overlay lets go of host and
// fonts before those are destroyed. The members' reverse destruction order then ends the console
// and edit box before the overlay they refer to.
GuiSystem::~GuiSystem()
{
    inputBox_.abandon();
    console_.deleteLines();
    stillFrames_.clear();
    stillFrames_.setHost(nullptr);
    stillFrames_.setFonts(nullptr);
    // Clears the slot only if it still holds this object's manager; one registered later by
    // someone else stays.
    if (core_ && fontSlot_ && core_->resourceManager(RenderResourceSlot::Font) == fontSlot_.get())
        core_->setResourceManager(RenderResourceSlot::Font, nullptr);
    if (fonts_)
        fonts_->releaseAll();
}

void GuiSystem::attachFonts(ResourceContext& context)
{
    fonts_ = std::make_unique<FontManager>(context);
    // The adapter refers to the font manager, so the manager has to be created first.
    fontSlot_ = std::make_unique<RenderResourceManagerOf<FontManager>>(*fonts_);
    stillFrames_.setFonts(fonts_.get());
    if (core_)
        core_->setResourceManager(RenderResourceSlot::Font, fontSlot_.get());
}

bool GuiSystem::onKey(int32_t key, bool pressed)
{
    // The edit box has precedence: a key it takes does not reach the mouse buttons.
    return inputBox_.onKey(key, pressed) || stillFrames_.onMouseButton(key, pressed);
}

void GuiSystem::setHost(std::unique_ptr<StillFrameHost> host)
{
    // The overlay is switched to the new host first, because the move below destroys the old one.
    stillFrames_.setHost(host.get());
    host_ = std::move(host);
}

StillFrameDataItem* GuiSystem::resolve(OverlayItemHandle handle) const
{
    void* entry = ScriptObjectTable::resolve(ScriptHandle{handle.slot, handle.generation});
    if (!entry)
        return nullptr;
    // The handle may name any script-visible object: only the overlay's own items count.
    for (const auto& owned : stillFrames_.items())
        if (owned && static_cast<ScriptReferable<StillFrameDataItem>*>(owned.get()) == entry)
            return owned.get();
    return nullptr;
}

OverlayItemHandle GuiSystem::createItem(std::string_view name)
{
    // A string_view need not end in a zero, which c_str() guarantees.
    const std::string text(name);
    StillFrameDataItem* item = stillFrames_.create(text.c_str());
    return item ? toOverlay(item->scriptHandle()) : OverlayItemHandle{};
}

OverlayItemHandle GuiSystem::findItem(std::string_view name)
{
    StillFrameDataItem* item = stillFrames_.find(std::string(name));
    return item ? toOverlay(item->scriptHandle()) : OverlayItemHandle{};
}

void GuiSystem::removeItem(OverlayItemHandle handle)
{
    if (StillFrameDataItem* item = resolve(handle))
        stillFrames_.remove(item);
}

// False for a dead handle, but also when a picture fails to load; in that case rectangle, colour
// and order have been applied already.
bool GuiSystem::placeItem(OverlayItemHandle handle, const OverlayItemPlacement& p)
{
    StillFrameDataItem* item = resolve(handle);
    if (!item)
        return false;
    item->setRect(p.x, p.y, p.width, p.height);
    item->setColor(p.color[0], p.color[1], p.color[2], p.color[3]);
    item->order = p.order;
    item->particleOrder = p.particleOrder;
    item->renderFlags = p.renderFlags;
    // The renderer's pictures may be missing (a splash file is optional): not reported.
    bool ok = item->setTexture(p.texture, 0, false, false, true);
    // The mask is tried even if the picture failed, as setTexture stands left of the &&. An empty
    // mask name drops the mask of an earlier placement.
    if (!p.mask.empty())
        ok = item->setTexture(p.mask, 0, true, false, true) && ok;
    else
        item->mask().release(true);
    return ok;
}

bool GuiSystem::itemPlacement(OverlayItemHandle handle, OverlayItemPlacement& out) const
{
    StillFrameDataItem* item = resolve(handle);
    if (!item)
        return false;
    out.x = item->x, out.y = item->y, out.width = item->width, out.height = item->height;
    out.color[0] = item->color.r, out.color[1] = item->color.g, out.color[2] = item->color.b;
    out.color[3] = item->color.a;
    out.texture = item->image().fileName();
    // No mask is given as an empty name, which placeItem takes as a request for none.
    out.mask = item->mask().handler() ? item->mask().fileName() : "";
    out.order = item->order;
    out.particleOrder = item->particleOrder;
    out.renderFlags = item->renderFlags;
    return true;
}

size_t GuiSystem::itemCount() const
{
    return size_t(stillFrames_.count());
}

void GuiSystem::tick(const FrameTimeStep& frame)
{
    FrameTimeStep world = frame;
    // The overlay reads its step as game time, so the world clock is put in its place.
    world.game = frame.world;
    stillFrames_.update(world);
    console_.refresh(consoleLog_ ? *consoleLog_ : Log::current());
}

void GuiSystem::render()
{
    // Only the time is known here; the other fields keep their defaults, and both clocks get the
    // same step.
    FrameTimeStep frame;
    frame.world.time = stillFrames_.host().worldTime();
    frame.game = frame.world;
    stillFrames_.render(frame);
}

void GuiSystem::clear()
{
    // The same order as in the destructor, but host and fonts stay connected, so new items can be
    // created afterwards.
    inputBox_.abandon();
    console_.deleteLines();
    stillFrames_.clear();
}

bool GuiSystem::createVertexBuffer()
{
    if (!stillFrames_.createVertexBuffer())
        return false;
    flags_ |= kVertexBuffer;
    return true;
}

bool GuiSystem::restoreDeviceResources()
{
    // Makes repeated calls harmless to the items; after a failure the flag stays clear and the
    // next call tries again.
    if (flags_ & kDeviceRestored)
        return true;
    if (!stillFrames_.restoreDeviceResources())
        return false;
    flags_ |= kDeviceRestored;
    return true;
}

void GuiSystem::releaseDeviceResources()
{
    stillFrames_.releaseDeviceResources();
    // With both flags clear, hasVertexBuffer answers false and the next restore does its work
    // again.
    flags_ &= ~(kVertexBuffer | kDeviceRestored);
}

void GuiSystem::forgetDeviceObjects()
{
    stillFrames_.forgetDeviceObjects();
    flags_ &= ~(kVertexBuffer | kDeviceRestored);
}

} // namespace qm
