#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>

namespace qm {

// One overlay item on the 1024 x 768 virtual screen.
class StillFrameDataItem {
public:
    // Flag bits the renderer sets.
    static constexpr uint32_t kUsesMask = 0x1;   // depth of field: image and mask
    static constexpr uint32_t kSceneModes = 0x2; // shown only in camera modes that show the scene
    static constexpr uint32_t kBloom = 0x4;

    explicit StillFrameDataItem(std::string_view name) : name_(name) {}

    const std::string& name() const { return name_; }
    void setRect(float x, float y, float width, float height)
    {
        x_ = x;
        y_ = y;
        width_ = width;
        height_ = height;
    }
    void setColor(float r, float g, float b, float a)
    {
        color_[0] = r;
        color_[1] = g;
        color_[2] = b;
        color_[3] = a;
    }
    // The image texture, or the mask texture when mask is 1.
    void setTexture(std::string_view name, int32_t frames = 0, int32_t mask = 0)
    {
        (mask == 1 ? mask_ : texture_) = std::string(name);
        frames_ = frames;
    }
    void setOrder(int32_t first, int32_t second)
    {
        order_[0] = first;
        order_[1] = second;
    }

    float x() const { return x_; }
    float y() const { return y_; }
    float width() const { return width_; }
    float height() const { return height_; }
    const float* color() const { return color_; }
    const std::string& texture() const { return texture_; }
    const std::string& maskTexture() const { return mask_; }
    int32_t frames() const { return frames_; }
    const int32_t* order() const { return order_; }
    uint32_t flags = 0;

private:
    std::string name_;
    float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    float color_[4] = {1, 1, 1, 1};
    std::string texture_;
    std::string mask_;
    int32_t frames_ = 0;
    int32_t order_[2] = {0, 0};
};

// The overlay's items, drawn after the scene. Items are kept in creation order; drawing one
// is the overlay's business, handed in as the item renderer. Held by the render core's GUI
// system, below this folder, hence one header. Main thread only.
class StillFrameData {
public:
    using ItemRenderer = std::function<void(const StillFrameDataItem& item, double frameTime)>;

    StillFrameDataItem* create(std::string_view name)
    {
        items_.emplace_back(name);
        return &items_.back();
    }
    StillFrameDataItem* find(std::string_view name)
    {
        for (StillFrameDataItem& item : items_)
            if (item.name() == name)
                return &item;
        return nullptr;
    }
    void remove(StillFrameDataItem* item)
    {
        items_.remove_if([item](const StillFrameDataItem& i) { return &i == item; });
    }
    void deleteByName(std::string_view name)
    {
        items_.remove_if([name](const StillFrameDataItem& i) { return i.name() == name; });
    }
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }

    void setItemRenderer(ItemRenderer renderer) { renderer_ = std::move(renderer); }
    // Draws every item in order.
    void render(double frameTime) const
    {
        if (!renderer_)
            return;
        for (const StillFrameDataItem& item : items_)
            renderer_(item, frameTime);
    }

    // The shared quad stream of every item: six vertices of position, normal, colour and
    // texture coordinates, in the managed pool so that a device reset keeps it.
    bool createStillFrameVertexBuffer(gfx::Device* device)
    {
        if (!device)
            return false;
        return gfx::succeeded(device->createVertexBuffer(kQuadVertices * kVertexBytes, gfx::usage::WriteOnly, 0,
                                                         gfx::Pool::Managed, vertexBuffer_));
    }
    gfx::VertexBuffer* vertexBuffer() const { return vertexBuffer_.get(); }
    bool restoreDeviceResources() { return true; }
    void releaseDeviceResources() { vertexBuffer_.reset(); }
    // Forgets the device buffer without touching the device (a new device is coming).
    void clearDeviceBuffer() { vertexBuffer_.reset(); }

    static constexpr uint32_t kQuadVertices = 6;
    static constexpr uint32_t kVertexBytes = 36;

private:
    std::list<StillFrameDataItem> items_;
    ItemRenderer renderer_;
    gfx::Ref<gfx::VertexBuffer> vertexBuffer_;
};

} // namespace qm
