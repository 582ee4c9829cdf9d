#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class DialogHost;

// Where an alias of a dialog looks.
enum DialogLookKind : uint32_t {
    LOOK_NONE = 0,
    LOOK_AUTO = 1,    // at the conversation partner
    LOOK_OBJECT = 2,  // at another object's bone
    LOOK_WAYPOINT = 3 // at an aim waypoint
};

// One name of a dialog's commands bound to a scene object.
struct DialogAlias {
    std::string alias;
    std::string objectName;
    uint32_t objectId = 0;
    uint32_t targetKind = LOOK_NONE;
    uint32_t otherObjectId = 0;
    // The bone for kinds 1 and 2 (empty: the head), the waypoint for kind 3.
    std::string aimName;
};

// The aliases of a dialog, sorted by alias in byte order, with the last two speakers.
class DialogAliasTable {
public:
    // Alias, object and aim names fit 128-character fields.
    static constexpr size_t kNameLimit = 127;

    DialogAlias* find(const std::string& alias);
    // The record of that alias, made from the current scene when absent (particle first,
    // then model).
    DialogAlias* findOrAdd(DialogHost* host, const std::string& alias);
    // A record binding the alias to the scene object of that name (particle first, then
    // model); a particle or a model without interest distance looks nowhere, others look
    // at their partner.
    static DialogAlias makeRecord(DialogHost* host, const std::string& alias, const std::string& objectName);
    // Inserts at the sorted place; the alias must be new.
    DialogAlias& insert(DialogAlias record);
    // The first record bound to that object; null when none is.
    DialogAlias* firstBoundTo(uint32_t objectId);
    // The first record bound to an object other than that one; 0 when none is.
    uint32_t firstOtherObject(uint32_t objectId) const;
    void speakerSpoke(uint32_t objectId);
    void clear();

    // u32 count, per record three u16-prefixed names then object id, target kind and other
    // object id; then speaker and previous speaker. Reading replaces the table.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    const std::vector<DialogAlias>& records() const { return records_; }
    uint32_t speaker = 0;
    uint32_t previousSpeaker = 0;

private:
    std::vector<DialogAlias> records_;
};

} // namespace qm
