#pragma once
// The order of the definition search results: ascending by their second
// column.
namespace korr {
class ModelProxySort;
}

namespace txcore {

// Sorts by the second column, keeping the proxy's mode; the proxy re-sorts
// and resets its views.
void presetDefinitionSearchSort(korr::ModelProxySort& proxy);
// Ascending, then the preset.
void sortDefinitionSearchResults(korr::ModelProxySort& proxy);

} // namespace txcore
