#pragma once
// The layer sets of the analysis: the logs drawn over each other. Each layer
// set (LayerSet) is a named, ordered list of layers, the first of them the
// main layer, on which the distance axis and the lap ranges of the others
// are aligned. Layers holds the sets, one of them current, publishes the
// current set's layers as the active layers, and keeps per layer index the
// display settings the views draw that layer with.
//
// Every change of the current set goes through a rebuild, which compares the
// set's layers with a snapshot of the layers last published and announces
// lumo::events::LayersChanged only when they differ (with firstChanged set
// when the main layer is another one); a change of display settings is
// announced as lumo::events::LayerConfigChanged with the layer index (-1:
// every layer). An announcement asked for while the listeners are being told
// waits in the announcement queue until they have been.
//
// Colours are colour words, 0xAABBGGRR (red in the lowest byte).
//
// Threads: the main thread.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Palette.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/Icon.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "platform/hooks/GlobalHook.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

// Where the base colour of a channel's trace in a layer comes from.
enum class LayerColourMode : std::int32_t
{
    // The layer's own colour.
    Fixed = 0,
    // The palette's colour of the channel for this layer position.
    Palette = 1,
    // The palette's colour of the channel for the main layer (position 0).
    MainLayer = 2,
};

// The own colour a layer index takes when the preferences hold none: entry
// (index - 1) mod 28 of this table, on unsigned 32-bit numbers, so index 0
// takes entry 3.
inline constexpr std::array<ColourWord, 28> kLayerDefaultColours = {
    0xff7f7f7fu, 0xff000080u, 0xff701919u, 0xff228b22u, 0xff808000u, 0xff2222b2u, 0xffb469ffu,
    0xff2a2aa5u, 0xff87b8deu, 0xffa09e5fu, 0xffed9564u, 0xff3c14dcu, 0xff0b86b8u, 0xff8b8b00u,
    0xff2f6b55u, 0xff8bbc8fu, 0xffd1ce00u, 0xffff901eu, 0xff696969u, 0xff20a5dau, 0xff8515c7u,
    0xff5c5ccdu, 0xff32cd32u, 0xff238e6bu, 0xff0045ffu, 0xff13458bu, 0xff8f8fbcu, 0xffd8bfd8u,
};
ColourWord defaultLayerColour(std::uint32_t index);
// "Preferences/LayerDefault%0" with the decimal index: where the user keeps
// the own colour of a layer index.
korr::String layerColourPreferenceKey(std::uint32_t index);

// What the views draw a layer with, rebuilt from the layer's own colour and
// display settings whenever either changes.
struct LayerColourInfo
{
    // Set once rebuilt from a layer's colour; a default info is not.
    bool valid = false;
    // The layer's own colour; opaque black when it has none.
    ColourWord colour = korr::gui::wx::kOpaqueBlack;
    // That colour adjusted by the layer's saturation, value, hue shift and
    // opacity.
    ColourWord adjusted = korr::gui::wx::kOpaqueBlack;
    double lineWidth = 1.0;

    friend bool operator==(const LayerColourInfo&, const LayerColourInfo&) = default;
};

// The real-valued display settings, as Layers::setStyleValue names them.
enum class LayerStyleSetting : std::int32_t
{
    Opacity = 0,
    Saturation = 1,
    Value = 2,
    HueShift = 3,
    LineWidth = 4,
};

// How the layers of one layer index are drawn.
struct LayerDisplaySettings
{
    LayerColourMode colourMode = LayerColourMode::Fixed;
    // The layer's own colour; made on first use by Layers, which follows it.
    std::shared_ptr<korr::gui::wx::SmartColour> ownColour;
    // A factor on the alpha byte.
    double opacity = 1.0;
    // Factors on the saturation and the value (brightness).
    double saturation = 1.0;
    double value = 1.0;
    // Degrees added to the hue.
    double hueShift = 0.0;
    // A factor on the drawing width.
    double lineWidth = 1.0;

    // The base colour by the mode, starting from opaque black: Fixed the own
    // colour when there is one, Palette the palette's colour at (palette
    // index, n) with n the layer position, MainLayer the colour at (palette
    // index, 0); any other mode keeps black.
    ColourWord colourByMode(std::int32_t paletteIndex, std::int32_t n,
                            const Palette& palette) const;
    // Applies the settings to a colour. When saturation or value is not 1 or
    // the hue shift not 0, through hue, saturation and value: saturation and
    // value multiplied by their factors and clamped to 0..1, the hue shift
    // added in single precision and the hue wrapped into [0, 360), and the
    // colour made opaque. Then, when opacity is not 1, alpha becomes alpha *
    // opacity clamped to 0..255 and truncated (a factor that is not a number
    // gives 0). True when either step ran.
    bool adjustColour(ColourWord& colour) const;
    // colourByMode, then adjustColour.
    ColourWord displayColour(std::int32_t paletteIndex, std::int32_t n,
                             const Palette& palette) const;
    // A new colour: Fixed takes the own colour's value when there is one
    // (else it is unset), Palette and MainLayer the palette's colour at
    // (palette index, 0); then its value is adjusted and stored back when
    // adjustColour changed something.
    korr::gui::wx::SmartColour displaySmartColour(std::int32_t paletteIndex,
                                                  const Palette& palette) const;
    // The colour a channel is drawn with in the layer at position n: the
    // channel colour itself for the main layer (n = 0); for any other
    // position the channel colour, replaced by colourByMode unless the mode
    // is MainLayer, then adjusted.
    ColourWord drawColour(ColourWord channelColour, std::int32_t paletteIndex, std::int32_t n,
                          const Palette& palette) const;
};

// Makes the icons that mark layers in lists and menus: a rounded square in
// the layer's colour, with or without the layer's number. The windows'
// library implements it and hands it to the layers.
class LayerIconMaker
{
public:
    virtual ~LayerIconMaker() = default;
    // `number` is the layer index + 1; 0 for the plain icon.
    virtual korr::ui::Icon layerIcon(ColourWord colour, int number) = 0;
};

struct LayerIconMakerTag;
// The program's icon maker, which layers without one of their own use.
using LayerIconMakerHook = korr::GlobalHook<LayerIconMakerTag, LayerIconMaker*>;

// A named, ordered list of layers; the first is the main layer.
class LayerSet : public korr::RCObject
{
public:
    explicit LayerSet(korr::String setName = korr::String()) : name(std::move(setName)) {}

    // Null without layers.
    Layer* mainLayer() const { return layers.empty() ? nullptr : layers.front().get(); }

    korr::String name;
    std::vector<LayerPtr> layers;
};

using LayerSetPtr = korr::RCPtr<LayerSet>;

// One column: the set's name.
struct LayerSetTraits : korr::FieldTraits<LayerSetPtr>
{
    LayerSetTraits();
};
using LayerSetModel = korr::DequeModel<LayerSetPtr, LayerSetTraits>;

// The columns of Layers::columnTitle, with the texts of Layers::cellText.
struct VisibleLayerTraits : korr::FieldTraits<LayerPtr>
{
    VisibleLayerTraits();
};
using VisibleLayerModel = korr::DequeModel<LayerPtr, VisibleLayerTraits>;

// What layerSummaries reports of an active layer.
struct LayerSummary
{
    std::int32_t index = -1;
    std::int32_t lapIndex = Layer::kAllLaps;
    TimeValue start = 0;
    TimeValue end = 0;
    TimeValue referenceStart = 0;
    TimeValue startOffset = 0;
    TimeValue timeOffset = 0;
    double distanceOffset = 0.0;
    // Null when the log file is gone.
    LogFile* logFile = nullptr;
};

class Layers : public korr::GuardedObject, public korr::gui::wx::IColourObserver
{
public:
    // Layer indexes from 0 to kMaxLayerIndex have display settings; the
    // operations refuse others with korr::Exception "Invalid layer index %0".
    static constexpr std::int32_t kMaxLayerIndex = 4095;

    // One set, "Layer Set 0", without layers, which is current; layer 0 draws
    // in Palette mode, layer 1 in Fixed mode at opacity 0.8 and line width
    // 1.0. `owner` is the object that made the layers (not owned).
    explicit Layers(korr::GuardedObject* owner = nullptr);
    Layers(const Layers&) = delete;
    Layers& operator=(const Layers&) = delete;
    // Stops following every own colour.
    ~Layers() override;

    korr::GuardedObject* owner() const { return owner_; }

    // ---- The sets ----

    LayerSetModel& sets() { return sets_; }
    const LayerSetModel& sets() const { return sets_; }
    // Never null once the layers are built.
    LayerSet* currentSet() const { return currentSet_.get(); }
    // Makes a set of the model current and rebuilds; false for a set that is
    // not in the model.
    bool setCurrentSet(const LayerSet* set);
    // The current set's name.
    const korr::String& name() const;

    // ---- Changing the current set ----

    // Makes (file, lap) the main layer: nothing when it already is, or for
    // a null file. Else
    // every layer of (file, lap) and every layer equal in file and lap to the
    // main layer leave the set, and a new layer (file, lap) goes to the
    // front; the other layers stay. Then a rebuild.
    void setMainLayer(LogFile* file, std::int32_t lapIndex);
    // setMainLayer with the main layer's log file; nothing without one.
    void setMainLap(std::int32_t lapIndex);
    // setMainLayer with the file's best lap (-1 when it has none).
    void showLogFile(LogFile* file);
    // A new layer (file, lap) at the end of the current set, then a rebuild;
    // nothing for a null file.
    void appendLayer(LogFile* file, std::int32_t lapIndex);
    // Every layer of the file leaves every set, then a rebuild.
    void removeLogFile(const LogFile* file);
    // Rebuilds when the current set has a layer of the file.
    void fileClosed(const LogFile* file);

    // Appends a layer made elsewhere (a log file's whole-log layer) to the
    // current set and rebuilds; a layer already in the set, or null, changes
    // nothing.
    void addLoadedLayer(Layer* layer);
    // Takes the layer out of every set and rebuilds; false when no set held
    // it.
    bool removeLayer(const Layer* layer);
    // Moves the layer to the front of the current set and rebuilds; false
    // when it is not in the set. The main layer stays where it is,
    // unannounced.
    bool makeMainLayer(const Layer* layer);

    // The rebuild: the files of the current set, the layers aligned on the
    // main layer, the visible layers, and the announcement of a change.
    void rebuild();

    // ---- The active layers: the current set's layers as last published ----

    // Null at or beyond the count.
    Layer* activeLayer(std::size_t index) const;
    Layer* mainLayer() const { return activeLayer(0); }
    // Null without a main layer or when its file is gone.
    LogFile* mainLogFile() const;
    void layerSummaries(std::vector<LayerSummary>& out) const;

    std::size_t count() const { return active_.size(); }
    Layer* layer(std::size_t index) const { return activeLayer(index); }
    // -1 when absent.
    std::int64_t indexOf(const Layer* layer) const;
    bool contains(const Layer* layer) const { return indexOf(layer) >= 0; }
    const std::vector<LayerPtr>& all() const { return active_; }
    // The distinct live log files of the current set, in the order of their
    // first layers.
    std::vector<LogFile*> files() const;
    // The current set's visible layers.
    VisibleLayerModel& visibleLayers() { return visible_; }

    // ---- Display settings per layer index ----

    // The record of the index, made (with its own colour) on first use.
    LayerDisplaySettings& displaySettings(std::int32_t index);
    LayerColourMode colourMode(std::int32_t index);
    void setColourMode(std::int32_t index, LayerColourMode mode);
    // Each stores a different value and announces it for the index.
    void setOpacity(double value, std::int32_t index);
    void setSaturation(double value, std::int32_t index);
    void setValue(double value, std::int32_t index);
    void setHueShift(double value, std::int32_t index);
    void setLineWidth(double value, std::int32_t index);
    // The one of the five above that `setting` names; an unknown setting
    // changes nothing.
    void setStyleValue(LayerStyleSetting setting, double value, std::int32_t index);
    double styleValue(LayerStyleSetting setting, std::int32_t index);
    // The own colour: the preference "Preferences/LayerDefault%0" when it
    // holds one, else the table's entry for the index.
    korr::gui::wx::SmartColour& layerColour(std::int32_t index);
    // Replaces the own colour's value; a change is announced.
    void setLayerColour(std::int32_t index, ColourWord colour);

    // Icons of the index's own colour, with its number (index + 1) or
    // without, from the icon maker set here, else the program's; empty
    // icons without either.
    void setIconMaker(LayerIconMaker* maker) { iconMaker_ = maker; }
    korr::ui::Icon layerIcon(std::int32_t index);
    korr::ui::Icon layerIconPlain(std::int32_t index);

    // The colour information of the index of the file's first active layer;
    // a default info for a file without one.
    LayerColourInfo layerInfoForFile(const LogFile* file);

    // ---- The visible layers' columns ----

    // "Layer", "Offset", else empty.
    static korr::String columnTitle(int column);
    // Column 0: the lap text, " - " and the log file's short name; column 1:
    // the time offset (automatic decimals) while the distance offset is 0,
    // else "%0 [m]" with the distance offset; else empty.
    static korr::String cellText(const Layer& layer, int column);

    // ---- Announcements ----

    // Announces a change of a layer's configuration (-1: every layer).
    void notifyConfigChanged(std::int32_t layer);
    // Where the announcements go: the observers register here.
    korr::EventSender& events() { return events_; }
    // True while the observers are being told.
    bool isNotifying() const { return notifying_; }

    // IColourObserver: an own colour changed: every layer info is made again
    // and the change announced, for the index whose info changed when only
    // one did, else for every layer.
    void onColourChanged(korr::gui::wx::IColourSource* source) override;
    void onColourSourceReplaced(korr::gui::wx::IColourSource* old,
                                korr::gui::wx::IColourSource* replacement) override;

private:
    struct SnapshotEntry
    {
        korr::GuardedPtr<LogFile> file;
        std::int32_t lapIndex = Layer::kAllLaps;
        LayerXShift shift;
    };

    // korr::Exception for an index beyond the records' range.
    static std::size_t checkedIndex(std::int32_t index);
    void refreshLayerInfo(std::size_t index);
    // The index whose info changed when only one did, else -1.
    std::int32_t refreshAllLayerInfos();
    void settingChanged(std::int32_t index);
    template <class Event>
    void announce(const Event& event);
    void resetSetsModel();

    bool notifying_ = false;
    LayerIconMaker* iconMaker_ = nullptr;
    korr::EventSender events_;
    std::vector<LayerDisplaySettings> settings_;
    std::vector<korr::GuardedPtr<LogFile>> files_;
    korr::GuardedObject* owner_ = nullptr;
    LayerSetModel sets_;
    LayerSetPtr currentSet_;
    VisibleLayerModel visible_;
    std::vector<LayerPtr> active_;
    std::vector<LayerColourInfo> layerInfos_;
    std::vector<SnapshotEntry> snapshot_;
};

} // namespace lumo
