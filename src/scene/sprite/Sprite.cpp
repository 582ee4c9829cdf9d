/*
 * Keeps a sprite's element states in step with its model and allocates element textures for
 * showing. initialize() builds one state per model element; showing the sprite adds it to
 * SpriteContext and allocates textures for its visible elements, and hiding it reverses both. An
 * element's kVisible flag outlives hiding the sprite, so the same elements come back with it,
 * while kRegistered marks an allocated texture. drawElement() needs both flags and orders elements
 * by a key made from their depth.
 */
#include "scene/sprite/Sprite.h"

#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzModelSprite.h"
#include "render/texture/DXTextureHandler.h"
#include "scene/Scene.h"
#include "scene/sprite/SpriteContext.h"
#include "scene/sprite/SpriteHost.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

// Textures of sprite elements are allocated with the default quality of screen pictures.
constexpr uint32_t kElementTextureFlags = 768;

// UNAVAILABLE alone is not enough: an entry whose header did load still counts as present.
bool fileMissing(const ResourceEntryBase& entry)
{
    return entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::HEADER_LOADED);
}

// An entry already marked UNAVAILABLE is not tried again.
void loadModelHeader(Sprite::Record& record)
{
    ResourceEntry<KzModelData>& entry = record.entry();
    if (!entry.data() && !entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::HEADER_LOADED))
        entry.loadHeader(nullptr);
}

// A zero-length row has no direction, so it is left as it is.
Pose normalizedRows(const Pose& pose)
{
    Pose out = pose;
    for (Vector3& row : out.rotation.row)
        if (length(row) > 0.0f)
            row = normalize(row);
    return out;
}

// rfind at position 0 is a prefix test: "bg-sky" matches, "bg" and "my-bg-sky" do not.
bool isBackground(const std::string& name)
{
    return name == "background" || name.rfind("bg-", 0) == 0;
}

} // namespace

// Null when the model file is missing; otherwise a sprite allocated with new, which has no
// elements until initialize().
Sprite* Sprite::createInScene(bool noName, Record& record, SpriteHost& host, Scene* scene, const char* name)
{
    loadModelHeader(record);
    if (fileMissing(record.entry()))
        return nullptr;
    return new Sprite(record, host, scene, noName ? nullptr : name);
}

Sprite::Sprite(Record& record, SpriteHost& host, Scene* scene, const char* name)
    : ScriptHeldObject(record.name()), record_(record), host_(host), scene_(scene)
{
    instanceName_ = recordName(name ? name : "");
    // Its elements need the model while it is hidden too.
    record_.hold();
}

Sprite::~Sprite()
{
    // This comes before releaseElements() because pop() walks elements_ to unregister them.
    if (flags_ & kPushed) {
        Log::error("Sprite Destructor: Object [%s] is registered: Unregister before release", instanceName_.c_str());
        pop(false);
    }
    releaseElements();
    record_.unhold();
    releaseScriptHandle();
}

int32_t Sprite::parentSceneId() const
{
    if (!scene_) {
        GameObject::error(this, "Memory broken in GameObject index access");
        return 0;
    }
    return scene_->id();
}

// Looked up afresh on each call, and null while the entry has no data. The kind check is what
// makes the downcast valid.
const KzModelSprite* Sprite::model() const
{
    const KzModelData* data = record_.entry().data();
    if (!data || !data->model || data->model->kind() != KzModel::KIND_SPRITE)
        return nullptr;
    return static_cast<const KzModelSprite*>(data->model.get());
}

// True even when the model is missing: the sprite then has no elements. An empty instance name
// skips element setup altogether.
bool Sprite::initialize(const Pose& pose)
{
    pose_ = normalizedRows(pose);
    invertRigidPose(pose_, inversePose_);
    if (instanceName_.empty())
        return true;
    if (model())
        initElements();
    else
        Log::error("Can't create sprite [%s]: resource not found", name());
    return true;
}

void Sprite::releaseElements()
{
    for (SpriteElementState& e : elements_)
        e.texture.release(true);
    elements_.clear();
}

// The caller must have checked model(), which is used here untested. States match the model's
// sprites by position and start hidden, except backgrounds.
void Sprite::initElements()
{
    releaseElements();
    const KzModelSprite* m = model();
    elements_.resize(m->sprites.size());
    for (size_t i = 0; i < elements_.size(); ++i) {
        elements_[i].index = uint32_t(i);
        if (isBackground(m->sprites[i].id))
            elements_[i].flags |= SpriteElementState::kVisible;
    }
}

void Sprite::release()
{
    releaseElements();
}

// Lower-cases at most the first 128 characters and compares them with the ids as stored, so
// "BG-Main" finds "bg-main" but an id stored with capitals is never found. The first of duplicate
// ids wins; -1 means none.
int32_t Sprite::findElement(const char* name) const
{
    const KzModelSprite* m = model();
    if (!m || !name)
        return -1;
    std::string lower(name, std::min<size_t>(std::char_traits<char>::length(name), 128));
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < m->sprites.size(); ++i)
        if (m->sprites[i].id == lower)
            return int32_t(i);
    return -1;
}

// Gives 1 when a matching element is visible, 0 when the matches are all hidden or there is no
// model, and -1 when nothing matches. A null name matches every element, and unlike in
// findElement() the name is not lower-cased.
int32_t Sprite::isElementVisible(const char* name) const
{
    const KzModelSprite* m = model();
    if (!m)
        return 0;
    if (elements_.empty())
        return -1;
    bool found = false;
    for (const SpriteElementState& e : elements_) {
        if (name && (e.index >= m->sprites.size() || m->sprites[e.index].id != name))
            continue;
        found = true;
        if (e.flags & SpriteElementState::kVisible)
            return 1;
    }
    return found ? 0 : -1;
}

std::string Sprite::elementName(const SpriteElementState& element) const
{
    const KzModelSprite* m = model();
    return m && element.index < m->sprites.size() ? m->sprites[element.index].id : std::string();
}

bool Sprite::setVisible(bool visible)
{
    if (((flags_ & kVisible) != 0) == visible)
        return true;
    Log::info("%s sprite %s", visible ? "Show" : "Hide", instanceName_.c_str());
    if (!visible) {
        flags_ &= ~kVisible;
        if (flags_ & kPushed)
            pop(true);
        return true;
    }
    // Raised before push(), which refuses an invisible sprite.
    flags_ |= kVisible;
    push();
    FrameTimeStep still;
    host_.captureTime(still, 0.0);
    subStepUpdate(still, 0);
    subStepLateUpdate(still, 0);
    return true;
}

void Sprite::hide()
{
    if (!(flags_ & kVisible))
        return;
    Log::info("%s sprite %s", "Hide", instanceName_.c_str());
    flags_ &= ~kVisible;
    if (flags_ & kPushed)
        pop(true);
}

// While the sprite is hidden only the flags change; push() allocates the texture later if the
// element is still visible.
void Sprite::setElementVisible(SpriteElementState& element, bool visible)
{
    if (((element.flags & SpriteElementState::kVisible) != 0) == visible)
        return;
    const char* action = visible ? "Show" : "Hide";
    if (model())
        Log::systemInfo("%s sprite element [%s.%s] (%s)", action, instanceName_.c_str(), elementName(element).c_str(),
                        name());
    else
        Log::systemInfo("%s sprite element [%s.%i] (%s)", action, instanceName_.c_str(), int32_t(element.index),
                        name());
    if (visible)
        element.flags |= SpriteElementState::kVisible | SpriteElementState::kShown;
    else
        element.flags &= ~(SpriteElementState::kVisible | SpriteElementState::kShown);
    if (!(flags_ & kVisible))
        return;
    if (visible) {
        registerElement(element);
        if (DXTextureHandler* handler = element.texture.currentHandler())
            handler->openMovie();
    } else {
        unregisterElement(element, true);
    }
}

bool Sprite::registerElement(SpriteElementState& element)
{
    const KzModelSprite* m = model();
    if (!m || element.index >= m->sprites.size())
        return Log::error("Sprite push: Can't get sprite source data");
    const std::string element_name = m->sprites[element.index].id;
    if (element.flags & SpriteElementState::kRegistered)
        return Log::error("Can't twice register sprite [%s] element [%s]", instanceName_.c_str(),
                          element_name.c_str());
    element.texture.release(true);
    element.texture.init(m->sprites[element.index].texture.c_str(), TextureHandle::kFlat, 0, 0, 0);
    if (!element.texture.allocateDefault(kElementTextureFlags, false))
        return Log::error("Fail push sprite [%s.%s]", instanceName_.c_str(), element_name.c_str());
    // Set only once the texture is allocated, so a failed element stays visible but unregistered,
    // a state drawElement() checks for.
    element.flags |= SpriteElementState::kRegistered;
    return true;
}

bool Sprite::unregisterElement(SpriteElementState& element, bool force)
{
    if (!(element.flags & SpriteElementState::kRegistered))
        return Log::error("Can't pop sprite [%s] element [%i]: register first", instanceName_.c_str(),
                          int32_t(element.index));
    element.texture.release(force);
    element.flags &= ~SpriteElementState::kRegistered;
    return true;
}

// A failing element does not stop the loop: the others still get their textures and the sprite
// stays in the context.
bool Sprite::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push object [%s] twice", instanceName_.c_str());
    if (!(flags_ & kVisible))
        return Log::error("Can't push invisible sprite: push only at visible phase");
    if (!SpriteContext::add(*this))
        return false;
    bool result = true;
    for (SpriteElementState& e : elements_)
        if ((e.flags & SpriteElementState::kVisible) && !registerElement(e))
            result = Log::error(" Can't push  %i element from sprite [%s]", int32_t(e.index), instanceName_.c_str());
    return result;
}

bool Sprite::pop(bool force)
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop sprite [%s]: push first", instanceName_.c_str());
    SpriteContext::remove(*this);
    bool result = true;
    // Hidden elements are skipped because setElementVisible() released their textures when it hid
    // them.
    for (SpriteElementState& e : elements_)
        if ((e.flags & SpriteElementState::kVisible) && !unregisterElement(e, force))
            result = Log::error(" Can't pop %i element from sprite [%s]", int32_t(e.index), instanceName_.c_str());
    return result;
}

bool Sprite::subStepLateUpdate(const FrameTimeStep&, uint32_t)
{
    // Clears kShown alone; kVisible stays so that the elements return with the sprite.
    if (!(flags_ & kVisible))
        for (SpriteElementState& e : elements_)
            e.flags &= ~SpriteElementState::kShown;
    return true;
}

// Draws only when level equals the element's key. A lower level returns the key, the level to call
// with to get it drawn; a higher one returns -2. The result is -1 when the pass is not 1 or the
// model lacks the element, and 0 when it was drawn or is hidden.
int32_t Sprite::drawElement(SpriteElementState& element, int32_t pass, int32_t level)
{
    if (!(element.flags & SpriteElementState::kVisible))
        return 0;
    const KzModelSprite* m = model();
    if (!(element.flags & SpriteElementState::kRegistered)) {
        Log::error("Can't render sprite [%s] element [%s]. Allocate data first", instanceName_.c_str(),
                   elementName(element).c_str());
        // Hiding the element makes later draws return early, so this error is not repeated for
        // each of them.
        setElementVisible(element, false);
        return 0;
    }
    if (pass != 1 || !m || element.index >= m->sprites.size())
        return -1;
    const SpriteElement& e = m->sprites[element.index];
    // Single precision, as the keys of depths such as 0.2 come out whole.
    const int32_t key = int32_t(100000000.0f - e.depth * 10000.0f);
    // Greater depth gives a smaller key: 0.2 gives 99998000 and 1 gives 99990000. Floats of this
    // size are 8 apart, so depths less than 0.0008 apart can share a key.
    if (key > level)
        return key;
    if (key < level)
        return -2;
    const int32_t mode = (e.spriteFlags & SpriteElement::kHasAlpha) ? 2 : 1;
    host_.drawQuad(mode, float(e.x), float(e.y), float(e.dx), float(e.dy), element.texture);
    return 0;
}

// Removal moves the last id into the freed place, so order is not kept: taking 3 from 3, 5, 7
// leaves 7, 5. Adding a listed id or removing an absent one does nothing.
void Sprite::setListed(std::vector<int32_t>& list, int32_t id, bool listed)
{
    const auto found = std::find(list.begin(), list.end(), id);
    if (listed && found == list.end()) {
        list.push_back(id);
    } else if (!listed && found != list.end()) {
        *found = list.back();
        list.pop_back();
    }
}

} // namespace qm
