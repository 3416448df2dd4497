/*
 * Sorts by column index 1, counted from zero; the mode is set first because the preset passes on
 * the mode the proxy holds.
 */
#include "app/installation/DefinitionSearchSort.h"

#include "core/models/proxies/ModelProxySort.h"

namespace txcore {

void presetDefinitionSearchSort(korr::ModelProxySort& proxy)
{
    proxy.setSort(1, proxy.sortMode());
}

void sortDefinitionSearchResults(korr::ModelProxySort& proxy)
{
    proxy.setSortMode(korr::ModelSortMode::Descending);
    presetDefinitionSearchSort(proxy);
}

} // namespace txcore
