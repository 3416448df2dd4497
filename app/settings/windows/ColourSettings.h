#pragma once
// ColourSettings: every named colour of the user interface. The 172 table
// entries (the colour page of the preferences) and the ten theme base colours
// are published in the colour group "Preferences" under their names, so a
// view's colour follows an entry live through "Preferences/<name>"
// ("Preferences/GaugeText"). The theme base colours, the five native colours
// and the code editor colours are not entries: not saved, not shown, not
// reset.
//
// The defaults depend on the theme, asked of isDarkTheme while the table is
// built: build it after the theme mode is known and the dark system colours
// are applied. In the light theme ThemeWorkspace, ThemeBorder and the native
// colours are copies of the system colours taken then; later system changes
// reach only the entries that follow a system colour.
//
// Saved and read as ItemSettings.h says: one child element per entry that
// is not at its default, named after the entry, its attribute "value"
// holding the colour text. A saved reference that would close a loop of
// followers leaves that entry at its default; the rest is read, and the
// first such error is thrown after the read (CircularReferenceError).
//
// Any change of an entry (also one reaching it through what it follows)
// calls UserSettings::notifySettingsChanged. Main thread only.
#include "app/settings/windows/ItemSettings.h"
#include "app/settings/windows/TabStripColours.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/CodeEditor.h"

#include <array>
#include <deque>

namespace korr {

class PropertyModel;

class ColourSettings : public ItemSettingsBase<ColourSettings, gui::wx::SmartColour>,
                       public gui::wx::IColourObserver
{
public:
    using SmartColour = gui::wx::SmartColour;

    ColourSettings();
    // Stops observing, takes the published names out of the Preferences
    // group (their followers keep their values), then destroys the colours.
    ~ColourSettings() override;

    // A theme base colour ("ThemeBackground"), or null.
    SmartColour* themeColour(const String& name);

    // A SmartColourProperty per entry, in table order, under the category of
    // its group when the group has a caption.
    void defineProperties(PropertyModel& model);

    // IColourObserver
    void onColourChanged(gui::wx::IColourSource*) override { itemChanged(); }
    void onColourSourceReplaced(gui::wx::IColourSource*, gui::wx::IColourSource*) override {}

    static constexpr int kEntryCount = 172;
    static constexpr int kThemeColourCount = 10;

    txcore::TabStripColours tabStrip;
    std::array<SmartColour, 30> palette;
    std::array<SmartColour, 8> layerDefaults;
    SmartColour nativeFace;
    SmartColour nativeText;
    SmartColour nativeWindow;
    SmartColour nativeWindowText;
    SmartColour nativeShadow;
    gui::wx::CodeEditorColours codeEditorColours;

private:
    friend ItemSettingsBase;
    // An entry without a default (a layer) goes back to the unset colour,
    // which the colour's own reset would replace by black.
    static void resetItem(SmartColour& colour);
    static void readItem(SmartColour& colour, const String& name, Archive& archive);

    SmartColour& entryColour(const wchar_t* name);
    void applyThemeColours(bool dark);
    void makeEntries(bool dark);
    void applyReferences();
    void applyNativeColours(bool dark);

    std::array<SmartColour, kThemeColourCount> theme_;
    // The entries held neither by the tab strip set nor by the arrays.
    std::deque<SmartColour> own_;
    std::vector<gui::wx::IColourSource*> published_;
};

} // namespace korr
