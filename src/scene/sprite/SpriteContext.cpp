/*
 * Gathers the pushed sprites of one model behind a single render-list entry. The first sprite
 * added creates the entry and its context, the last one removed destroys both, and between those
 * moments the model's gameContext points at that context. Drawing goes by levels: render draws
 * what lies at the given level and answers the next key, so that elements of several sprites
 * interleave by depth.
 */
#include "scene/sprite/SpriteContext.h"

#include "model/KzModelSprite.h"
#include "render/RenderList.h"
#include "render/RenderListEntry.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteHost.h"

#include <algorithm>

namespace qm {

bool SpriteContext::add(Sprite& sprite)
{
    if (!sprite.record().pushReference(sprite))
        return false;
    KzModelData* data = sprite.record().entry().data();
    if (data && data->model) {
        KzModel& model = *data->model;
        // Later sprites of the model find gameContext already set and join its list. Without a
        // render list the entry is still built, only not listed.
        if (!model.renderEntry) {
            model.renderEntry = std::make_unique<RenderListEntry>(std::make_unique<SpriteContext>());
            model.gameContext = model.renderEntry->context();
            if (RenderList* list = sprite.host().renderList())
                list->add(*model.renderEntry);
        }
        auto* context = static_cast<SpriteContext*>(model.gameContext);
        // Adding a sprite again keeps its single place in the list, so one render call does not
        // visit it twice.
        if (std::find(context->sprites.begin(), context->sprites.end(), &sprite) == context->sprites.end())
            context->sprites.push_back(&sprite);
    }
    sprite.setFlags(sprite.flags() | Sprite::kPushed);
    return true;
}

void SpriteContext::remove(Sprite& sprite)
{
    sprite.record().popReference(sprite);
    sprite.setFlags(sprite.flags() & ~Sprite::kPushed);
    KzModelData* data = sprite.record().entry().data();
    if (!data || !data->model || !data->model->renderEntry)
        return;
    KzModel& model = *data->model;
    auto* context = static_cast<SpriteContext*>(model.gameContext);
    std::erase(context->sprites, &sprite);
    if (context->sprites.empty()) {
        // The entry owns the context that gameContext points at, so the pointer is cleared before
        // the entry goes.
        model.gameContext = nullptr;
        model.renderEntry->detach();
        model.renderEntry.reset();
    }
}

bool SpriteContext::isActive()
{
    if (sprites.empty() || !sprites.front()->host().spritesShown())
        return false;
    return std::any_of(sprites.begin(), sprites.end(), [](const Sprite* s) { return !s->isHidden(); });
}

int32_t SpriteContext::render(int32_t pass, int32_t level, int32_t mode)
{
    if (sprites.empty() || mode != 0)
        return 0;
    const KzModelSprite* model = sprites.front()->model();
    if (!model || model->sprites.empty())
        return 0;
    int32_t next = 0;
    bool failed = false;
    for (size_t i = 0; i < model->sprites.size(); ++i)
        for (Sprite* sprite : sprites) {
            if (i >= sprite->elements().size())
                continue;
            SpriteElementState& element = sprite->elements()[i];
            if (!(element.flags & SpriteElementState::kVisible))
                continue;
            const int32_t c = sprite->isHidden() ? 0 : sprite->drawElement(element, pass, level);
            // With level 10 and answers 30, then 20, next becomes 30 and then 20. Zero means no
            // key found yet, and -2 (already drawn) does not count as a failure.
            if (c > level)
                next = next == 0 ? c : std::min(next, c);
            else if (c < 0 && c != -2)
                failed = true;
        }
    // A pending key wins over a failure met in the same call.
    if (next != 0 && next < 100000000)
        return next;
    return failed ? -1 : 0;
}

bool SpriteContext::update(const FrameTimeStep& frame)
{
    bool result = true;
    // The update stands left of the && so that a false result does not skip the sprites after it.
    for (Sprite* sprite : sprites)
        if (!sprite->isHidden())
            result = sprite->subStepLateUpdate(frame, 0) && result;
    return result;
}

} // namespace qm
