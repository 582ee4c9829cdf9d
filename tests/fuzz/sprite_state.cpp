// A sprite's save record read against a three-element sprite model: a record that reads must
// leave the sprite unpushed with unregistered elements of the model's count, write again,
// read back into another sprite and write the same bytes.
#include "SceneObjectWorld.h"
#include "core/log/Log.h"
#include "objects/ObjectRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    static qm::fuzz::SceneObjectWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        std::unique_ptr<qm::Sprite> sprite = world.sprite(nullptr);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (sprite->readState(in) >= 0) {
            if ((sprite->flags() & qm::Sprite::kPushed) || sprite->elements().size() != 3)
                std::abort();
            for (const qm::SpriteElementState& e : sprite->elements())
                if ((e.flags & qm::SpriteElementState::kRegistered) || e.index >= 3)
                    std::abort();
            qm::MemoryStream out(true);
            const int32_t written = sprite->writeState(out);
            if (written <= 0)
                std::abort();
            std::unique_ptr<qm::Sprite> again = world.sprite(nullptr);
            qm::MemoryStream back(out.data(), written);
            qm::MemoryStream check(true);
            if (again->readState(back) != written || again->writeState(check) != written ||
                std::memcmp(check.data(), out.data(), size_t(written)) != 0)
                std::abort();
            // The loaded element states answer the screen actions' questions.
            (void)again->isElementVisible(nullptr);
            (void)again->findElement("door");
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
