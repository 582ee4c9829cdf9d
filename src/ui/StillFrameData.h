#pragma once

#include "script/ScriptReferable.h"
#include "ui/StillFrameDataItem.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameRenderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class FontManager;
class RenderCore;
class ScriptHost;

// The overlay's one manager (script class "StillFrame", global "stillframe"): creates,
// finds and deletes named items, steps them, decides the hovered item and sends mouse
// events, and draws them level by level. Items it walks while handlers run are reached by
// index; an item deleted meanwhile is unlinked at once and destroyed when the walk ends.
// Game-loop thread only.
class StillFrameData : public ScriptReferable<StillFrameData> {
public:
    static constexpr const char* kClassName = "StillFrame";
    static constexpr int32_t kLowestLevel = -100;
    static constexpr int32_t kNoLevel = 100000000;

    // Without a render core nothing is drawn.
    explicit StillFrameData(RenderCore* core = nullptr);
    ~StillFrameData();
    StillFrameData(const StillFrameData&) = delete;
    StillFrameData& operator=(const StillFrameData&) = delete;

    void setHost(StillFrameHost* host) { host_ = host ? host : &standAlone_; }
    StillFrameHost& host() { return *host_; }
    void setScriptHost(ScriptHost* scripts) { scripts_ = scripts; }
    ScriptHost* scriptHost() const { return scripts_; }
    // The fonts texts are drawn in; without them every font is missing.
    void setFonts(FontManager* fonts) { fonts_ = fonts; }
    FontManager* fonts() const { return fonts_; }

    // Names are lower-cased and cut to 127 characters; null and "" are refused with a message.
    StillFrameDataItem* create(const char* name);
    StillFrameDataItem* get(const char* name);
    // The silent lookup of a lower-case name.
    StillFrameDataItem* find(const std::string& name) const;
    void remove(StillFrameDataItem* item);
    void deleteByName(const char* name);
    int32_t count() const;
    // Refused (false) while the overlay walks its items.
    bool clear();
    // Items in array order (none where one was deleted during a walk).
    const std::vector<std::unique_ptr<StillFrameDataItem>>& items() const { return items_; }
    StillFrameDataItem* hovered() const { return hovered_.get(); }

    void update(const FrameTimeStep& frame);
    bool onMouseButton(int32_t key, bool pressed);
    bool sendEvent(StillFrameDataItem* item, int32_t event);
    void render(const FrameTimeStep& frame);

    StillFrameRenderer* renderer() { return renderer_.get(); }
    // Another way of drawing the items (the tests' literal one); between frames only.
    void replaceRenderer(std::unique_ptr<StillFrameRenderer> renderer) { renderer_ = std::move(renderer); }
    bool createVertexBuffer();
    bool restoreDeviceResources();
    void releaseDeviceResources();
    void forgetDeviceObjects();
    bool mouseInputCounts() const;

    bool eventDebug = false;

private:
    struct Walk;
    void destroy(size_t index);
    void unlink(StillFrameDataItem* item);
    void finishWalk();
    void releaseDoomed();
    int32_t indexOf(const StillFrameDataItem* item) const;

    StillFrameHost standAlone_;
    StillFrameHost* host_ = &standAlone_;
    ScriptHost* scripts_ = nullptr;
    FontManager* fonts_ = nullptr;
    std::unique_ptr<StillFrameRenderer> renderer_;
    std::vector<std::unique_ptr<StillFrameDataItem>> items_;
    std::vector<std::unique_ptr<StillFrameDataItem>> doomed_;
    ScriptRef<StillFrameDataItem> hovered_;
    int32_t walking_ = 0;
};

} // namespace qm
