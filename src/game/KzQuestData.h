#pragma once

#include "game/QuestRecords.h"
#include "resources/manager/ResourceEntry.h"

#include <vector>

namespace qm {

class DataStream;

// The quests of one ".quest" file.
class KzQuestData {
public:
    // The resource template's reader: a new instance from the ".quest" bytes.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzQuestData>& entry);
    // Bytes read or negative. Every count and name length is checked against its field
    // and the bytes left; object names and actions are put in order for binary search.
    int32_t read(DataStream& stream);
    // Bytes written or negative; the records as they are held.
    int32_t write(DataStream& stream) const;

    std::vector<QuestRecord> quests;
};

} // namespace qm
