// The layer sets and the cursor position: adding, removing and making the
// main layer, each announced once; a new layers object's set and defaults;
// the own colours, their adjustment and the colours drawn by mode; the main
// layer replacing the previous one, and what is announced of it (first
// changed, nothing for the same log and lap, announcements raised while
// announcing queued); the offsets column; the coordinates a position keeps
// when the other one is set.
#include "analysis/logdata/Layers.h"

#include "analysis/logdata/XPosition.h"
#include "analysis/logdata/tests/LogFileTesting.h"
#include "core/foundation/signals/AnnouncementQueue.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"

#include <cmath>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <utility>

using namespace lumo;
using korr::gui::wx::colourFromHsv;
using korr::gui::wx::ColourWord;
using lumo::test::EventRecorder;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;

namespace layerstest {

namespace {

constexpr TimeValue kSecond = kNanosecondsPerSecond;

// Laps of 2, 3, 1.5, 2.5 and 1 s: lap 2 is the best (the out lap and the
// last lap never count).
MemoryLog lappedLog()
{
    // Index 0 is 0 to 2 s, 1 is 2 to 5 s, 2 is 5 to 6.5 s, 3 is 6.5 to 9 s and 4 is 9 to 10 s. The
    // 6.5 s marker is written as 13 halves to stay in integers.
    MemoryLog log;
    log.addEvenly("Speed", "speed:km/h", kSecond, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    log.laps = {2 * kSecond, 5 * kSecond, 13 * kSecond / 2, 9 * kSecond};
    return log;
}

// Logs the layer events with their values; may act on the layers events.
struct Recorder : korr::GuardedObject,
                  korr::EventHandler<events::LayersChanged>,
                  korr::EventHandler<events::LayerConfigChanged>
{
    // The name is put before each entry, so that the logs of two recorders on the same layers can
    // be told apart.
    explicit Recorder(std::string name = "") : name(std::move(name)) {}
    void handleEvent(const events::LayersChanged& e) override
    {
        // The entry is written before the callback runs. Whatever the callback triggers is
        // therefore logged after the event that caused it.
        log.push_back(name + (e.firstChanged ? "layers first" : "layers"));
        if (onLayers)
            onLayers();
    }
    void handleEvent(const events::LayerConfigChanged& e) override
    {
        log.push_back(name + "config " + std::to_string(e.layer));
    }
    std::string name;
    std::vector<std::string> log;
    std::function<void()> onLayers;
};

// Publishes colours in the Preferences group while it lives, as the
// settings do.
struct Preferences
{
    // A destructor's body runs before the members are destroyed, so the entries leave the shared
    // group while the colours they were made from still exist. It also keeps one test's
    // preferences from reaching the next.
    ~Preferences()
    {
        for (const korr::gui::wx::IColourSource* entry : entries)
            korr::gui::wx::ColourGroupPreferences::instance().remove(entry);
    }
    void set(const char* name, ColourWord colour)
    {
        colours.emplace_back(korr::gui::wx::rgbaColour(colour));
        entries.push_back(korr::gui::wx::addPreferenceColour(colours.back(), korr::String(name)));
    }
    // A deque does not move its elements when it grows at the end, so a reference to a colour
    // published earlier stays valid after another set().
    std::deque<korr::gui::wx::SmartColour> colours;
    std::vector<const korr::gui::wx::IColourSource*> entries;
};

// The colour word of a smart colour.
ColourWord wordOf(const korr::gui::wx::SmartColour& colour)
{
    return korr::gui::wx::colourWord(colour.colour());
}

// The (file, lap) of each active layer.
std::vector<std::pair<LogFile*, std::int32_t>> layersOf(const Layers& layers)
{
    // The order is that of the active layers, main layer first, so comparing the result also
    // checks the positions.
    std::vector<std::pair<LogFile*, std::int32_t>> result;
    for (const LayerPtr& layer : layers.all())
        result.emplace_back(layer->logFile(), layer->lapIndex());
    return result;
}

} // namespace

TEST(Layers, AddRemoveAndMainLayerAreAnnouncedWhenTheyChangeSomething)
{
    Layers layers;
    EventRecorder recorder;
    layers.events().addListener(&recorder);
    EXPECT_EQ(layers.name(), korr::String("Layer Set 0"));
    EXPECT_EQ(layers.mainLayer(), nullptr);

    const LayerPtr a(new Layer(nullptr, 0));
    const LayerPtr b(new Layer(nullptr, 1));
    const LayerPtr c(new Layer(nullptr, 2));
    // Five calls give three announcements: the second "a" is already in the set and null is no
    // layer. The first layer added becomes the main one.
    for (Layer* layer : {a.get(), b.get(), c.get(), a.get(), static_cast<Layer*>(nullptr)})
        layers.addLoadedLayer(layer);
    EXPECT_EQ(recorder.count("LayersChanged"), 3);
    EXPECT_EQ(layers.mainLayer(), a.get());

    EXPECT_TRUE(layers.makeMainLayer(c.get()));
    // The new main layer moves to the front and the others keep their order: a, b, c becomes c, a,
    // b.
    EXPECT_EQ(layers.all(), (std::vector<LayerPtr>{c, a, b}));
    EXPECT_TRUE(layers.makeMainLayer(c.get())); // already main: unannounced
    EXPECT_EQ(recorder.count("LayersChanged"), 4);

    // This leaves c and b. Removing "a" again, or making it the main layer once it is gone,
    // returns false and announces nothing, so the count rises by just one.
    EXPECT_TRUE(layers.removeLayer(a.get()));
    EXPECT_FALSE(layers.removeLayer(a.get()));
    EXPECT_FALSE(layers.makeMainLayer(a.get()));
    EXPECT_EQ(recorder.count("LayersChanged"), 5);
    EXPECT_EQ(layers.indexOf(b.get()), 1);
    EXPECT_EQ(layers.layer(2), nullptr);

    // The index is passed on to the listeners as it stands, without a check that such a layer
    // exists.
    layers.notifyConfigChanged(-1);
    EXPECT_EQ(recorder.names.back(), "LayerConfigChanged -1");
}

TEST(Layers, ANewObjectHasOneEmptySetAndTheDefaultsOfTheFirstTwoLayers)
{
    Layers layers;
    EXPECT_EQ(layers.sets().count(), 1);
    ASSERT_NE(layers.currentSet(), nullptr);
    // The current set is the very object held in the list of sets, not a copy of it.
    EXPECT_EQ(layers.currentSet(), layers.sets().at(0).get());
    EXPECT_EQ(layers.currentSet()->name, korr::String("Layer Set 0"));
    EXPECT_EQ(layers.sets().text(korr::ModelIndex(0, 0), korr::DisplayRole),
              korr::String("Layer Set 0"));
    EXPECT_EQ(layers.count(), 0u);
    EXPECT_EQ(layers.mainLogFile(), nullptr);

    // The first two layers start out different from the rest: layer 0 takes palette colours and
    // layer 1 is slightly transparent. From layer 2 on the neutral values apply.
    EXPECT_EQ(layers.colourMode(0), LayerColourMode::Palette);
    const LayerDisplaySettings& second = layers.displaySettings(1);
    EXPECT_EQ(second.colourMode, LayerColourMode::Fixed);
    EXPECT_EQ(second.opacity, 0.8);
    EXPECT_EQ(second.lineWidth, 1.0);
    const LayerDisplaySettings& third = layers.displaySettings(2);
    EXPECT_EQ(third.colourMode, LayerColourMode::Fixed);
    EXPECT_EQ(third.opacity, 1.0);
    EXPECT_EQ(third.saturation, 1.0);
    EXPECT_EQ(third.value, 1.0);
    EXPECT_EQ(third.hueShift, 0.0);

    // Indexes beyond the records' range are refused, never allocated.
    EXPECT_THROW(layers.displaySettings(-1), korr::Exception);
    // The limit is inclusive: kMaxLayerIndex itself is accepted and the next index is refused.
    EXPECT_THROW(layers.setOpacity(0.5, Layers::kMaxLayerIndex + 1), korr::Exception);
    EXPECT_NO_THROW(layers.displaySettings(Layers::kMaxLayerIndex));
}

TEST(Layers, OwnColoursComeFromThePreferencesElseFromTheTable)
{
    Preferences prefs;
    prefs.set("LayerDefault3", 0x80123456u);
    EXPECT_EQ(layerColourPreferenceKey(12), korr::String("Preferences/LayerDefault12"));

    Layers layers;
    // The table is entered at (index - 1) mod 28, so 1 and 29 both reach entry 0 and 28 reaches
    // the last entry, 27. For index 0 the subtraction wraps to 4294967295, which is 28 * 153391689
    // + 3. Index 3 would reach entry 2, as 31 does, but its preference wins, alpha included.
    const struct
    {
        std::int32_t index;
        ColourWord colour;
    } cases[] = {
        {1, 0xff7f7f7fu},  {2, 0xff000080u}, {29, 0xff7f7f7fu},
        {28, 0xffd8bfd8u}, {0, 0xff228b22u}, // (0 - 1) mod 28 on unsigned numbers: entry 3
        {3, 0x80123456u},                    // the preference
        {31, 0xff701919u},                   // (31 - 1) mod 28: entry 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(layers.layerColour(c.index).isSet());
        EXPECT_EQ(wordOf(layers.layerColour(c.index)), c.colour);
    }
    EXPECT_EQ(defaultLayerColour(0), kLayerDefaultColours[3]);

    // The own colour follows the preference: an edit of it reaches the layer
    // and is announced once.
    Recorder recorder;
    layers.events().addListener(&recorder);
    // The edit is made on the published colour, not through the layers object, so it arrives only
    // if the layer's own colour is still linked to it.
    prefs.colours.back().setColour(korr::gui::wx::rgbaColour(0xff010203u));
    EXPECT_EQ(wordOf(layers.layerColour(3)), 0xff010203u);
    EXPECT_EQ(recorder.log.size(), 1u);
    layers.events().removeListener(&recorder);
}

TEST(LayerDisplaySettings, AdjustsHueSaturationValueAndOpacity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Colour words hold alpha in the top byte, then blue, green and red, so opaque red ends in ff.
    constexpr ColourWord red = 0xff0000ffu;
    // The hue step rounds and the opacity step truncates: half saturation turns 127.5 into 0x80,
    // while opacity 0.5 turns it into alpha 0x7f. The last case fixes the order: the hue step
    // first makes the colour opaque, then 0.5 * 255 gives 0x7f. Scaling the original alpha of 0x40
    // would have given 0x20.
    const struct
    {
        const char* name;
        double saturation, value, hueShift, opacity;
        ColourWord in;
        ColourWord out;
        bool adjusted;
    } cases[] = {
        {"defaults change nothing", 1, 1, 0, 1, 0x40123456u, 0x40123456u, false},
        {"370 degrees on red is hue 10", 1, 1, 370, 1, red, colourFromHsv(10, 1, 1), true},
        {"negative shift wraps", 1, 1, -30, 1, red, colourFromHsv(330, 1, 1), true},
        {"half the saturation", 0.5, 1, 0, 1, red, 0xff8080ffu, true},
        {"value clamped to 1", 1, 3, 0, 1, 0xff000080u, red, true},
        {"saturation clamped to 0", -1, 1, 0, 1, red, 0xffffffffu, true},
        {"the hue step makes it opaque", 1, 1, 120, 1, 0x400000ffu, 0xff00ff00u, true},
        {"opacity 0.8", 1, 1, 0, 0.8, red, 0xcc0000ffu, true},
        {"alpha truncated: 127.5 gives 127", 1, 1, 0, 0.5, red, 0x7f0000ffu, true},
        {"opacity clamped to 255", 1, 1, 0, 2, 0x800000ffu, 0xff0000ffu, true},
        {"negative opacity clamped to 0", 1, 1, 0, -1, red, 0x000000ffu, true},
        {"NaN opacity gives alpha 0", 1, 1, 0, nan, red, 0x000000ffu, true},
        {"NaN hue shift counts as hue 0", 1, 1, nan, 1, 0xff00ff00u, red, true},
        {"both steps", 1, 1, 120, 0.5, 0x400000ffu, 0x7f00ff00u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerDisplaySettings settings;
        settings.saturation = c.saturation;
        settings.value = c.value;
        settings.hueShift = c.hueShift;
        settings.opacity = c.opacity;
        ColourWord colour = c.in;
        // The colour is changed in place and the result tells whether a step was applied. With
        // default settings no step runs, which is why the alpha of 0x40 survives in the first
        // case.
        EXPECT_EQ(settings.adjustColour(colour), c.adjusted);
        EXPECT_EQ(colour, c.out);
    }
}

TEST(LayerDisplaySettings, ColoursByModeAndTheColoursDrawn)
{
    // The three entries differ only in their lowest byte, 1 to 3, so an expected word shows which
    // entry was picked. Layer number 7 wraps to 7 mod 3 = 1, the entry ending in 2.
    Palette palette;
    palette.setColour(5, 0, korr::gui::wx::SmartColour(korr::gui::wx::rgbaColour(0xff000001u)));
    palette.setColour(5, 1, korr::gui::wx::SmartColour(korr::gui::wx::rgbaColour(0xff000002u)));
    palette.setColour(5, 2, korr::gui::wx::SmartColour(korr::gui::wx::rgbaColour(0xff000003u)));
    auto own = std::make_shared<korr::gui::wx::SmartColour>(korr::gui::wx::rgbaColour(0xff00aa00u));
    // A colour found in neither the palette nor the own colour, so its appearance in a result
    // proves that the channel's colour was used.
    constexpr ColourWord channel = 0xffabcdefu;

    // The modes are plain numbers so that one outside the handled modes, 9, can be tried too. The
    // two result columns differ for layer 0 and in main layer mode, where drawing takes the
    // channel colour in place of palette entry 0.
    const struct
    {
        const char* name;
        std::int32_t mode;
        bool hasOwn;
        std::int32_t n;
        ColourWord byMode;
        ColourWord drawn;
    } cases[] = {
        {"fixed: the own colour", 0, true, 2, 0xff00aa00u, 0xff00aa00u},
        {"fixed without one: black", 0, false, 2, 0xff000000u, 0xff000000u},
        {"palette: the layer's entry", 1, true, 2, 0xff000003u, 0xff000003u},
        {"palette beyond the layers: wrapped round", 1, true, 7, 0xff000002u, 0xff000002u},
        {"main layer: entry 0, the channel colour drawn", 2, true, 2, 0xff000001u, channel},
        {"another mode keeps black", 9, true, 2, 0xff000000u, 0xff000000u},
        {"the main layer draws the channel colour", 1, true, 0, 0xff000001u, channel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerDisplaySettings settings;
        settings.colourMode = static_cast<LayerColourMode>(c.mode);
        if (c.hasOwn)
            settings.ownColour = own;
        EXPECT_EQ(settings.colourByMode(5, c.n, palette), c.byMode);
        EXPECT_EQ(settings.drawColour(channel, 5, c.n, palette), c.drawn);
        // These settings have no adjustment, so the display colour must equal the colour by mode.
        // The adjusted results are checked after the loop.
        EXPECT_EQ(settings.displayColour(5, c.n, palette), c.byMode);
    }

    // Adjusted: the drawn colour of a layer other than the main one, the
    // display colour and the display smart colour.
    LayerDisplaySettings settings;
    settings.ownColour = own;
    settings.opacity = 0.5;
    // Layer 0 draws the channel colour untouched: the opacity of 0.5 is not applied to it. For
    // layer 1 it gives alpha 127, or 0x7f.
    EXPECT_EQ(settings.drawColour(channel, 5, 0, palette), channel);
    EXPECT_EQ(settings.drawColour(channel, 5, 1, palette), 0x7f00aa00u);
    EXPECT_EQ(settings.displayColour(5, 1, palette), 0x7f00aa00u);
    EXPECT_EQ(wordOf(settings.displaySmartColour(5, palette)), 0x7f00aa00u);
    settings.colourMode = LayerColourMode::MainLayer;
    // In this mode drawing and display start from different colours: a curve takes the channel
    // colour, the display smart colour takes palette entry 0. The opacity is applied to both.
    EXPECT_EQ(settings.drawColour(channel, 5, 1, palette), 0x7fabcdefu);
    EXPECT_EQ(wordOf(settings.displaySmartColour(5, palette)), 0x7f000001u);
    settings.colourMode = LayerColourMode::Fixed;
    settings.opacity = 1.0;
    // Without an own colour the smart colour is unset, unlike the colour by mode, which falls back
    // to black. A caller can thus tell "no colour" from black.
    settings.ownColour.reset();
    EXPECT_FALSE(settings.displaySmartColour(5, palette).isSet());
}

TEST(Layers, SettingsAreAnnouncedWhenTheyChangeAndColourChangesReachTheInfos)
{
    Layers layers;
    Recorder recorder;
    layers.events().addListener(&recorder);

    // Nine calls, six of them real changes: the repeated opacity, line width and colour mode
    // announce nothing.
    layers.setOpacity(0.5, 3);
    layers.setOpacity(0.5, 3);
    layers.setSaturation(0.5, 3);
    layers.setValue(0.5, 3);
    layers.setHueShift(10.0, 3);
    layers.setLineWidth(2.0, 3);
    layers.setLineWidth(2.0, 3);
    layers.setColourMode(3, LayerColourMode::MainLayer);
    layers.setColourMode(3, LayerColourMode::MainLayer);
    EXPECT_EQ(recorder.log, std::vector<std::string>(6, "config 3"));
    recorder.log.clear();

    // By name: an equal value announces nothing, NaN always something.
    layers.setStyleValue(LayerStyleSetting::Opacity, 0.5, 3);
    layers.setStyleValue(LayerStyleSetting::HueShift, 20.0, 3);
    EXPECT_EQ(layers.styleValue(LayerStyleSetting::HueShift, 3), 20.0);
    // NaN is unequal to itself, so both calls count as changes. With the hue shift that makes
    // three announcements; the opacity still equals the 0.5 set above.
    layers.setStyleValue(LayerStyleSetting::Value, std::nan(""), 3);
    layers.setStyleValue(LayerStyleSetting::Value, std::nan(""), 3);
    EXPECT_EQ(recorder.log, std::vector<std::string>(3, "config 3"));
    recorder.log.clear();

    // The own colour: set through the layers, or changed by its holder.
    layers.setLayerColour(2, 0xff102030u);
    layers.setLayerColour(2, 0xff102030u);
    // This changes the colour through the reference handed out, not through a setter of the
    // layers, and must still be announced under its own index.
    layers.layerColour(4).setColour(korr::gui::wx::rgbaColour(0xff405060u));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"config 2", "config 4"}));
    layers.notifyConfigChanged(-1);
    EXPECT_EQ(recorder.log.back(), "config -1");

    // The info of the file's layer index, rebuilt from the colour.
    LoadedLog log(lappedLog(), "a.qlo");
    ASSERT_TRUE(log.loaded);
    EXPECT_FALSE(layers.layerInfoForFile(log.file.get()).valid);
    // Three layers of one file take the indexes 0, 1 and 2. The file's info is expected to follow
    // index 0, so the opacity set on layer 2 does not show in it.
    layers.appendLayer(log.file.get(), -1);
    layers.appendLayer(log.file.get(), 1);
    layers.appendLayer(log.file.get(), 2);
    layers.setOpacity(0.5, 2);
    LayerColourInfo info = layers.layerInfoForFile(log.file.get());
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.colour, wordOf(layers.layerColour(0)));
    layers.setLayerColour(0, 0xff0000ffu);
    info = layers.layerInfoForFile(log.file.get());
    EXPECT_EQ(info.colour, 0xff0000ffu);
    // Layer 0 has no adjustment, so both colours of the info agree. They come from the own colour
    // even though this layer's default mode is Palette.
    EXPECT_EQ(info.adjusted, 0xff0000ffu);
    layers.layerColour(2).setColour(korr::gui::wx::rgbaColour(0xff00ff00u));
    EXPECT_EQ(layers.activeLayer(2)->index(), 2);
    EXPECT_EQ(recorder.log.back(), "config 2");
    EXPECT_EQ(layers.layerInfoForFile(nullptr), LayerColourInfo{});
}

TEST(Layers, TheMainLayerReplacesThePreviousOneAndOtherLayersStay)
{
    LoadedLog a(lappedLog(), "a.qlo");
    LoadedLog b(lappedLog(), "b.qlo");
    ASSERT_TRUE(a.loaded && b.loaded);
    LogFile* fa = a.file.get();
    LogFile* fb = b.file.get();
    Layers layers;
    Recorder recorder;
    layers.events().addListener(&recorder);

    // Lap 2 is picked with its 1.5 s. The final lap lasts just 1 s but does not compete.
    layers.showLogFile(fa); // its best lap
    EXPECT_EQ(layersOf(layers), (std::vector<std::pair<LogFile*, std::int32_t>>{{fa, 2}}));
    layers.showLogFile(fa); // the same log and lap: nothing
    layers.setMainLayer(fa, 2);
    // One entry for three calls, and it is not marked as a first-layer change: the mark is missing
    // when there was no main layer before.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"layers"}));

    layers.appendLayer(fa, 1);
    layers.appendLayer(fb, 3);
    EXPECT_EQ(recorder.log.back(), "layers");
    // Aligned on the main layer: lap 2 starts at 5 s, lap 3 at 6.5 s.
    EXPECT_EQ(layers.activeLayer(2)->referenceStart(), 5 * kSecond);
    EXPECT_EQ(layers.activeLayer(2)->startOffset(), 3 * kSecond / 2);

    // B replaces A's main layer; A's other layer stays.
    recorder.log.clear();
    // The main slot is overwritten, not pushed down: lap 2 of A disappears and the entries behind
    // it keep their places.
    layers.setMainLayer(fb, -1);
    EXPECT_EQ(layersOf(layers),
              (std::vector<std::pair<LogFile*, std::int32_t>>{{fb, -1}, {fa, 1}, {fb, 3}}));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"layers first"}));
    EXPECT_EQ(layers.mainLogFile(), fb);
    // Each file is listed once, in the order of its first layer, although B has two layers here.
    EXPECT_EQ(layers.files(), (std::vector<LogFile*>{fb, fa}));
    for (std::size_t i = 0; i < layers.count(); ++i)
        EXPECT_EQ(layers.activeLayer(i)->index(), static_cast<std::int32_t>(i));
    EXPECT_EQ(layers.activeLayer(3), nullptr);

    // Making a present (file, lap) main takes it out of its place.
    layers.setMainLap(3);
    EXPECT_EQ(layersOf(layers), (std::vector<std::pair<LogFile*, std::int32_t>>{{fb, 3}, {fa, 1}}));

    std::vector<LayerSummary> summaries;
    layers.layerSummaries(summaries);
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[1].index, 1);
    EXPECT_EQ(summaries[1].lapIndex, 1);
    EXPECT_EQ(summaries[1].start, 2 * kSecond);
    EXPECT_EQ(summaries[1].end, 5 * kSecond);
    // The remaining layer was realigned when the main layer changed: its reference is now the 6.5
    // s start of B's lap 3, while its own range is still 2 to 5 s.
    EXPECT_EQ(summaries[1].referenceStart, 13 * kSecond / 2);
    EXPECT_EQ(summaries[1].logFile, fa);

    // A hidden layer stays active but is not among the visible layers.
    layers.activeLayer(1)->setVisible(false);
    // The flag is set on the layer itself, so the list of visible layers is rebuilt before it is
    // read.
    layers.rebuild();
    EXPECT_EQ(layers.visibleLayers().count(), 1);
    EXPECT_EQ(layers.visibleLayers().at(0).get(), layers.mainLayer());

    // Removing the main log: the other layer becomes the main one.
    recorder.log.clear();
    // The layer that moves up is the hidden one: being invisible does not keep it from becoming
    // the main layer. Removing the last layer also counts as a change of the first.
    layers.removeLogFile(fb);
    EXPECT_EQ(layersOf(layers), (std::vector<std::pair<LogFile*, std::int32_t>>{{fa, 1}}));
    layers.removeLogFile(fa);
    EXPECT_EQ(layers.count(), 0u);
    layers.fileClosed(fa); // no layer of it: nothing
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"layers first", "layers first"}));

    // A null file is no layer.
    layers.setMainLayer(nullptr, 0);
    layers.appendLayer(nullptr, 0);
    // With no main layer there is no log to take the lap from, so the call does nothing.
    layers.setMainLap(1); // without a main layer
    EXPECT_EQ(layers.count(), 0u);
}

TEST(Layers, ALayerOfAClosedLogIsKeptUntilItsFileIsRemoved)
{
    auto a = std::make_unique<LoadedLog>(lappedLog(), "a.qlo");
    LoadedLog b(lappedLog(), "b.qlo");
    ASSERT_TRUE(a->loaded && b.loaded);
    // Kept as an identity only: after the reset below it points to a destroyed object and must be
    // compared, not followed.
    const LogFile* gone = a->file.get();
    Layers layers;
    layers.setMainLayer(a->file.get(), 1);
    layers.appendLayer(b.file.get(), 2);
    a.reset();

    // Being told of the closing does not drop the layer. It stays the main one without a log, so
    // the file list leaves it out and mainLogFile() is null.
    layers.fileClosed(gone);
    EXPECT_EQ(layers.count(), 2u);
    EXPECT_EQ(layers.files(), (std::vector<LogFile*>{b.file.get()}));
    EXPECT_EQ(layers.mainLogFile(), nullptr);
    // Without a log the label falls back to "All" and the file name is empty, which leaves the
    // separator at the end.
    EXPECT_EQ(Layers::cellText(*layers.mainLayer(), 0), korr::String("All - "));
    // The old pointer value is enough to take the layer out, although its logFile() has been null
    // since the log was destroyed.
    layers.removeLogFile(gone);
    EXPECT_EQ(layersOf(layers),
              (std::vector<std::pair<LogFile*, std::int32_t>>{{b.file.get(), 2}}));
}

TEST(Layers, AnnouncementsRaisedWhileAnnouncingWaitForTheObserversToBeTold)
{
    LoadedLog log(lappedLog(), "a.qlo");
    ASSERT_TRUE(log.loaded);
    Layers layers;
    Recorder first("1 ");
    Recorder second("2 ");
    layers.events().addListener(&first);
    layers.events().addListener(&second);
    bool acted = false;
    // Runs inside the first observer's handler, before the second observer has been told, which is
    // the moment when a nested announcement could overtake the outer one.
    first.onLayers = [&] {
        // Acts on the first call only. The append below causes another layers event, which would
        // otherwise append again from within its own announcement.
        if (std::exchange(acted, true))
            return;
        EXPECT_TRUE(layers.isNotifying());
        layers.appendLayer(log.file.get(), 1);
        layers.setOpacity(0.25, 1);
        // Not told yet: the second observer has not had the first event.
        EXPECT_EQ(second.log.size(), 0u);
    };
    layers.setMainLayer(log.file.get(), -1);
    // Both observers get the same sequence: the outer change, then the two nested ones in the
    // order they were raised.
    EXPECT_EQ(first.log, (std::vector<std::string>{"1 layers", "1 layers", "1 config 1"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"2 layers", "2 layers", "2 config 1"}));
    EXPECT_FALSE(layers.isNotifying());
    // The queue is emptied before setMainLayer() returns, so nothing is left to be delivered
    // later.
    EXPECT_EQ(korr::gui::wx::queuedAnnouncementCount(), 0u);
}

TEST(Layers, TheColumnsShowTheLapAndFileAndTheOffsetInTimeOrDistance)
{
    LoadedLog log(lappedLog(), "a.qlo");
    ASSERT_TRUE(log.loaded);
    EXPECT_EQ(Layers::columnTitle(0), korr::String("Layer"));
    EXPECT_EQ(Layers::columnTitle(1), korr::String("Offset"));
    // There are two columns; a column beyond them gives an empty text for the title and, further
    // down, for the cell, not an error.
    EXPECT_EQ(Layers::columnTitle(2), korr::String());

    const LayerPtr layer(new Layer(log.file.get(), 1));
    EXPECT_EQ(Layers::cellText(*layer, 0), korr::String("Lap 1 - a.qlo"));
    EXPECT_EQ(Layers::cellText(*layer, 1), korr::String("00:00.000"));
    layer->setXShift({3 * kSecond / 2, 0.0});
    EXPECT_EQ(Layers::cellText(*layer, 1), korr::String("00:01.500"));
    layer->setXShift({3 * kSecond / 2, -0.0}); // -0.0 is zero too
    EXPECT_EQ(Layers::cellText(*layer, 1), korr::String("00:01.500"));
    // A distance other than zero takes the place of the time: the shift of 1.5 s is still set but
    // no longer shown. Distances are written with just the digits they need and keep their sign.
    layer->setXShift({3 * kSecond / 2, 12.5});
    EXPECT_EQ(Layers::cellText(*layer, 1), korr::String("12.5 [m]"));
    layer->setXShift({0, -0.125});
    EXPECT_EQ(Layers::cellText(*layer, 1), korr::String("-0.125 [m]"));
    EXPECT_EQ(Layers::cellText(*layer, 2), korr::String());

    // The visible layers' model shows the same texts.
    Layers layers;
    layers.setMainLayer(log.file.get(), 1);
    EXPECT_EQ(layers.visibleLayers().columnCount(), 2);
    EXPECT_EQ(layers.visibleLayers().columnTitle(1), korr::String("Offset"));
    EXPECT_EQ(layers.visibleLayers().text(korr::ModelIndex(0, 0), korr::DisplayRole),
              korr::String("Lap 1 - a.qlo"));
}

TEST(XPosition, SettingOneCoordinateKeepsOrClearsTheOther)
{
    XPosition time = XPosition::fromTime(7);
    EXPECT_EQ(time.flags, XPosition::TimeValid);
    // The time was valid, so it is kept and both flags are set. The kind still names the
    // coordinate the position was made from.
    time.setDistance(2.5);
    EXPECT_EQ(time.flags, XPosition::TimeValid | XPosition::DistanceValid);
    EXPECT_EQ(time.time, 7);
    EXPECT_EQ(time.kind, XPosition::Time);

    XPosition distance = XPosition::fromDistance(4.0);
    EXPECT_EQ(distance.kind, XPosition::Distance);
    EXPECT_EQ(distance.flags, XPosition::DistanceValid);
    EXPECT_EQ(distance.time, 0);
    distance.setTime(9);
    EXPECT_EQ(distance.flags, XPosition::TimeValid | XPosition::DistanceValid);
    EXPECT_EQ(distance.distance, 4.0);

    // A coordinate that was not valid is cleared.
    XPosition stale;
    stale.distance = 3.0;
    // The distance was written directly, without its flag, so it counts as stale. Setting the time
    // resets it to 0 so that an old value cannot later pass for a real one.
    stale.setTime(1);
    EXPECT_EQ(stale.flags, XPosition::TimeValid);
    EXPECT_EQ(stale.distance, 0.0);
    stale = XPosition();
    stale.time = 5;
    stale.setDistance(1.0);
    EXPECT_EQ(stale.flags, XPosition::DistanceValid);
    EXPECT_EQ(stale.time, 0);

    // Equality: kind, time and distance; never with a NaN distance.
    XPosition a = XPosition::fromTime(3);
    XPosition b = a;
    // The flags take no part in the comparison, so two positions can be equal while their valid
    // coordinates differ.
    b.flags = 0;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == XPosition::fromDistance(0.0));
    // NaN differs from itself, so such a position is unequal even to itself. Code that looks for a
    // change by comparing positions will see one each time.
    a.distance = std::nan("");
    EXPECT_FALSE(a == a);
}

} // namespace layerstest

namespace {

// Records what the layers ask of it.
class FakeIconMaker : public lumo::LayerIconMaker
{
public:
    korr::ui::Icon layerIcon(lumo::ColourWord colour, int number) override
    {
        asked.emplace_back(colour, number);
        // The number goes into the icon's name, so a test can read from the returned icon which
        // number was asked for.
        return korr::ui::Icon(std::make_shared<korr::ui::IconSource>(),
                              korr::String("layer" + std::to_string(number)));
    }
    std::vector<std::pair<lumo::ColourWord, int>> asked;
};

} // namespace

TEST(Layers, IconsComeFromTheMakerInTheLayersColour)
{
    lumo::Layers layers;
    // With no maker installed, neither its own nor the program's, the layers return an empty icon.
    EXPECT_TRUE(layers.layerIcon(0).isEmpty());
    FakeIconMaker maker;
    layers.setIconMaker(&maker);
    layers.setLayerColour(2, 0xff102030u);
    // The maker is given the number shown to people, index + 1, so layer 2 asks for 3. The plain
    // icon asks for 0, which stands for no number, in the same colour.
    EXPECT_EQ(layers.layerIcon(2).name().toUtf8(), "layer3");
    EXPECT_EQ(layers.layerIconPlain(2).name().toUtf8(), "layer0");
    EXPECT_EQ(maker.asked,
              (std::vector<std::pair<lumo::ColourWord, int>>{{0xff102030u, 3}, {0xff102030u, 0}}));
    // Layers without a maker of their own use the program's.
    lumo::Layers other;
    FakeIconMaker program;
    // Declared after the maker it installs, so it is destroyed first and the hook does not point
    // to a maker that is already gone.
    lumo::LayerIconMakerHook::Scope installed(&program);
    EXPECT_EQ(other.layerIcon(0).name().toUtf8(), "layer1");
    EXPECT_EQ(program.asked.size(), 1u);
}
