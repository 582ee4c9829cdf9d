#pragma once

#include <string>

namespace qm {
class MemoryStream;
}

namespace qm::mkdata {

// Builds a mesh model's ".mh4" header and ".mkz" data from its text form (see main.cpp);
// false with a message in `error`.
bool buildModel(const std::string& text, MemoryStream& header, MemoryStream& data, std::string& error);
// Builds a sprite model's ".mh4" header from its text form.
bool buildSprites(const std::string& text, MemoryStream& header, std::string& error);
// The XML export of a model header; false when the bytes are no model header.
bool exportModel(const std::string& bytes, const std::string& name, std::string& xml);

} // namespace qm::mkdata
