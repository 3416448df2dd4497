/*
 * Restores the generator's table from a layout archive: transferWaveform moves the raw record, and
 * applySavedCells later fits it to the allowed size.
 */
#include "app/signal_output/SignalWaveform.h"

#include "app/docking/model/DockArchive.h"

#include <algorithm>

namespace txcore {

std::uint32_t clampWaveformSize(std::uint32_t size)
{
    return std::clamp(size, kMinWaveformCells, kMaxWaveformCells);
}

void applySavedCells(const SavedWaveform& saved, std::vector<float>& cells)
{
    cells.resize(clampWaveformSize(saved.size), 0.0f);
    // With cells {1, 2, 3, 4}, a saved size of 3 and the one item 9, the result is {9, 2, 3}.
    std::copy_n(saved.cells.begin(), std::min(saved.cells.size(), cells.size()), cells.begin());
}

bool transferWaveform(korr::Archive& archive, SavedWaveform& saved)
{
    DockArchiveElement element(L"waveform", archive);
    if (!element)
        return false;
    transferDockAttribute(archive, L"interp", saved.interpolate);
    {
        DockArchiveElement size(L"size", archive);
        if (size)
            korr::transfer(archive, saved.size);
    }
    {
        DockArchiveElement data(L"data", archive);
        if (data)
            korr::transferSequence(archive, saved.cells);
    }
    return true;
}

} // namespace txcore
