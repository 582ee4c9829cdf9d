#pragma once

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class KzModel;
class ModelFactory;

// The ".mh4" header: magic, kind, header word and source transform, then the kind's own
// header part. The ".mkz" data file holds only the kind's data part.
constexpr uint32_t kModelHeaderMagic = 0xFA840097;

// Creates the model by kind and reads it; out holds the model on success and null on any
// failure. Bytes read, or the first negative result (-1: wrong magic or unknown kind).
int32_t readModelHeader(DataStream& stream, const ModelFactory& factory, std::unique_ptr<KzModel>& out,
                        const char* modelName);
int32_t writeModelHeader(DataStream& stream, KzModel& model);

} // namespace qm
