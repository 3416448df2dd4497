#include "app/installation/DefinitionSearchSort.h"

#include "core/models/model/StandardItemModel.h"
#include "core/models/proxies/ModelProxySort.h"

#include <gtest/gtest.h>

using namespace korr;
using txcore::presetDefinitionSearchSort;
using txcore::sortDefinitionSearchResults;

namespace {

RCPtr<StandardModelItem> result(const char* name, const char* version)
{
    auto row = makeRC<StandardModelItem>(7);
    row->addCell(makeRC<StandardModelItem>(String(name), 7));
    row->addCell(makeRC<StandardModelItem>(String(version), 7));
    return row;
}

TEST(DefinitionSearchSortTest, DescendingBySecondColumn)
{
    auto results = makeRC<StandardItemModel>();
    results->setColumnTitles({"Name", "Version"});
    results->append(result("a", "2.0"));
    results->append(result("b", "1.0"));
    results->append(result("c", "3.0"));
    auto proxy = makeRC<ModelProxySort>();
    proxy->setSourceModel(results.get());
    int resets = 0;
    proxy->changed.connect([&](const ModelSelection& s) { resets += s.isEmpty(); });

    sortDefinitionSearchResults(*proxy);
    EXPECT_EQ(proxy->sortMode(), ModelSortMode::Descending);
    EXPECT_EQ(proxy->sortColumn(), 1);
    EXPECT_GT(resets, 0);
    EXPECT_EQ(proxy->text(proxy->index(0, 0), DisplayRole), "c");
    EXPECT_EQ(proxy->text(proxy->index(2, 0), DisplayRole), "b");

    // The preset alone keeps the mode.
    proxy->setSort(0, ModelSortMode::Ascending);
    resets = 0;
    presetDefinitionSearchSort(*proxy);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(proxy->sortMode(), ModelSortMode::Ascending);
    EXPECT_EQ(proxy->text(proxy->index(0, 0), DisplayRole), "b");
}

} // namespace
