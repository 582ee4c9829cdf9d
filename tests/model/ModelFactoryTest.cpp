/*
 * Tests the table of kinds and makers in ModelFactory and the header that goes before a model's
 * own part. WordModel is a minimal kind whose part is one word, so a whole header is 64 bytes and
 * can be built by hand, read back through the factory and compared byte for byte.
 */
#include "core/math/MathStream.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

// A kind of another subsystem: its header part is one word.
class WordModel : public KzModel {
public:
    uint32_t kind() const override { return 2; }
    bool release(int32_t) override { return true; }
    // Answers the bytes taken, 4, or -1 when the stream ends early; the data part takes none and
    // answers 0.
    int32_t read(DataStream& stream, bool isHeader, const char*) override
    {
        if (!isHeader)
            return 0;
        StreamReader in(stream);
        word = in.u32();
        return in.ok() ? 4 : -1;
    }
    int32_t write(DataStream& stream, bool isHeader) override
    {
        StreamWriter out(stream);
        if (isHeader)
            out.u32(word);
        return out.result();
    }
    uint32_t word = 0;
};

ModelFactory gridFactory()
{
    ModelFactory factory;
    factory.registerKind(2, [] { return std::make_unique<WordModel>(); });
    return factory;
}

// Three words, then twelve floats 1 to 12, make 60 bytes; the body adds 4. Leaving the body out
// gives a header cut short for the reader to refuse.
MemoryStream header(uint32_t magic, uint32_t kind, uint32_t word, bool withBody)
{
    MemoryStream s;
    StreamWriter out(s);
    out.u32(magic).u32(kind).u32(0x11223344);
    for (int32_t i = 0; i < 12; ++i)
        out.f32(float(i + 1));
    if (withBody)
        out.u32(word);
    s.setPosition(0);
    return s;
}

TEST(ModelFactory, CreatesRegisteredKindsOnly)
{
    ModelFactory factory = gridFactory();
    EXPECT_TRUE(factory.knows(2));
    EXPECT_EQ(factory.create(2)->kind(), 2u);
    EXPECT_EQ(factory.create(3), nullptr);
    // Registering an empty maker takes the kind away again.
    factory.registerKind(2, nullptr);
    EXPECT_EQ(factory.create(2), nullptr);
}

TEST(ModelHeader, FieldsLandInTheirPlacesAndWriteBackTheSameBytes)
{
    MemoryStream file = header(kModelHeaderMagic, 2, 77, true);
    std::unique_ptr<KzModel> model;
    ASSERT_EQ(readModelHeader(file, gridFactory(), model, "m"), 64);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->headerWord, 0x11223344u);
    // The 48 bytes after the word are the transform: rows, then the translation.
    EXPECT_EQ(model->sourceTransform.rotation.row[0].x, 1.0f);
    EXPECT_EQ(model->sourceTransform.translation.z, 12.0f);
    EXPECT_EQ(static_cast<WordModel&>(*model).word, 77u);

    MemoryStream copy;
    EXPECT_EQ(writeModelHeader(copy, *model), 64);
    EXPECT_EQ(copy.size(), file.size());
    EXPECT_EQ(std::memcmp(copy.data(), file.data(), size_t(file.size())), 0);
}

TEST(ModelHeader, RefusedHeadersYieldNoModel)
{
    struct Case {
        uint32_t magic;
        uint32_t kind;
        bool body;
    };
    // An unregistered kind, a wrong magic word and a missing body. The pointer starts out filled,
    // so the null check proves that a failed read clears it.
    for (const Case& c : {Case{kModelHeaderMagic, 3, true}, Case{0xFA840096, 2, true},
                          Case{kModelHeaderMagic, 2, false}}) {
        MemoryStream file = header(c.magic, c.kind, 1, c.body);
        std::unique_ptr<KzModel> model = std::make_unique<WordModel>();
        EXPECT_EQ(readModelHeader(file, gridFactory(), model, "m"), -1) << c.kind;
        EXPECT_EQ(model, nullptr);
    }
}

} // namespace
} // namespace qm
