#include <gtest/gtest.h>

#include "GridFixtures.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"
#include "pathfind/KzModelGrid.h"
#include "support/LogCapture.h"

#include <algorithm>

namespace qm::test {
namespace {

// A ".grid" file read as a model of kind 2 carries the grid, writes back the same bytes,
// and logs its release only when a name is given and the resource log is on.
TEST(ModelGrid, GridFileReadsAsModelOfKindTwo)
{
    KzGridData source;
    buildRandomGrid(source, 8, 7, 5, true);
    source.modelHeader().word = 77;
    MemoryStream file;
    ASSERT_GT(source.writeFile(file), 0);
    file.setPosition(0);

    ModelFactory factory;
    factory.registerKind(KzModel::KIND_GRID, [] {
        auto model = std::make_unique<KzModelGrid>();
        model->grid.setReleaseLog(true);
        return model;
    });
    LogCapture log;
    std::unique_ptr<KzModel> model;
    ASSERT_EQ(readModelHeader(file, factory, model, "grid_hall"), file.size());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->kind(), 2u);
    EXPECT_EQ(model->headerWord, 77u);
    auto& grid = static_cast<KzModelGrid&>(*model).grid;
    EXPECT_EQ(grid.cellCount(), source.cellCount());
    EXPECT_EQ(grid.searchLimit(), 2000);

    MemoryStream again;
    ASSERT_EQ(writeModelHeader(again, *model), file.size());
    EXPECT_TRUE(std::equal(again.data(), again.data() + again.size(), file.data()));

    EXPECT_TRUE(model->release(0));
    EXPECT_EQ(grid.cellCount(), 0);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_TRUE(model->release(1));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Release path finding grid [grid_hall]"});
}

} // namespace
} // namespace qm::test
