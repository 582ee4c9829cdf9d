/*
 * Reads and writes a model's header: a fixed 60-byte prefix, whose kind selects the object the
 * factory creates, then a part that this object reads or writes itself.
 */
#include "model/ModelHeader.h"

#include "core/math/MathStream.h"
#include "model/KzModel.h"
#include "model/ModelFactory.h"

namespace qm {

int32_t readModelHeader(DataStream& stream, const ModelFactory& factory, std::unique_ptr<KzModel>& out,
                        const char* modelName)
{
    out.reset();
    StreamReader in(stream);
    const uint32_t magic = in.u32();
    if (in.failed())
        return -1;
    if (magic != kModelHeaderMagic)
        return -1;
    std::unique_ptr<KzModel> model = factory.create(in.u32());
    if (in.failed() || !model)
        return -1;
    // The word comes before the transform in the file.
    model->headerWord = in.u32();
    model->sourceTransform = readPose(in);
    if (in.failed())
        return -1;
    const int32_t body = model->read(stream, true, modelName);
    // A failed body releases the model and passes its own negative result on; lights are
    // registered only after a complete read.
    if (body < 0) {
        model->release(0);
        return body;
    }
    model->registerLights(modelName);
    out = std::move(model);
    // Three 4-byte words and a 48-byte pose make 60, so a body of 100 bytes returns 160.
    return 60 + body;
}

int32_t writeModelHeader(DataStream& stream, KzModel& model)
{
    StreamWriter out(stream);
    out.u32(kModelHeaderMagic).u32(model.kind()).u32(model.headerWord);
    writePose(out, model.sourceTransform);
    if (!out.ok())
        return out.result();
    const int32_t body = model.write(stream, true);
    return body < 0 ? body : out.result() + body;
}

} // namespace qm
