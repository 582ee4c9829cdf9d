#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Formats.h"
#include "platform/gfx/recording/RecordingCore.h"

namespace qm::gfx {

// What every object of the recording backend shares: its transcript id, the core it records
// to and the memory it holds. Its destruction (its last reference released) is recorded.
class RecordedObject {
public:
    struct Accounting {
        Pool pool = Pool::Managed;
        std::uint64_t bytes = 0;
        bool counted = false; // reserved in the core; returned when destroyed
        bool recordRelease = true;
    };

    RecordedObject(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting);
    virtual ~RecordedObject();
    RecordedObject(const RecordedObject&) = delete;
    RecordedObject& operator=(const RecordedObject&) = delete;

    const std::string& id() const { return id_; }

protected:
    RecordingCore& core() const { return *core_; }
    // Records "id.call" with its result and returns the result.
    Result recordCall(const std::string& call, Result result) const;
    void recordCall(const std::string& call) const;

private:
    std::shared_ptr<RecordingCore> core_;
    std::string id_;
    Accounting accounting_;
};

// The transcript id of a borrowed object, "null" for none, "?" for one of another backend.
std::string recordedId(const void* object, const RecordedObject* recorded);

template <typename T>
std::string idOf(T* object)
{
    return recordedId(object, dynamic_cast<const RecordedObject*>(object));
}

} // namespace qm::gfx
