#pragma once
// The order of the definition search results: by their second column, the
// file's modification time, newest first.
namespace korr {
class ModelProxySort;
}

namespace txcore {

// Sorts by the second column, keeping the proxy's mode; the proxy re-sorts
// and resets its views.
void presetDefinitionSearchSort(korr::ModelProxySort& proxy);
// Descending (newest first), then the preset.
void sortDefinitionSearchResults(korr::ModelProxySort& proxy);

} // namespace txcore
