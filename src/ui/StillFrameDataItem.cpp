/*
 * Holds what one overlay item shows and where it stands: it loads textures, movies, particles and
 * masks into the item, ties it to a parent, a model or the cursor, and builds the matrix for its
 * rectangle. The image handle is shared by pictures, movies and the font texture of a text, so
 * setting one kind of content first clears what belonged to another. Names, variants and the
 * animated and movie flags are remembered so that releaseDeviceResources and
 * restoreDeviceResources can drop and rebuild the textures around a device loss. Parents are
 * script references which the manager clears when an item goes, and the hit test inverts the
 * item's matrix.
 */
#include "ui/StillFrameDataItem.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzMeshStream.h"
#include "render/image/ImageCodecs.h"
#include "render/texture/DXTextureHandler.h"
#include "script/ScriptHost.h"
#include "ui/ItemMatrix.h"
#include "ui/StillFrameData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

// Turns degrees into radians: 180 times this is about 3.14159.
constexpr float kDegrees = 0.017453292f;

std::string lowerCut(const std::string& name)
{
    std::string out = name.substr(0, StillFrameDataItem::kNameLimit);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// False also when a handler exists but its texture could not be had, which lets setTexture try the
// same name again.
bool hasTexture(const TextureHandle& handle)
{
    const DXTextureHandler* h = handle.currentHandler();
    return h && h->texture();
}

} // namespace

StillFrameDataItem::StillFrameDataItem(StillFrameData& owner, std::string name)
    : owner_(owner), name_(std::move(name))
{
    // A new item starts with a fully transparent shadow.
    shadowColor.a = 0.0f;
}

void StillFrameDataItem::releaseScriptHandles()
{
    releaseScriptHandle();
    // The colours and frames are members with script handles of their own, which scripts may hold
    // apart from the item, so each handle has to go before the memory does.
    color.releaseScriptHandle();
    shadowColor.releaseScriptHandle();
    frame.releaseScriptHandle();
    maskFrame.releaseScriptHandle();
}

StillFrameDataItem::~StillFrameDataItem()
{
    releaseAll();
    image_.release(true);
    mask_.release(true);
}

// Image or mask by name; the same name, variant and a texture on hand keep what is there.
bool StillFrameDataItem::setTexture(const std::string& name, int32_t variant, bool mask, bool animated, bool quiet)
{
    TextureHandle& handle = mask ? mask_ : image_;
    int32_t& stored = mask ? maskVariant_ : imageVariant_;
    if (name.empty())
        return Log::error("Can't set empty texture name for stillframe [%s]", name_.c_str());
    // The animated flag is compared for images alone; nothing is stored for it on a mask, which a
    // restore always loads as not animated.
    if (variant == stored && handle.handler() && std::strcmp(handle.fileName(), name.c_str()) == 0 &&
        hasTexture(handle) && (mask || animated == imageAnimated_))
        return true;
    if (!mask) {
        imageMovie_ = false;
        imageAnimated_ = animated;
        // The glyphs draw from the texture on the image handle, so they go before it is replaced.
        // Setting a mask leaves a text as it is.
        destroyGlyphs(); // the item stops showing text
    }
    handle.release(true);
    // Stored even if the load below fails, because a later restore loads by this variant.
    stored = variant;
    const bool ok = allocateHandle(handle, name, variant, animated, quiet);
    // A screen shot as image switches the blur value to 1; other images leave it unchanged.
    if (!mask)
        if (const DXTextureHandler* current = handle.currentHandler(); current && current->isScreenShot())
            blur = 1;
    return ok;
}

bool StillFrameDataItem::allocateHandle(TextureHandle& handle, const std::string& name, int32_t variant,
                                        bool animated, bool quiet)
{
    handle.init(name.c_str(), TextureHandle::kFlat, 0, 0, 0);
    const uint32_t flags = animated ? TextureHandle::kAnimated : 0u;
    bool ok = handle.allocate(TextureHandle::kNormal, variant, flags, quiet);
    // Every frame is wanted on the device now, not at the registry's next allocate-all.
    for (int32_t frame = 0; frame <= handle.frameCount(); ++frame) {
        DXTextureHandler* h = handle.frame(frame);
        if (h && !h->texture() && !h->allocate()) {
            if (!quiet)
                Log::error("Can't allocate texture [%s](%i) for stillframe [%s]", name.c_str(), frame, name_.c_str());
            ok = false;
        }
    }
    return ok && handle.handler() != nullptr;
}

bool StillFrameDataItem::setVideo(const std::string& name)
{
    // Runs before the name is checked, so an empty name also clears the image, mask, text and
    // particle.
    releaseAll();
    if (name.empty())
        return Log::error("Can't set empty video name for stillframe [%s]", name_.c_str());
    DXTextureHandler* movie = openVideo(name);
    if (!movie)
        return false;
    // Size and blur are set here and not in openVideo, because a restore reopens the movie through
    // openVideo and must keep the values a script has set since.
    width = float(movie->width());
    height = float(movie->height());
    blur = 1;
    return true;
}

// The movie surface on the image handle, the movie playing from its first frame.
DXTextureHandler* StillFrameDataItem::openVideo(const std::string& name)
{
    image_.init(name.c_str(), TextureHandle::kFlat, 0, 0, 0);
    DXTextureHandler* movie = nullptr;
    if (image_.allocate(TextureHandle::kNormal, 0, 0, true))
        movie = image_.handler();
    // A name that loads as something other than a movie is refused, and its surface is given back.
    if (!movie || movie->kindId() != DXTextureHandler::kMovie) {
        image_.release(true);
        Log::error("Can't create video surface [%s] for stillframe [%s]", name.c_str(), name_.c_str());
        return nullptr;
    }
    if (!movie->openMovie()) {
        Log::error("Can't play video [%s] on stillframe [%s]", name.c_str(), name_.c_str());
        return nullptr;
    }
    // Set only once the movie plays; restoreDeviceResources chooses between openVideo and a plain
    // load by this flag.
    imageMovie_ = true;
    imageAnimated_ = false;
    return movie;
}

bool StillFrameDataItem::setParticle(const std::string& name)
{
    const std::string key = lowerCut(name);
    // Setting the effect already held leaves it running and does not start it over.
    if (particle_ && particle_->resourceName() == key)
        return true;
    particle_.reset();
    // An empty name takes away the particle and its mask. A change to another effect keeps the
    // mask.
    if (key.empty()) {
        particleMask_ = ImageBuffer();
        hasParticleMask_ = false;
        return true;
    }
    // The effect starts at the middle of the rectangle: an item 64 wide gets particleX 32.
    particleX = width / 2;
    particleY = height / 2;
    particle_ = owner_.host().createParticle(key, name_);
    if (!particle_)
        return Log::error("Can't create particle [%s] for sf [%s]", key.c_str(), name_.c_str());
    // Overlay units are divided by 100 for the particle, so x = 512 becomes 5.12.
    particle_->moveTo(x * 0.01f, y * 0.01f, 0.0f);
    if (!particle_->shown()) {
        Log::info("%s particle [%s] (%s)", "Show", name_.c_str(), key.c_str());
        particle_->show();
    }
    if (particle_->paused()) {
        Log::info("%s particle [%s] (%s)", "Play", name_.c_str(), key.c_str());
        particle_->setPaused(false);
    }
    return true;
}

bool StillFrameDataItem::pauseParticle(bool pause)
{
    if (!particle_)
        return false;
    // Resuming also restarts the emitters; pausing only stops the effect where it is.
    particle_->setPaused(pause);
    if (!pause)
        particle_->restartEmitters();
    return true;
}

bool StillFrameDataItem::resetParticle()
{
    if (!particle_)
        return false;
    // Only the world time is filled in; the other values of the step keep their defaults.
    FrameTimeStep now;
    now.world.time = owner_.host().worldTime();
    particle_->reset(now);
    return true;
}

bool StillFrameDataItem::setParticleMask(const std::string& name)
{
    if (!particle_)
        return Log::error("Fail setup particle mask for SF [%s]: Assign particle first", name_.c_str());
    // The old mask goes before the new one is read, so a failed load leaves the item without a
    // mask, and an empty name is the way to remove it.
    particleMask_ = ImageBuffer();
    hasParticleMask_ = false;
    if (name.empty())
        return true;
    std::vector<uint8_t> bytes;
    if (!owner_.host().readDataFile(name + ".png", bytes)) {
        Log::resourceError("\t\tFailed load resource [%s%s] with mask [%s]: NOT FOUND", name.c_str(), ".png", "");
        return false;
    }
    if (bytes.empty())
        return Log::error("Failed load particle mask image [%s] for SF [%s]", name.c_str(), name_.c_str());
    // An image that decodes to no width or height counts as a failure, so the flag promises a mask
    // with at least one pixel.
    hasParticleMask_ = loadImageFromMemory(uint32_t(bytes.size()), particleMask_, bytes.data(), false) &&
                       particleMask_.width() > 0 && particleMask_.height() > 0;
    return hasParticleMask_;
}

void StillFrameDataItem::setColor(float r, float g, float b, float a)
{
    color.r = r, color.g = g, color.b = b, color.a = a;
}

void StillFrameDataItem::setRect(float px, float py, float w, float h)
{
    x = px, y = py, width = w, height = h;
}

void StillFrameDataItem::releaseAll()
{
    releaseAllButImage();
    image_.release(true);
    imageMovie_ = false;
}

void StillFrameDataItem::releaseAllButImage()
{
    destroyGlyphs();
    particle_.reset();
    particleMask_ = ImageBuffer();
    hasParticleMask_ = false;
    mask_.release(true);
}

// Notes which textures the device takes with it: only those come back.
void StillFrameDataItem::releaseDeviceResources()
{
    if (glyphs_)
        glyphs_->releaseBuffer();
    // The old flag is kept with "or": a second release before the restore finds no handler and
    // would otherwise forget that a texture was lost.
    imageLost_ = imageLost_ || image_.handler() != nullptr;
    maskLost_ = maskLost_ || mask_.handler() != nullptr;
    image_.release(true);
    mask_.release(true);
}

// What lost its texture is allocated again; the item's size, blur, particle and text stay.
// Animated textures come back animated, a movie as a movie surface.
bool StillFrameDataItem::restoreDeviceResources()
{
    // The handler test leaves alone a texture that was set between the release and the restore.
    if (imageLost_ && image_.name()[0] && !image_.handler()) {
        if (imageMovie_)
            openVideo(image_.name());
        else
            allocateHandle(image_, image_.name(), imageVariant_, imageAnimated_);
    }
    if (maskLost_ && mask_.name()[0] && !mask_.handler())
        allocateHandle(mask_, mask_.name(), maskVariant_, false);
    imageLost_ = maskLost_ = false;
    return true;
}

// The attach methods for images and models begin with this, so a refused or failed attach leaves
// the item following nothing, and an earlier link does not survive it.
void StillFrameDataItem::clearLink()
{
    link_ = 0;
    parent_ = {};
    attached = false;
    ax = ay = 0;
}

// A parent that would (through its own parents) follow this item is refused.
bool StillFrameDataItem::attachImage(StillFrameDataItem* image)
{
    clearLink();
    if (!image)
        return false;
    // Walks up from the new parent. If A follows B and B is now attached to A, the walk goes A, B
    // and meets this item. An item attached to itself is caught at the first step. Other loops
    // climb the parents without a limit and would not end on a cycle.
    for (StillFrameDataItem* up = image; up; up = up->attachedImage())
        if (up == this)
            return Log::scriptError("Image [%s] can't follow [%s]: it follows this image", name_.c_str(),
                                    image->name().c_str());
    // The distance at this moment is kept: an item at x = 120 on a parent at 100 gets ax = 20.
    ax = x - image->x;
    ay = y - image->y;
    parent_ = ScriptRef<StillFrameDataItem>(image);
    return true;
}

bool StillFrameDataItem::attachModel(const std::string& name)
{
    clearLink();
    const uint32_t object = owner_.host().findObject(name);
    if (!object)
        return Log::error("Can't find game object with name [%s]", name.c_str());
    link_ = object;
    return true;
}

bool StillFrameDataItem::attachModel(const std::string& name, const std::string& action)
{
    clearLink();
    const uint32_t object = owner_.host().findObject(name);
    if (!object)
        return Log::error("Can't find game object with name [%s]", name.c_str());
    const int32_t zone = owner_.host().actionZone(object, action);
    // The zone has to fit the one byte that the link leaves for it.
    if (zone < 0 || zone > 255)
        return Log::scriptError("model [%s] action name invalid: >>[%s]<< ", name.c_str(), action.c_str());
    // Object in the low 24 bits, zone in the top 8: object 0x12 with zone 3 gives 0x03000012.
    link_ = (object & 0x00FFFFFFu) | uint32_t(zone) << 24;
    return true;
}

void StillFrameDataItem::attach(bool follow)
{
    attached = follow;
    if (follow) {
        // Keeps the item's distance from the cursor, so it need not jump when it starts to follow:
        // x = 300 with the cursor at 280 gives ax = 20.
        ax = x - owner_.host().cursorX();
        ay = y - owner_.host().cursorY();
    }
}

void StillFrameDataItem::deattach()
{
    clearLink();
}

void StillFrameDataItem::forgetParent(const StillFrameDataItem* going)
{
    // Without the test for null, an item that has no parent would match a null argument.
    if (going && parent_.get() == going)
        parent_ = {};
}

int32_t StillFrameDataItem::childsCount() const
{
    int32_t n = 0;
    // Counts direct followers, not the followers of those, by a pass over the whole array.
    for (const auto& item : owner_.items())
        if (item && item->attachedImage() == this)
            ++n;
    return n;
}

StillFrameDataItem* StillFrameDataItem::childsObject(int32_t index) const
{
    // Indexes start at 1, and n rises only for a follower, because the tests before it must hold
    // first. They follow array order, so deleting an item can change which follower an index
    // names.
    if (index >= 1) {
        int32_t n = 0;
        for (const auto& item : owner_.items())
            if (item && item->attachedImage() == this && ++n == index)
                return item.get();
    }
    Log::scriptError("[%s]:getChildObject(): Invalid index", name_.c_str());
    return nullptr;
}

bool StillFrameDataItem::setEvent(int32_t slot, const char* handler)
{
    return events_.set(slot, handler, ScriptObjectRef{kTypeName, name_.c_str(), this, nullptr});
}

bool StillFrameDataItem::hoverable() const
{
    // Relies on the mouse slots lying next to each other in number. An item without a handler in
    // this range is passed over by the manager's hover search, so one beneath it can be found.
    for (int32_t slot = S_EVENT_MOUSE_OVER; slot <= S_EVENT_MOUSE_UP; ++slot)
        if (hasHandler(slot))
            return true;
    return false;
}

int32_t StillFrameDataItem::setAnimFrames(int32_t frames)
{
    // A refused count leaves the old one in force, and the return value is the count that now
    // holds.
    if (frames <= 0) {
        Log::scriptError("Image [%s]: anim_frames must be above 0, not %i", name_.c_str(), frames);
        return animFrames;
    }
    animFrames = frames;
    return animFrames;
}

// Scaled, moved by (-rx, -ry), rotated, moved back and placed: the product of those five
// matrices written out, each value computed with the product's own operations in its order
// (its terms that are zero left out).
ItemMatrix StillFrameDataItem::buildTransform(float dx, float dy, float w, float h) const
{
    const float radians = angle * kDegrees;
    const float c = std::cos(radians), s = std::sin(radians);
    ItemMatrix r;
    // "+ 0.0f" turns a product of -0 into 0, as the sums of the general product give it: the
    // device sees the same bits either way.
    r.m[0][0] = w * c + 0.0f;
    r.m[0][1] = w * s + 0.0f;
    r.m[1][0] = h * -s + 0.0f;
    r.m[1][1] = h * c + 0.0f;
    // The pivot (rx, ry) is measured from the item's centre. At 90 degrees with rx = 10 and ry = 0
    // the turned offset is about (0, -10); adding the pivot back shifts the centre by (10, -10),
    // which keeps the pivot point in place.
    const float turnedX = -rx * c + -ry * -s;
    const float turnedY = -rx * s + -ry * c;
    r.m[3][0] = x + w / 2 + dx + (rx + turnedX);
    r.m[3][1] = y + h / 2 + dy + (ry + turnedY);
    return r;
}

bool StillFrameDataItem::hitTest(int32_t px, int32_t py) const
{
    // The point is taken back into the unit quad, so rotation needs no case of its own. If no
    // inverse can be had, the item is not hit.
    ItemMatrix inverse;
    if (!buildTransform(0, 0, width, height).invert(inverse))
        return false;
    float u = 0, v = 0;
    inverse.apply(float(px), float(py), u, v);
    // The quad spans -0.5 to 0.5 and its edge is outside. For x = 100 and width 64 without
    // rotation, 110 gives (110 - 132) / 64, about -0.34 and inside, while 100 gives exactly -0.5
    // and misses.
    return std::fabs(u) < 0.5f && std::fabs(v) < 0.5f;
}

} // namespace qm
