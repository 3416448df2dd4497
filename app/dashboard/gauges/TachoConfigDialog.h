#pragma once
// TachoConfigDialog "Tachometer Configuration": edits one tachometer view,
// modeless, on four pages, every edit applied to the view's renderer at once.
// There is only an OK button: OK and the close box both keep what was
// changed (the dialog destroys itself when it ends).
//
//   General     the input, the inner label, the limit overrides ("Not Set"
//               when empty), the multiplier (stepping by decades; a negative
//               one by the decades of its magnitude, keeping its sign) and the
//               view's own style's counts, font sizes and decimals. Tick counts
//               are held to the style's bounds before they become integers; a
//               font size with "Use 'Font size'" checked stores -1.0 and shows
//               "Font size"; decimals with "Auto" checked store -1 and show 2.
//   Thesholds   the renderer's threshold bands.
//   Colours     the colours, opacities and gradients of the shown style.
//   Appearance  the counts, font sizes, placements, angles and radii of the
//               shown style.
//
// "Edit Global Settings" shows the document's tachometer style (the one every
// tachometer follows until it sets a value of its own) on the Colours and
// Appearance pages and disables the General and Thesholds pages, which always
// edit the view itself. A view without a document style has no global style
// to show: the box is then disabled.
//
// The title field renames the view on every keystroke, and follows a rename
// made elsewhere. refresh() brings every page up to date; the view calls it
// when its renderer announces a change. Geometry and the two grids' column
// widths are kept in the user settings ("TachoConfigDialog/geometry",
// "TachoConfigDialog/colours/columns", "TachoConfigDialog/appearance/columns").
//
// The view is the dialog's parent, so the dialog goes with it. Main thread
// only.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <memory>
#include <vector>

namespace korr {
class AbstractMetaObjectSelector;
class PropertyModel;
namespace gui::wx {
class Button;
class CheckBox;
class PropertyGrid;
class SpinBoxDouble;
class TabControl;
class TextEdit;
} // namespace gui::wx
} // namespace korr

namespace vellora {
class VarEdit;
}

namespace txcore {

class GaugeThresholdsPanel;
class TachoStyle;
class TachoView;

// The style keys of the Colours and the Appearance page, in their order.
const std::vector<const char*>& tachoColourPageKeys();
const std::vector<const char*>& tachoAppearancePageKeys();

// A page of the dialog that lists some settings of a tachometer style in a
// property grid.
class TachoStylePage : public korr::gui::wx::Panel
{
public:
    TachoStylePage(wxWindow* parent, const wxString& name, const std::vector<const char*>& keys,
                   TachoStyle* style);
    ~TachoStylePage() override;

    // Shows the listed settings of the style (null: none).
    void showStyle(TachoStyle* style);
    TachoStyle* shownStyle() const { return style_; }
    // The grid shows the current values again.
    void reload();

    korr::PropertyModel& model() const { return *model_; }
    korr::gui::wx::PropertyGrid* grid() const { return grid_; }

private:
    const std::vector<const char*>& keys_;
    std::unique_ptr<korr::PropertyModel> model_;
    korr::gui::wx::PropertyGrid* grid_ = nullptr;
    TachoStyle* style_ = nullptr;
};

// The page "General".
class TachoConfigGeneral : public korr::gui::wx::Panel
{
public:
    TachoConfigGeneral(wxWindow* parent, TachoView* view);

    // Shows the view's input, its renderer's settings and its own style.
    void load();

    korr::AbstractMetaObjectSelector* inputSelector() const { return input_; }
    korr::gui::wx::TextEdit* innerLabel() const { return innerLabel_; }
    vellora::VarEdit* minimumEdit() const { return minimum_; }
    vellora::VarEdit* maximumEdit() const { return maximum_; }
    korr::gui::wx::SpinBoxDouble* multiplier() const { return multiplier_; }
    korr::gui::wx::CheckBox* showValue() const { return showValue_; }
    korr::gui::wx::SpinBoxDouble* majorTicks() const { return majorTicks_; }
    korr::gui::wx::SpinBoxDouble* minorTicks() const { return minorTicks_; }
    korr::gui::wx::SpinBoxDouble* fontSize() const { return fontSize_; }
    korr::gui::wx::SpinBoxDouble* innerFontSize() const { return innerFontSize_; }
    korr::gui::wx::CheckBox* innerUsesFontSize() const { return innerUsesFont_; }
    korr::gui::wx::SpinBoxDouble* valueFontSize() const { return valueFontSize_; }
    korr::gui::wx::CheckBox* valueUsesFontSize() const { return valueUsesFont_; }
    korr::gui::wx::SpinBoxDouble* labelDecimals() const { return labelDecimals_; }
    korr::gui::wx::CheckBox* labelDecimalsAuto() const { return labelAuto_; }
    korr::gui::wx::SpinBoxDouble* valueDecimals() const { return valueDecimals_; }
    korr::gui::wx::CheckBox* valueDecimalsAuto() const { return valueAuto_; }

private:
    void connectEdits();
    // A font-size row: its box checked stores -1 and shows "Font size".
    void applyFontRow(int setting, korr::gui::wx::CheckBox* box,
                      korr::gui::wx::SpinBoxDouble* spin);
    void loadFontRow(int setting, korr::gui::wx::CheckBox* box,
                     korr::gui::wx::SpinBoxDouble* spin);
    // A decimals row: "Auto" stores -1 and shows 2.
    void applyDecimalsRow(int setting, korr::gui::wx::CheckBox* box,
                          korr::gui::wx::SpinBoxDouble* spin);
    void loadDecimalsRow(int setting, korr::gui::wx::CheckBox* box,
                         korr::gui::wx::SpinBoxDouble* spin);
    bool editable() const;

    korr::GuardedPtr<TachoView> view_;
    bool loading_ = false;
    korr::AbstractMetaObjectSelector* input_ = nullptr;
    korr::gui::wx::TextEdit* innerLabel_ = nullptr;
    vellora::VarEdit* minimum_ = nullptr;
    vellora::VarEdit* maximum_ = nullptr;
    korr::gui::wx::SpinBoxDouble* multiplier_ = nullptr;
    korr::gui::wx::CheckBox* showValue_ = nullptr;
    korr::gui::wx::SpinBoxDouble* majorTicks_ = nullptr;
    korr::gui::wx::SpinBoxDouble* minorTicks_ = nullptr;
    korr::gui::wx::SpinBoxDouble* fontSize_ = nullptr;
    korr::gui::wx::SpinBoxDouble* innerFontSize_ = nullptr;
    korr::gui::wx::CheckBox* innerUsesFont_ = nullptr;
    korr::gui::wx::SpinBoxDouble* valueFontSize_ = nullptr;
    korr::gui::wx::CheckBox* valueUsesFont_ = nullptr;
    korr::gui::wx::SpinBoxDouble* labelDecimals_ = nullptr;
    korr::gui::wx::CheckBox* labelAuto_ = nullptr;
    korr::gui::wx::SpinBoxDouble* valueDecimals_ = nullptr;
    korr::gui::wx::CheckBox* valueAuto_ = nullptr;
};

class TachoConfigDialog : public korr::gui::wx::Dialog
{
public:
    explicit TachoConfigDialog(TachoView* view);
    ~TachoConfigDialog() override;

    TachoView* view() const { return view_.get(); }
    // Brings every page up to date with the view (not while it runs).
    void refresh();
    int refreshes() const { return refreshes_; }

    korr::gui::wx::TextEdit* titleEdit() const { return titleEdit_; }
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    korr::gui::wx::CheckBox* editGlobal() const { return editGlobal_; }
    TachoConfigGeneral* general() const { return general_; }
    korr::gui::wx::Panel* thresholdsPage() const { return thresholdsPage_; }
    GaugeThresholdsPanel* thresholds() const { return thresholds_; }
    TachoStylePage* colours() const { return colours_; }
    TachoStylePage* appearance() const { return appearance_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

    // The edit-global step: which style the style pages show.
    void setEditGlobal(bool on);

private:
    void saveSettings();

    korr::GuardedPtr<TachoView> view_;
    korr::gui::wx::TextEdit* titleEdit_ = nullptr;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::gui::wx::CheckBox* editGlobal_ = nullptr;
    TachoConfigGeneral* general_ = nullptr;
    korr::gui::wx::Panel* thresholdsPage_ = nullptr;
    GaugeThresholdsPanel* thresholds_ = nullptr;
    TachoStylePage* colours_ = nullptr;
    TachoStylePage* appearance_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::SettingsPropertyList settings_;
    korr::SignalConnectionTemporary titleConnection_;
    bool refreshing_ = false;
    bool saved_ = false;
    int refreshes_ = 0;
};

} // namespace txcore
