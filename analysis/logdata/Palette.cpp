/*
 * Keeps a grid of colours, a row per channel and a column per layer, and offers it both as a
 * lookup that wraps round and as a table model. The channel and layer counts say how much of rows_
 * is in use: lowering a count keeps the cells, and raising it again brings their colours back.
 * While observing_ is set, the palette is registered with undefined_ and with the cells of the
 * grid. Code that resizes or replaces the grid therefore calls stopObserving first and observeAll
 * afterwards.
 */
#include "analysis/logdata/Palette.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/PaletteDefaults.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/models/model/ModelSelection.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace lumo {

using korr::gui::wx::SmartColour;

namespace {

// The largest palette source number looked up in the preferences.
constexpr int kMaxPreferenceEntries = 100;

// The remainder takes the sign of the value: with a count of 12, -1 stays -1 and becomes 11, while
// 13 gives 1. The count must not be zero, which colour() checks before it calls.
int wrapped(int value, int count)
{
    const int r = value % count;
    return r < 0 ? r + count : r;
}

// The low eight bits of each random number make one component; alpha is always 255.
SmartColour randomOpaqueColour()
{
    const int blue = std::rand();
    const int green = std::rand();
    const int red = std::rand();
    return SmartColour(
        korr::RgbaColour{std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), 255});
}

int clampedCount(int count, int limit)
{
    return std::clamp(count, 0, limit);
}

} // namespace

Palette::Palette(bool darkTheme) : darkTheme_(darkTheme)
{
    // Parsed before the reset, because the observeAll at the end of the reset registers with this
    // colour too.
    undefined_.parse(korr::String("Preferences/Undefined"));
    resetToDefaults();
}

Palette::~Palette()
{
    // Unregisters while the cells still exist, so that none is left with a pointer to a destroyed
    // palette.
    stopObserving();
}

// Rows and layers beyond the counts start again from the beginning: with 12 channels, row 14 shows
// the colour of row 2. The reference points into the grid, so it does not outlast a resize or a
// reset.
const SmartColour& Palette::colour(int row, int layer) const
{
    if (rows_.empty() || channelCount_ <= 0 || layerCount_ <= 0)
        return undefined_;
    const std::size_t r = std::size_t(wrapped(row, channelCount_));
    const std::size_t c = std::size_t(wrapped(layer, layerCount_));
    if (r >= rows_.size() || c >= rows_[r].size())
        return undefined_;
    return rows_[r][c];
}

ColourWord Palette::colourWord(int row, int layer) const
{
    return korr::gui::wx::colourWord(colour(row, layer).value());
}

// Unlike colour(), this does not wrap: an index outside the counts gives the undefined colour.
const SmartColour& Palette::colourAt(const korr::ModelIndex& index) const
{
    if (!isValidIndex(index))
        return undefined_;
    return rows_[std::size_t(index.row())][std::size_t(index.column())];
}

void Palette::setColour(int row, int layer, const SmartColour& colour)
{
    const korr::ModelIndex cell(row, layer);
    if (!isValidIndex(cell))
        return;
    SmartColour& target = rows_[std::size_t(row)][std::size_t(layer)];
    if (!(target == colour)) {
        // Not told of its own change: the cell alone is announced.
        if (observing_)
            target.removeObserver(this);
        target = colour;
        // Registered again because observing_ stays set, and stopObserving will later unregister
        // from every cell.
        if (observing_)
            target.addObserver(this);
    }
    emitChanged(korr::ModelSelection(cell));
}

void Palette::setChannelCount(int count)
{
    count = clampedCount(count, kMaxChannels);
    if (count == channelCount_)
        return;
    channelCount_ = count;
    if (rows_.size() < std::size_t(count)) {
        // Needed before the resize, since the new rows hold no registrations. The rows start
        // empty, and fillRows then gives them their colours.
        stopObserving();
        rows_.resize(std::size_t(count));
    }
    fillRows();
    observeAll();
}

void Palette::setLayerCount(int count)
{
    count = clampedCount(count, kMaxLayers);
    if (count == layerCount_)
        return;
    layerCount_ = count;
    fillRows();
}

// Widens the rows that are shorter than the layer count with random colours and leaves longer ones
// as they are. With 4 layers, a row of 2 cells gets 2 more.
void Palette::fillRows()
{
    bool grown = false;
    for (std::vector<SmartColour>& row : rows_) {
        if (row.size() >= std::size_t(layerCount_))
            continue;
        // Done once, at the first short row, before any cell is added or moved.
        if (!grown)
            stopObserving();
        grown = true;
        row.reserve(std::size_t(layerCount_));
        while (row.size() < std::size_t(layerCount_))
            row.push_back(randomOpaqueColour());
    }
    // The second condition covers a caller that stopped observing itself, when no row needed
    // widening.
    if (grown || !observing_)
        observeAll();
}

void Palette::resetToDefaults()
{
    stopObserving();
    rows_.clear();

    std::vector<SmartColour> sources;
    auto& preferences = korr::gui::wx::ColourGroupPreferences::instance();
    // Entries are numbered from 1 and the first gap ends the search: with entries 1, 2 and 4, only
    // 1 and 2 are used.
    for (int i = 1; i <= kMaxPreferenceEntries; ++i) {
        korr::gui::wx::IColourSource* entry = preferences.find(paletteEntryKey(i));
        if (!entry)
            break;
        sources.emplace_back(entry);
    }
    if (sources.empty()) {
        for (const ColourWord word : defaultPalette(darkTheme_))
            sources.emplace_back(korr::gui::wx::rgbaColour(word));
    }

    const std::size_t n = sources.size();
    rows_.assign(kDefaultChannels, {});
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        rows_[r].reserve(kDefaultLayers);
        // The sources run down the first column, then on through the next. Were there 3 channels
        // and 5 sources, row 1 of layer 1 would take source 1 + 3 = 4, and row 2 would take 5 % 5
        // = 0.
        for (std::size_t c = 0; c < kDefaultLayers; ++c)
            rows_[r].push_back(sources[(r + std::size_t(kDefaultChannels) * c) % n]);
    }
    channelCount_ = kDefaultChannels;
    layerCount_ = kDefaultLayers;
    observeAll();
    announceAll();
}

ColourWord Palette::layerModeColour(Layers& layers, int row, int layer) const
{
    return layers.displaySettings(layer).colourByMode(row, layer, *this);
}

void Palette::serialize(korr::Archive& archive)
{
    korr::ArchiveElement palette(L"palette2", archive);
    if (!palette)
        return;
    // The whole grid is written, including cells beyond the current counts, so colours hidden by a
    // lowered count are saved too.
    if (!archive.loading()) {
        korr::transferAttribute(archive, L"nchan", channelCount_);
        korr::transferAttribute(archive, L"nlayer", layerCount_);
        korr::ArchiveElement data(L"data", archive);
        if (!rows_.empty()) {
            std::uint32_t length = std::uint32_t(rows_.size());
            korr::transferAttribute(archive, L"length", length);
        }
        for (std::vector<SmartColour>& row : rows_) {
            korr::ArchiveElement rowItem(L"item", archive);
            if (!row.empty()) {
                std::uint32_t length = std::uint32_t(row.size());
                korr::transferAttribute(archive, L"length", length);
            }
            for (SmartColour& cell : row) {
                korr::ArchiveElement cellItem(L"item", archive);
                cell.serialize(archive);
            }
        }
        return;
    }

    stopObserving();
    // Runs restoreInvariant however the loading ends, an exception from the archive included, so
    // that a partly read grid is filled up and observed again.
    struct Restore
    {
        Palette& palette;
        ~Restore() { palette.restoreInvariant(); }
    } restore{*this};

    // Read into locals, so that the members keep their old values when the archive throws; the
    // grid is then fitted to those old counts.
    int channels = channelCount_;
    int layers = layerCount_;
    korr::transferAttribute(archive, L"nchan", channels);
    korr::transferAttribute(archive, L"nlayer", layers);
    {
        korr::ArchiveElement data(L"data", archive);
        // Without a data element the old colours stay, and only the counts change.
        if (data) {
            // The "length" hints size nothing: a file could claim any count.
            rows_.clear();
            for (korr::ArchiveElementIterator rowIt(L"item", archive); rowIt.next();) {
                if (rows_.size() >= std::size_t(kMaxChannels))
                    break;
                rows_.emplace_back();
                for (korr::ArchiveElementIterator cellIt(L"item", archive); cellIt.next();) {
                    if (rows_.back().size() >= std::size_t(kMaxLayers))
                        break;
                    rows_.back().emplace_back();
                    rows_.back().back().serialize(archive);
                }
            }
        }
    }
    // Set before the guard's destructor runs, which fits the grid to these counts. With 5 channels
    // claimed but 3 rows read, 2 rows of random colours are added.
    channelCount_ = clampedCount(channels, kMaxChannels);
    layerCount_ = clampedCount(layers, kMaxLayers);
}

// Makes the grid at least as large as the counts say; extra rows and cells are kept.
void Palette::restoreInvariant()
{
    stopObserving();
    if (rows_.size() < std::size_t(channelCount_))
        rows_.resize(std::size_t(channelCount_));
    fillRows();
    observeAll();
}

korr::String Palette::toXml()
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    // An archive error is not passed on; the text then holds what the archive has taken up to that
    // point.
    try {
        serialize(archive);
    } catch (const korr::Exception&) {
    }
    korr::String text;
    archive.writeToString(text, false);
    return text;
}

void Palette::fromXml(const korr::String& text)
{
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        serialize(archive);
    } catch (const korr::Exception&) {
    }
    // Sent after a failed read as well, since serialize may have replaced part of the grid before
    // the error.
    emitReset();
}

void Palette::announceAll()
{
    // An empty table has no last cell to name, as its corner would be at -1, so a reset is sent
    // instead.
    if (channelCount_ <= 0 || layerCount_ <= 0) {
        emitReset();
        return;
    }
    emitChanged(korr::ModelSelection(korr::ModelIndex(0, 0),
                                     korr::ModelIndex(channelCount_ - 1, layerCount_ - 1)));
}

korr::Variant Palette::data(const korr::ModelIndex& index, int role) const
{
    if (role != kColourRole || !isValidIndex(index))
        return korr::Variant();
    return korr::Variant::fromRgba(korr::gui::wx::colourWord(colourAt(index).value()));
}

bool Palette::setData(const korr::ModelIndex& index, const korr::Variant& value, int role)
{
    if (role != kColourRole || !isValidIndex(index))
        return false;
    const korr::Variant::Rgba c = value.toColour();
    setColour(index.row(), index.column(),
              SmartColour(korr::RgbaColour{c.red, c.green, c.blue, c.alpha}));
    // True means that the cell exists and the role fits, even if the colour was already the same.
    return true;
}

int Palette::rowCount(const korr::ModelIndex&) const
{
    return channelCount_;
}

korr::String Palette::rowTitle(int row, const korr::ModelIndex&) const
{
    // Titles count from 1: row 0 is "Channel 1".
    return korr::String("Channel %0").arg(row + 1);
}

int Palette::columnCount(const korr::ModelIndex&) const
{
    return layerCount_;
}

korr::String Palette::columnTitle(int column, const korr::ModelIndex&) const
{
    return korr::String("Layer %0").arg(column + 1);
}

bool Palette::colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const
{
    if (role != kColourRole || !isValidIndex(index))
        return false;
    colour = colourAt(index).value();
    return true;
}

// A cell that is stored but lies beyond the counts is not valid. The row is checked against rows_
// before it is used to reach the row's cells, so the order of the conditions matters.
bool Palette::isValidIndex(const korr::ModelIndex& index) const
{
    return index.row() >= 0 && index.row() < channelCount_ && index.column() >= 0 &&
           index.column() < layerCount_ && std::size_t(index.row()) < rows_.size() &&
           std::size_t(index.column()) < rows_[std::size_t(index.row())].size();
}

void Palette::onColourChanged(korr::gui::wx::IColourSource*)
{
    // The same source can stand in many cells, as the defaults repeat their sources, so the whole
    // table is reset rather than one cell announced.
    emitReset();
}

void Palette::onColourSourceReplaced(korr::gui::wx::IColourSource*, korr::gui::wx::IColourSource*)
{}

void Palette::observeAll()
{
    // Keeps a second call from registering twice with the same cells.
    if (observing_)
        return;
    undefined_.addObserver(this);
    for (std::vector<SmartColour>& row : rows_)
        for (SmartColour& cell : row)
            cell.addObserver(this);
    observing_ = true;
}

// Must run while the grid still holds the cells that observeAll registered with; a second call
// does nothing.
void Palette::stopObserving()
{
    if (!observing_)
        return;
    undefined_.removeObserver(this);
    for (std::vector<SmartColour>& row : rows_)
        for (SmartColour& cell : row)
            cell.removeObserver(this);
    observing_ = false;
}

} // namespace lumo
