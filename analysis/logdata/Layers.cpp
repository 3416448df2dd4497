/*
 * Manages the layer sets, publishes the layers in use and keeps the display settings of each layer
 * index. Edits to a set lead to rebuild, which realigns the layers, resets the visible ones and
 * compares the result with a snapshot to decide whether to announce a change. Edits work on
 * currentSet_, while activeLayer, indexOf and layerSummaries read active_, which follows only near
 * the end of rebuild. Display records are made on first use, and layerInfos_ runs parallel to
 * settings_ as a cache of their computed colours. Listeners may destroy this object while they are
 * told, so a guarded pointer is tested before members are used again.
 */
#include "analysis/logdata/Layers.h"

#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logs/TimeValueText.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/signals/AnnouncementQueue.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace lumo {

using korr::gui::wx::colourWord;
using korr::gui::wx::kOpaqueBlack;
using korr::gui::wx::rgbaColour;
using korr::gui::wx::SmartColour;

// ---- Default colours ----

ColourWord defaultLayerColour(std::uint32_t index)
{
    // Unsigned on purpose: index 0 wraps to 0xFFFFFFFF, which is entry 3.
    return kLayerDefaultColours[(index - 1u) % kLayerDefaultColours.size()];
}

korr::String layerColourPreferenceKey(std::uint32_t index)
{
    // Index 2 gives "Preferences/LayerDefault2". displaySettings creates the layer's own colour
    // with this key, so another pattern would no longer find colours kept under the present one.
    return korr::String(L"Preferences/LayerDefault%0").arg(index);
}

// ---- LayerDisplaySettings ----

ColourWord LayerDisplaySettings::colourByMode(std::int32_t paletteIndex, std::int32_t n,
                                              const Palette& palette) const
{
    switch (colourMode) {
    case LayerColourMode::Fixed:
        // A record that displaySettings has not yet completed has no own colour and shows as
        // opaque black.
        return ownColour ? colourWord(ownColour->colour()) : kOpaqueBlack;
    case LayerColourMode::Palette:
        return palette.colourWord(paletteIndex, n);
    case LayerColourMode::MainLayer:
        // n is replaced by 0, so every n gets the colour that Palette mode gives for n = 0.
        return palette.colourWord(paletteIndex, 0);
    }
    return kOpaqueBlack;
}

// Applies the HSV settings first and the opacity second. The result tells whether either step ran,
// not whether the colour came out different. Neutral settings skip the conversion, so such a
// colour is not rounded on a trip through HSV.
bool LayerDisplaySettings::adjustColour(ColourWord& colour) const
{
    bool adjusted = false;
    if (saturation != 1.0 || value != 1.0 || hueShift != 0.0) {
        korr::gui::wx::Hsv hsv = korr::gui::wx::colourToHsv(colour);
        hsv.saturation = std::clamp(hsv.saturation * saturation, 0.0, 1.0);
        hsv.value = std::clamp(hsv.value * value, 0.0, 1.0);
        // The shifted hue is kept in single precision, as the views have it.
        const float shifted = static_cast<float>(hsv.hue + hueShift);
        // Brings the hue into the circle from either side: 350 + 30 gives 380 and then 20, while
        // 10 - 30 gives -20 and then 340.
        hsv.hue = shifted - std::floor(shifted / 360.0f) * 360.0f;
        colour = korr::gui::wx::colourFromHsv(hsv);
        adjusted = true;
    }
    if (opacity != 1.0) {
        const double alpha = korr::gui::wx::alphaOf(colour) * opacity;
        // Not a number (from a factor that is not one) gives 0.
        const double clamped = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 255.0);
        // Alpha is the top byte, and the cast cuts the fraction off: 255 at an opacity of 0.5 is
        // 127.5 and becomes 127. The clamp has to come first, because converting a double outside
        // the target's range is undefined.
        colour = (colour & 0x00ffffffu) | (static_cast<ColourWord>(clamped) << 24);
        adjusted = true;
    }
    return adjusted;
}

ColourWord LayerDisplaySettings::displayColour(std::int32_t paletteIndex, std::int32_t n,
                                               const Palette& palette) const
{
    ColourWord colour = colourByMode(paletteIndex, n, palette);
    adjustColour(colour);
    return colour;
}

SmartColour LayerDisplaySettings::displaySmartColour(std::int32_t paletteIndex,
                                                     const Palette& palette) const
{
    SmartColour result;
    switch (colourMode) {
    case LayerColourMode::Fixed:
        if (ownColour && ownColour->isSet())
            result.setColour(ownColour->colour());
        break;
    case LayerColourMode::Palette:
    case LayerColourMode::MainLayer:
        // There is no n here, so both modes take the palette's colour for n = 0.
        result.setColour(rgbaColour(palette.colourWord(paletteIndex, 0)));
        break;
    }
    // The colour is written back only when an adjustment ran, so with neutral settings an unset
    // result stays unset.
    ColourWord colour = colourWord(result.colour());
    if (adjustColour(colour))
        result.setColour(rgbaColour(colour));
    return result;
}

ColourWord LayerDisplaySettings::drawColour(ColourWord channelColour, std::int32_t paletteIndex,
                                            std::int32_t n, const Palette& palette) const
{
    // For n = 0 the channel keeps its colour untouched: neither the mode nor saturation, value,
    // hue shift or opacity applies.
    if (n == 0)
        return channelColour;
    ColourWord colour = channelColour;
    // In MainLayer mode the channel's colour is the one adjusted, whereas displayColour starts
    // from the palette in that mode.
    if (colourMode != LayerColourMode::MainLayer)
        colour = colourByMode(paletteIndex, n, palette);
    adjustColour(colour);
    return colour;
}

// ---- Models ----

LayerSetTraits::LayerSetTraits()
{
    addField(korr::String()).displayTextFunction = [](const LayerSetPtr& set) {
        return set ? set->name : korr::String();
    };
}

VisibleLayerTraits::VisibleLayerTraits()
{
    for (int column = 0; column < 2; ++column) {
        addField(Layers::columnTitle(column)).displayTextFunction =
            [column](const LayerPtr& layer) {
                return layer ? Layers::cellText(*layer, column) : korr::String();
            };
    }
}

// ---- Layers ----

template <class Event>
void Layers::announce(const Event& event)
{
    // An event raised while another is being sent is queued, so observers get events one after the
    // other and not nested. The queued function holds a copy of the event and a guarded pointer,
    // as this object may be gone when its turn comes.
    if (notifying_) {
        korr::gui::wx::queueAnnouncement([self = korr::GuardedPtr<Layers>(this), event] {
            if (Layers* layers = self.get())
                layers->announce(event);
        });
        return;
    }
    {
        // An observer may destroy the layers while it is told.
        struct Restore
        {
            korr::GuardedPtr<Layers> self;
            bool was;
            ~Restore()
            {
                if (Layers* layers = self.get())
                    layers->notifying_ = was;
            }
        } restore{korr::GuardedPtr<Layers>(this), notifying_};
        notifying_ = true;
        events_.send(event);
    }
    // This stands after the inner block so that notifying_ is already restored; otherwise a queued
    // event would find it set and queue itself again. No member may be used here, since an
    // observer may have destroyed the object.
    korr::gui::wx::deliverQueuedAnnouncements();
}

Layers::Layers(korr::GuardedObject* owner) : owner_(owner)
{
    sets_.items().push_back(LayerSetPtr(new LayerSet(korr::translate("Layer Set 0"))));
    currentSet_ = sets_.items().back();
    // The first two records are set up here, later ones when they are first asked for. The fields
    // are written directly and not through the setters, so these writes announce nothing.
    displaySettings(0).colourMode = LayerColourMode::Palette;
    LayerDisplaySettings& second = displaySettings(1);
    second.colourMode = LayerColourMode::Fixed;
    second.opacity = 0.8;
    second.lineWidth = 1.0;
    // displaySettings cached the colour infos before the opacity and line width above were set, so
    // they are computed again.
    refreshAllLayerInfos();
}

Layers::~Layers()
{
    // The own colours are shared and can outlive this object, so it has to take itself off their
    // observer lists.
    for (const LayerDisplaySettings& record : settings_) {
        if (record.ownColour)
            record.ownColour->removeObserver(this);
    }
}

// ---- The sets ----

bool Layers::setCurrentSet(const LayerSet* set)
{
    for (const LayerSetPtr& candidate : sets_.items()) {
        // The given pointer is only compared, not followed, so the address of a set that no longer
        // exists simply finds no match.
        if (candidate.get() == set) {
            currentSet_ = candidate;
            rebuild();
            return true;
        }
    }
    return false;
}

const korr::String& Layers::name() const
{
    // Static because the method returns a reference, which must stay valid without a current set.
    static const korr::String none;
    return currentSet_ ? currentSet_->name : none;
}

void Layers::resetSetsModel()
{
    // The reset runs listeners that may destroy this object, so the guard is tested before
    // rebuild.
    korr::GuardedPtr<Layers> self(this);
    sets_.emitReset();
    if (self)
        rebuild();
}

// ---- Changing the current set ----

void Layers::setMainLayer(LogFile* file, std::int32_t lapIndex)
{
    if (!file)
        return;
    // Without a current set, rebuild picks the last one in the list, or makes one if the list is
    // empty.
    if (!currentSet_)
        rebuild();
    std::vector<LayerPtr>& layers = currentSet_->layers;
    const auto same = [](const Layer& layer, const LogFile* f, std::int32_t lap) {
        return layer.logFile() == f && layer.lapIndex() == lap;
    };
    // When the pair is already in front, the existing layer stays with its shift and other state,
    // and nothing is signalled.
    if (!layers.empty() && same(*layers.front(), file, lapIndex))
        return;
    const auto removeAll = [&layers, &same](const LogFile* f, std::int32_t lap) {
        layers.erase(std::remove_if(layers.begin(), layers.end(),
                                    [&](const LayerPtr& layer) { return same(*layer, f, lap); }),
                     layers.end());
    };
    // The new pair is first removed from wherever it stands, then the old main layer goes. With
    // layers A, B, C and C chosen, A and B remain, A is dropped, and a fresh C goes in front: C,
    // B.
    removeAll(file, lapIndex);
    if (!layers.empty()) {
        // The new main layer replaces the old one, and every copy of it.
        const LayerPtr main = layers.front();
        removeAll(main->logFile(), main->lapIndex());
    }
    layers.insert(layers.begin(), LayerPtr(new Layer(file, lapIndex)));
    resetSetsModel();
}

void Layers::setMainLap(std::int32_t lapIndex)
{
    if (const Layer* main = mainLayer())
        setMainLayer(main->logFile(), lapIndex);
}

void Layers::showLogFile(LogFile* file)
{
    // -1 is Layer::kAllLaps, so a file without lap information is shown as a whole. A null file
    // passes through to setMainLayer, which ignores it.
    std::int32_t lap = -1;
    if (file) {
        if (const LogDataLapInfoPtr laps = file->laps())
            lap = bestLap(laps->laps);
    }
    setMainLayer(file, lap);
}

void Layers::appendLayer(LogFile* file, std::int32_t lapIndex)
{
    if (!file)
        return;
    if (!currentSet_)
        rebuild();
    // Duplicates are not looked for: a set may hold the same file and lap more than once, each
    // entry with its own shift.
    currentSet_->layers.push_back(LayerPtr(new Layer(file, lapIndex)));
    resetSetsModel();
}

void Layers::removeLogFile(const LogFile* file)
{
    if (!file)
        return;
    // Layers are removed from all sets, not just the current one. refersTo compares addresses, so
    // they are found even after the file has gone.
    for (const LayerSetPtr& set : sets_.items()) {
        std::vector<LayerPtr>& layers = set->layers;
        layers.erase(
            std::remove_if(layers.begin(), layers.end(),
                           [file](const LayerPtr& layer) { return layer->refersTo(file); }),
            layers.end());
    }
    resetSetsModel();
}

void Layers::fileClosed(const LogFile* file)
{
    if (!currentSet_ || !file)
        return;
    // The layers of a closed file stay in the set. They only trigger a rebuild, which collects the
    // live files again.
    const std::vector<LayerPtr>& layers = currentSet_->layers;
    if (std::any_of(layers.begin(), layers.end(),
                    [file](const LayerPtr& layer) { return layer->refersTo(file); }))
        rebuild();
}

void Layers::addLoadedLayer(Layer* layer)
{
    if (!layer)
        return;
    if (!currentSet_)
        rebuild();
    std::vector<LayerPtr>& layers = currentSet_->layers;
    // Identity is the object's address: the same object enters once, but a different layer with
    // equal file and lap is accepted.
    if (std::any_of(layers.begin(), layers.end(),
                    [layer](const LayerPtr& entry) { return entry.get() == layer; }))
        return;
    layers.emplace_back(layer);
    rebuild();
}

bool Layers::removeLayer(const Layer* layer)
{
    if (!layer)
        return false;
    // The layer may go with its entries: keep it until the listeners are told.
    LayerPtr keep;
    for (const LayerSetPtr& set : sets_.items()) {
        std::vector<LayerPtr>& layers = set->layers;
        const auto end = std::remove_if(layers.begin(), layers.end(), [&](const LayerPtr& entry) {
            if (entry.get() != layer)
                return false;
            // Copied before the entry is overwritten or erased. It also serves below as the sign
            // that the layer was found at all.
            keep = entry;
            return true;
        });
        layers.erase(end, layers.end());
    }
    if (!keep)
        return false;
    rebuild();
    return true;
}

bool Layers::makeMainLayer(const Layer* layer)
{
    if (!currentSet_ || !layer)
        return false;
    std::vector<LayerPtr>& layers = currentSet_->layers;
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [layer](const LayerPtr& entry) { return entry.get() == layer; });
    if (it == layers.end())
        return false;
    if (it == layers.begin())
        return true;
    // Moves the chosen layer to the front and those before it back by one: A, B, C, D with C
    // chosen becomes C, A, B, D. Unlike setMainLayer, this keeps the old main layer.
    std::rotate(layers.begin(), it, it + 1);
    rebuild();
    return true;
}

// Brings the data derived from the sets up to date. The order matters to listeners: visible_ is
// reset before snapshot_ and active_ are replaced, so a listener that asks for the active layers
// during that reset still gets the previous ones.
void Layers::rebuild()
{
    // 1. The files; a set to work on.
    files_.clear();
    if (sets_.items().empty()) {
        korr::GuardedPtr<Layers> self(this);
        sets_.append(LayerSetPtr(new LayerSet(korr::translate("Layer Set 0"))));
        if (!self)
            return;
    }
    const auto& items = sets_.items();
    // A current set that is no longer in the list is given up for the last one there.
    if (!currentSet_ || std::find(items.begin(), items.end(), currentSet_) == items.end())
        currentSet_ = items.back();
    // The set is held and its layer list copied, so a listener that edits the set during the reset
    // in step 3 does not change the list the later steps walk through.
    const LayerSetPtr set = currentSet_;
    const std::vector<LayerPtr> layers = set->layers;

    // 2. The live files once each, and every live layer aligned on the main
    //    layer.
    for (const LayerPtr& layer : layers) {
        LogFile* file = layer->logFile();
        if (!file)
            continue;
        if (std::none_of(files_.begin(), files_.end(),
                         [file](const korr::GuardedPtr<LogFile>& f) { return f.get() == file; }))
            files_.emplace_back(file);
        // The front layer is met first and refreshes its own range, so the others align on a
        // current start. If its file is gone it is skipped above, and its last known start serves
        // as the reference.
        layer->alignTo(*layers.front());
    }

    // 3. The visible layers, each layer with its index in the set.
    std::deque<LayerPtr> visible;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Hidden layers are counted too: with the second of three hidden, visible_ holds the
        // layers with indices 0 and 2.
        layers[i]->setIndex(static_cast<std::int32_t>(i));
        if (layers[i]->isVisible())
            visible.push_back(layers[i]);
    }
    korr::GuardedPtr<Layers> self(this);
    visible_.items() = std::move(visible);
    visible_.emitReset();
    if (!self)
        return;

    // 4. The layers against the snapshot of those last published.
    const auto equal = [](const SnapshotEntry& entry, const Layer& layer) {
        // Only file, lap and x shift count. Switching a layer's visibility resets visible_ but
        // does not by itself lead to a LayersChanged announcement.
        return entry.file.get() == layer.logFile() && entry.lapIndex == layer.lapIndex() &&
               entry.shift == layer.xShift();
    };
    // The sizes are compared first, which keeps snapshot_[i] in range in the loop below.
    bool changed = snapshot_.size() != layers.size();
    for (std::size_t i = 0; !changed && i < layers.size(); ++i)
        changed = !equal(snapshot_[i], *layers[i]);
    // Stays false when nothing was published before, so the first layer of all is announced
    // without this flag. Going from some layers to none does set it.
    const bool firstChanged =
        !snapshot_.empty() && (layers.empty() || !equal(snapshot_.front(), *layers.front()));
    snapshot_.clear();
    for (const LayerPtr& layer : layers)
        snapshot_.push_back(
            {korr::GuardedPtr<LogFile>(layer->logFile()), layer->lapIndex(), layer->xShift()});
    // Replaced before the announcement, so its listeners find the new layers through activeLayer.
    active_ = layers;

    // 5. The announcement.
    if (changed)
        announce(events::LayersChanged{firstChanged});
}

// ---- The active layers ----

Layer* Layers::activeLayer(std::size_t index) const
{
    return index < active_.size() ? active_[index].get() : nullptr;
}

LogFile* Layers::mainLogFile() const
{
    const Layer* main = mainLayer();
    return main ? main->logFile() : nullptr;
}

void Layers::layerSummaries(std::vector<LayerSummary>& out) const
{
    out.clear();
    for (const LayerPtr& layer : active_) {
        LayerSummary summary;
        summary.index = layer->index();
        summary.lapIndex = layer->lapIndex();
        summary.start = layer->start();
        summary.end = layer->end();
        summary.referenceStart = layer->referenceStart();
        summary.startOffset = layer->startOffset();
        summary.timeOffset = layer->timeOffset();
        summary.distanceOffset = layer->distanceOffset();
        // A plain pointer, null when the log is gone; the summary does not keep the file alive.
        summary.logFile = layer->logFile();
        out.push_back(summary);
    }
}

std::int64_t Layers::indexOf(const Layer* layer) const
{
    if (!layer)
        return -1;
    // Searches what the last rebuild published, so a layer that is only in another set gives -1.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].get() == layer)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::vector<LogFile*> Layers::files() const
{
    std::vector<LogFile*> result;
    for (const korr::GuardedPtr<LogFile>& file : files_) {
        // A file that has gone since the last rebuild is left out, so the result can be shorter
        // than files_.
        if (LogFile* live = file.get())
            result.push_back(live);
    }
    return result;
}

// ---- Display settings ----

std::size_t Layers::checkedIndex(std::int32_t index)
{
    // The limit also bounds memory, because displaySettings grows its lists up to the index it is
    // given.
    if (index < 0 || index > kMaxLayerIndex)
        throw korr::Exception(korr::String(korr::translate("Invalid layer index %0")).arg(index));
    return static_cast<std::size_t>(index);
}

LayerDisplaySettings& Layers::displaySettings(std::int32_t index)
{
    const std::size_t i = checkedIndex(index);
    if (i >= settings_.size()) {
        // Both lists grow together, since one index serves both. Asking for 5 when two records
        // exist makes six; 2 to 4 hold defaults and get their own colour when they are asked for.
        settings_.resize(i + 1);
        layerInfos_.resize(i + 1);
    }
    LayerDisplaySettings& record = settings_[i];
    if (!record.ownColour) {
        const auto n = static_cast<std::uint32_t>(index);
        auto colour = std::make_shared<SmartColour>(layerColourPreferenceKey(n));
        // A colour that is already set under the preference key wins; the default only fills an
        // unset one.
        if (!colour->isSet())
            colour->setColour(rgbaColour(defaultLayerColour(n)));
        // Observed only after the default is in, so making a record does not announce a
        // configuration change.
        colour->addObserver(this);
        record.ownColour = std::move(colour);
        // Has to follow the assignment of ownColour, as the cached info falls back to black
        // without it.
        refreshLayerInfo(i);
    }
    return record;
}

LayerColourMode Layers::colourMode(std::int32_t index)
{
    return displaySettings(index).colourMode;
}

void Layers::setColourMode(std::int32_t index, LayerColourMode mode)
{
    LayerDisplaySettings& record = displaySettings(index);
    if (record.colourMode == mode)
        return;
    record.colourMode = mode;
    settingChanged(index);
}

namespace {

// Stores a different value; NaN is different from everything, itself
// included, so a NaN setting is stored (and announced) every time.
bool storeIfDifferent(double& field, double value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

namespace {

// The one place that maps a setting to its field, shared by setStyleValue and styleValue. For a
// setting no case names the result is null; the setter then does nothing and the getter gives 0.
double* styleField(LayerDisplaySettings& settings, LayerStyleSetting setting)
{
    switch (setting) {
    case LayerStyleSetting::Opacity:
        return &settings.opacity;
    case LayerStyleSetting::Saturation:
        return &settings.saturation;
    case LayerStyleSetting::Value:
        return &settings.value;
    case LayerStyleSetting::HueShift:
        return &settings.hueShift;
    case LayerStyleSetting::LineWidth:
        return &settings.lineWidth;
    }
    return nullptr;
}

} // namespace

korr::ui::Icon Layers::layerIcon(std::int32_t index)
{
    // A maker given to this object goes before the shared hook; with neither, the icon is empty.
    LayerIconMaker* maker = iconMaker_ ? iconMaker_ : LayerIconMakerHook::get();
    if (!maker)
        return korr::ui::Icon();
    const ColourWord colour = korr::gui::wx::colourWord(layerColour(index).value());
    // The number passed counts from 1, so index 0 is handed over as 1. layerIconPlain passes 0
    // instead.
    return maker->layerIcon(colour, index + 1);
}

korr::ui::Icon Layers::layerIconPlain(std::int32_t index)
{
    LayerIconMaker* maker = iconMaker_ ? iconMaker_ : LayerIconMakerHook::get();
    if (!maker)
        return korr::ui::Icon();
    return maker->layerIcon(korr::gui::wx::colourWord(layerColour(index).value()), 0);
}

void Layers::setStyleValue(LayerStyleSetting setting, double value, std::int32_t index)
{
    double* field = styleField(displaySettings(index), setting);
    if (field && storeIfDifferent(*field, value))
        settingChanged(index);
}

double Layers::styleValue(LayerStyleSetting setting, std::int32_t index)
{
    // Reading goes through displaySettings too, so it can create the record and throws for an
    // index out of range.
    const double* field = styleField(displaySettings(index), setting);
    return field ? *field : 0.0;
}

void Layers::setOpacity(double value, std::int32_t index)
{
    if (storeIfDifferent(displaySettings(index).opacity, value))
        settingChanged(index);
}

void Layers::setSaturation(double value, std::int32_t index)
{
    if (storeIfDifferent(displaySettings(index).saturation, value))
        settingChanged(index);
}

void Layers::setValue(double value, std::int32_t index)
{
    if (storeIfDifferent(displaySettings(index).value, value))
        settingChanged(index);
}

void Layers::setHueShift(double value, std::int32_t index)
{
    if (storeIfDifferent(displaySettings(index).hueShift, value))
        settingChanged(index);
}

void Layers::setLineWidth(double value, std::int32_t index)
{
    if (storeIfDifferent(displaySettings(index).lineWidth, value))
        settingChanged(index);
}

SmartColour& Layers::layerColour(std::int32_t index)
{
    // displaySettings never returns a record without an own colour, so the pointer can be followed
    // untested.
    return *displaySettings(index).ownColour;
}

void Layers::setLayerColour(std::int32_t index, ColourWord colour)
{
    // The colour tells this object (onColourChanged), which announces it.
    layerColour(index).setColour(rgbaColour(colour));
}

LayerColourInfo Layers::layerInfoForFile(const LogFile* file)
{
    if (!file)
        return {};
    // The file's first active layer decides: a file with layers at 1 and 3 gets the info of index
    // 1.
    for (const LayerPtr& layer : active_) {
        if (layer->logFile() != file)
            continue;
        const std::int32_t index = layer->index();
        if (index < 0 || index > kMaxLayerIndex)
            return {};
        // Called for its effect alone: it makes sure that the record and its cached info exist
        // before layerInfos_ is indexed.
        displaySettings(index);
        return layerInfos_[static_cast<std::size_t>(index)];
    }
    return {};
}

void Layers::refreshLayerInfo(std::size_t index)
{
    const LayerDisplaySettings& record = settings_[index];
    LayerColourInfo& info = layerInfos_[index];
    info.valid = true;
    // The own colour is cached whatever the colour mode is; the mode plays no part in this info.
    info.colour = record.ownColour ? colourWord(record.ownColour->colour()) : kOpaqueBlack;
    info.adjusted = info.colour;
    record.adjustColour(info.adjusted);
    info.lineWidth = record.lineWidth;
}

// Recomputes the cached infos and returns the index of the one that changed, or -1 when none or
// several did. onColourChanged puts the result into its event, where -1 therefore names no single
// layer.
std::int32_t Layers::refreshAllLayerInfos()
{
    std::int32_t changed = -1;
    int count = 0;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const LayerColourInfo before = layerInfos_[i];
        refreshLayerInfo(i);
        if (!(layerInfos_[i] == before)) {
            changed = static_cast<std::int32_t>(i);
            ++count;
        }
    }
    return count == 1 ? changed : -1;
}

void Layers::settingChanged(std::int32_t index)
{
    // The cache is refreshed before the announcement, so listeners that call layerInfoForFile get
    // the new values. The callers have passed the index through displaySettings, so it is in range
    // here.
    refreshLayerInfo(static_cast<std::size_t>(index));
    announce(events::LayerConfigChanged{index});
}

// ---- The visible layers' columns ----

korr::String Layers::columnTitle(int column)
{
    switch (column) {
    case 0:
        return korr::translate("Layer");
    case 1:
        return korr::translate("Offset");
    default:
        return korr::String();
    }
}

korr::String Layers::cellText(const Layer& layer, int column)
{
    switch (column) {
    case 0: {
        const LogFile* file = layer.logFile();
        // When the file is gone the lap label is "All" and the name is empty, so the cell reads
        // "All - ".
        return layerLapText(layer) + korr::String(L" - ") +
               (file ? file->shortName() : korr::String());
    }
    case 1:
        // A distance shift takes precedence: the time shift is shown only while the distance is
        // exactly 0, even if both are set.
        if (layer.distanceOffset() == 0.0)
            return formatLogTime(layer.timeOffset(), -1);
        return korr::String(korr::translate("%0 [m]")).arg(layer.distanceOffset());
    default:
        return korr::String();
    }
}

// ---- Announcements ----

void Layers::notifyConfigChanged(std::int32_t layer)
{
    announce(events::LayerConfigChanged{layer});
}

void Layers::onColourChanged(korr::gui::wx::IColourSource*)
{
    // The source passed in is not needed, as comparing the recomputed infos with the cached ones
    // shows which layer is affected.
    announce(events::LayerConfigChanged{refreshAllLayerInfos()});
}

void Layers::onColourSourceReplaced(korr::gui::wx::IColourSource*, korr::gui::wx::IColourSource*)
{
    onColourChanged(nullptr);
}

} // namespace lumo
