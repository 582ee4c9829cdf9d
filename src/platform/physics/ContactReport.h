#pragma once

#include <cstdint>

namespace qm::phys {

class Actor;

// Touch start and end of actor pairs whose groups ask for it; called inside Scene::fetchResults.
class ContactReport {
public:
    virtual ~ContactReport() = default;
    virtual void onContactNotify(Actor& first, Actor& second, std::uint32_t events) = 0;
};

} // namespace qm::phys
