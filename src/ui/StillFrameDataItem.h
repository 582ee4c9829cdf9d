#pragma once

#include "render/image/ImageBuffer.h"
#include "render/texture/TextureHandle.h"
#include "script/ScriptEvents.h"
#include "script/ScriptRef.h"
#include "ui/OverlayParticle.h"
#include "ui/StillFrameTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class DXTextureHandler;
class KzMeshStream;
class ScriptVariable;
class StillFrameData;
struct FrameTimeStep;
struct ItemMatrix;

// One image item of the overlay (script class "Image"): a rectangle of the 1024 x 768
// virtual screen showing a texture, an animated texture or a movie, optionally cut by a mask,
// with a colour, a shadow and a blur halo, a particle effect, 16 event slots and timed
// effects. It can follow another item, the cursor or a model's action zone. Owned by its
// manager; scripts and the renderer hold it by handle.
class StillFrameDataItem : public ScriptReferable<StillFrameDataItem> {
public:
    static constexpr const char* kClassName = "Image";
    static constexpr const char* kTypeName = "StillFrameDataItem";
    static constexpr int32_t kNameLimit = 127;
    // An offset this large leaves its axis free.
    static constexpr float kFreeAxis = 100000.0f;

    // Render flags (set by the renderer's post effects).
    static constexpr uint32_t kMaskAlphaAlone = 0x1;
    static constexpr uint32_t kSceneModes = 0x2;
    static constexpr uint32_t kSecondBlend = 0x4;
    static constexpr uint32_t kAlphaAsColor = 0x8;

    StillFrameDataItem(StillFrameData& owner, std::string name);
    ~StillFrameDataItem();
    StillFrameDataItem(const StillFrameDataItem&) = delete;
    StillFrameDataItem& operator=(const StillFrameDataItem&) = delete;

    const std::string& name() const { return name_; }
    StillFrameData& owner() { return owner_; }
    // Scripts lose the item and its colours and frames at once (it is unlinked).
    void releaseScriptHandles();

    // Content.
    // Quiet: a texture that cannot be had is not reported (the renderer's optional pictures).
    bool setTexture(const std::string& name, int32_t variant, bool mask, bool animated, bool quiet = false);
    bool setVideo(const std::string& name);
    bool setParticle(const std::string& name);
    bool pauseParticle(bool pause);
    bool resetParticle();
    bool setParticleMask(const std::string& name);
    // Text in a font ("name[.alignment]"; none keeps the font texture the item holds).
    bool setText(const std::string& text, float size, const char* font);
    bool setTextFromVariable(const ScriptVariable* variable, float size, const char* font);
    // For engine callers: auto width on, the item's font when none is given, its font size
    // when the size is negative. A missing item is ignored (false).
    static bool setTextKeepFont(const char* font, StillFrameDataItem* item, const std::string& text, float size);
    static bool setTextFromVariableKeepFont(const char* font, StillFrameDataItem* item,
                                            const ScriptVariable* variable, float size);
    void setColor(float r, float g, float b, float a);
    void setRect(float x, float y, float width, float height);
    void releaseAll();
    bool restoreDeviceResources();
    void releaseDeviceResources();

    // Attachments.
    bool attachImage(StillFrameDataItem* image);
    bool attachModel(const std::string& name);
    bool attachModel(const std::string& name, const std::string& action);
    void attach(bool follow);
    void deattach();
    StillFrameDataItem* attachedImage() const { return parent_.get(); }
    int32_t childsCount() const;
    StillFrameDataItem* childsObject(int32_t index) const;
    // Forgets a parent that is going.
    void forgetParent(const StillFrameDataItem* going);

    // Events.
    ScriptEvents& events() { return events_; }
    const ScriptEvents& events() const { return events_; }
    bool setEvent(int32_t slot, const char* handler);
    bool hasHandler(int32_t slot) const { return !events_.get(slot).empty(); }
    bool hoverable() const;
    bool inEvent = false;

    // Effects.
    void setEffect(int32_t kind, float duration);
    bool testEffect(int32_t kind) const;
    void clearEffects();
    void update(const FrameTimeStep& frame);

    // Geometry: the 3 x 4 row-vector transform of the unit quad, and the hit test.
    ItemMatrix buildTransform(float dx, float dy, float width, float height) const;
    bool hitTest(int32_t x, int32_t y) const;

    // Draws what belongs to the level; lowers next to the nearest level above it where the
    // item still has something to draw.
    void draw(int32_t level, int32_t& next, const FrameTimeStep& frame);

    TextureHandle& image() { return image_; }
    TextureHandle& mask() { return mask_; }
    bool showsText() const { return glyphs_ != nullptr; }
    KzMeshStream* glyphStream() { return glyphs_.get(); }
    const std::string& text() const { return text_; }
    bool hasParticle() const { return particle_ != nullptr; }
    OverlayParticle* particle() { return particle_.get(); }
    uint32_t link() const { return link_; }
    int32_t animationCell() const { return animCell_; }
    int32_t setAnimFrames(int32_t frames);

    // Script-visible values.
    uint32_t renderFlags = 0;
    bool sharp = false, wrapImage = false, wrapMask = false, attached = false;
    float ax = 0, ay = 0;
    float particleMaskPower = 0, particleX = 0, particleY = 0;
    float mx = 0, my = 0, sx = 0, sy = 0, av = 0;
    int32_t blur = 0;
    float blurSpeed = 0, blurPower = 0;
    float fontSize = 1.0f;
    std::string fontName = "console";
    bool autoWidth = false;
    int32_t tag = 0, state = 0, order = 0, particleOrder = 0;
    float x = 0, y = 0, rx = 0, ry = 0, width = 64, height = 64, angle = 0;
    int32_t animSpeed = 0, animFrames = 1;
    bool textureFrameLoop = true;
    float textureFrameFps = 0, textureFramePos = 0;
    bool autopose = true, autosize = true, visible = true;
    ScriptColor color;
    ScriptColor shadowColor;
    int32_t shadowDx = 1, shadowDy = 1, shadowDw = 0, shadowDh = 0;
    ScriptFrame frame;
    ScriptFrame maskFrame;

private:
    friend class StillFrameItemEffects;
    bool allocateHandle(TextureHandle& handle, const std::string& name, int32_t variant, bool animated,
                        bool quiet = false);
    DXTextureHandler* openVideo(const std::string& name);
    void updateParticle(const FrameTimeStep& frame);
    void followTargets(float& px, float& py);
    void drawImage(const FrameTimeStep& frame);
    void drawQuad(float dx, float dy, float alphaFactor);
    void clearLink();
    void destroyGlyphs();
    void releaseText();
    // What releaseAll releases, the image texture (a text's font texture) kept.
    void releaseAllButImage();
    bool layoutText(const char* font, const ScriptVariable* variable, const std::string* text);

    StillFrameData& owner_;
    std::string name_;
    std::array<float, SFE_COUNT> effectStart_{};
    std::array<float, SFE_COUNT> effectRate_{};
    uint32_t effectBits_ = 0;
    float moveOffset_[2] = {0, 0};
    float sizeDiff_[2] = {0, 0};
    float angleDiff_ = 0;
    uint32_t link_ = 0;
    ScriptRef<StillFrameDataItem> parent_;
    std::unique_ptr<OverlayParticle> particle_;
    ImageBuffer particleMask_;
    bool hasParticleMask_ = false;
    int32_t animCell_ = -1;
    TextureHandle image_;
    TextureHandle mask_;
    int32_t imageVariant_ = 0;
    int32_t maskVariant_ = 0;
    bool imageAnimated_ = false;
    bool imageMovie_ = false;
    // The device took the texture away; the restore brings back these only.
    bool imageLost_ = false;
    bool maskLost_ = false;
    ScriptEvents events_;
    std::unique_ptr<KzMeshStream> glyphs_;
    std::string text_;
};

} // namespace qm
