#pragma once
// GradientSettings: the twelve named gradients views fill with (map graph,
// map and table grids and their axes, table graph, the tachometer's face,
// armature and bezels, bar gauges). Each is published in the gradient group
// "Preferences" under its entry name, so a view's gradient follows it through
// "Preferences/<name>" ("Preferences/TachoBezel"). The defaults are the same
// in both themes.
//
// Saved and read as ItemSettings.h says, like the colour table: one child
// element per entry that is not at its default, named after the entry;
// inside it the gradient writes itself
// (the attribute "value" with the followed gradient's "Group/Name", or the
// stops of a gradient of its own). Reading resets every entry first. A saved
// reference that would make a gradient follow itself leaves that entry at
// its default; the rest is read and the first such error is thrown after the
// read (CircularReferenceError). A reference to no gradient leaves the entry
// following the unset gradient; stops whose numbers do not read leave the
// entry at its default (logged).
//
// Any change of an entry calls UserSettings::notifySettingsChanged. Main
// thread only.
#include "app/settings/windows/ItemSettings.h"
#include "core/foundation/archive/Archive.h"
#include "gui/graphics/GradientSettings.h"
#include "gui/graphics/SmartGradient.h"

namespace korr {

class PropertyModel;

class GradientSettings : public ItemSettingsBase<GradientSettings, gui::wx::SmartGradient>,
                         public gui::wx::IGradientObserver
{
public:
    using SmartGradient = gui::wx::SmartGradient;

    GradientSettings();
    // Stops observing, then takes the gradients out of the Preferences group
    // (their followers keep their values).
    ~GradientSettings() override;

    // A SmartGradientProperty per entry, under its group's category.
    void defineProperties(PropertyModel& model);

    // IGradientObserver
    void onGradientChanged(gui::wx::IGradientSource*) override { itemChanged(); }
    void onGradientSourceReplaced(gui::wx::IGradientSource*, gui::wx::IGradientSource*) override {}

    static constexpr int kEntryCount = 12;

private:
    friend ItemSettingsBase;
    static void resetItem(SmartGradient& gradient) { gradient.resetToDefault(); }
    static void readItem(SmartGradient& gradient, const String& name, Archive& archive);

    // Publishes the gradients and owns them.
    gui::wx::GradientSettings published_;
};

} // namespace korr
