#pragma once

#include "game/ActionScreen.h"
#include "resources/manager/ResourceEntry.h"
#include "resources/manager/ResourceRecord.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qm {

class Scene;
class ScreenActionContext;
class SceneActionInstance;

// The screen actions of one scene (".as"): its screens, sorted by name.
class KzSceneActionData {
public:
    using Record = ResourceRecord<KzSceneActionData>;

    // The resource loader's reader: new data from the ".as" bytes.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzSceneActionData>& entry);
    static int32_t readFromStream(DataStream& stream, std::unique_ptr<KzSceneActionData>& out);
    // u32 screen count then the screens; replaces the list. Bytes read or negative; a failed
    // read leaves the list empty.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;

    // The scene's instance over the record; a record known to be missing is reported and
    // the instance is made all the same.
    static std::unique_ptr<SceneActionInstance> createInstance(Record& record, Scene& scene,
                                                               ScreenActionContext* context);

    int32_t find(std::string_view name) const;
    ActionScreen* screen(std::string_view name);
    // Inserts at the sorted place and answers its index; -1 when the name is taken.
    int32_t insert(ActionScreen screen);

    std::vector<ActionScreen> screens;
};

} // namespace qm
