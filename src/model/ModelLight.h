#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class DataStream;
class XmlNode;

// A light embedded in a mesh model, as the model resource keeps it. The light classes live
// with the scene; it implements these two interfaces and the engine hands them in.
class ModelLight {
public:
    virtual ~ModelLight() = default;
    virtual const std::string& name() const = 0;
    // The bone the light follows (the model's own name: none) and its offset from it.
    virtual const std::string& bone() const = 0;
    virtual const Pose& basePose() const = 0;
    // The light's stored record: bytes written or negative.
    virtual int32_t write(DataStream& stream) const = 0;
    virtual void writeXml(XmlNode& parent) const = 0;
    virtual void releaseTextures() = 0;
};

// Reads embedded light records and makes them available as light resources.
class ModelLightRecords {
public:
    virtual ~ModelLightRecords() = default;
    // out is null on failure; bytes read or negative.
    virtual int32_t read(DataStream& stream, std::unique_ptr<ModelLight>& out) = 0;
    // Registers the light as the resource "owner.light name"; false when it got no header.
    virtual bool registerLight(std::string_view owner, const ModelLight& light) = 0;
};

} // namespace qm
