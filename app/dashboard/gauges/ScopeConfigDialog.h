#pragma once
// ScopeConfigDialog "Scope Configuration": edits one scope view's channels and
// options while the view keeps running, modeless, every change applied to the
// view at once (there is no cancel; OK applies once more and closes, the
// close box closes).
//
// Top to bottom: the view's panel properties (title, script id, size), the
// group "Options" ("Draw Axes", "Draw Legend", "Scope Type", "Axis Font Size"
// 4 ... 100, "Time/Division [ms]") and the group "Channels": add, remove, up
// and down buttons over the channel table
//
//   Channel | Min | Max | Colour | Axis | Axis Col | % Height | % Offset
//
// whose cells edit in place: "Channel" with the object selector over the
// session's parameters (several picked at once: the first takes the row, the
// others become channels right after it), numbers, the colour picker, a click
// on "Axis" toggles that row's axis, and "Axis Col" takes a number or "Auto".
//
// Added channels ("Pick Channel(s)") take the object's value range and the
// palette colour used least by the table's channels (ties: the earlier one).
// A channel whose parameter is replaced keeps a range the user typed; a
// range that still is the old parameter's value range, or empty (min equal
// to max), takes the new one's. Removing the last channel leaves one empty
// channel, so the view always keeps one.
//
// The dialog edits a copy of the view's channels: each apply replaces the
// view's channels by the table's rows. It follows the view's option
// properties (loadOptions, from the view's properties-changed notification)
// and closes itself when the view goes. Main thread only.
#include "app/dashboard/gauges/ScopeChannelTable.h"
#include "app/dashboard/gauges/ScopeType.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Dialog.h"

#include <array>
#include <memory>
#include <vector>

namespace korr {
class TxPanelPropertyEditor;
namespace gui::wx {
class Button;
class CheckBox;
class DoubleEdit;
class GenericModelEditor;
class SpinBox;
} // namespace gui::wx
} // namespace korr

namespace vellora {
class MetaObject;
}

namespace txcore {

class ScopePanel;

// The colours new channels take, in order (opaque RGB).
const std::array<korr::ColourRgba, 26>& scopeChannelPalette();
// The palette colour the fewest of `used` are (exactly, RGBA); ties go to the
// earlier palette entry.
korr::ColourRgba leastUsedScopeColour(const std::vector<korr::ColourRgba>& used);

class ScopeConfigDialog : public korr::gui::wx::Dialog
{
public:
    explicit ScopeConfigDialog(ScopePanel* view);
    ~ScopeConfigDialog() override;

    ScopePanel* view() const { return view_.get(); }
    // The table takes a copy of the view's channels.
    void loadChannels();
    // The option controls and the panel properties take the view's.
    void loadOptions();
    // The table's rows become the view's channels, then the options and the
    // panel properties are set on the view.
    void apply();

    // The buttons' work: the picked parameters appended as channels; the
    // current row removed (one empty channel stays at least).
    void addChannels(const std::vector<vellora::MetaObject*>& objects);
    void removeCurrent();
    // The palette colour for the next channel.
    korr::gui::wx::SmartColour nextColour() const;

    ScopeChannelTable& table() { return table_; }
    class ChannelEditor;
    // The table's grid and its buttons.
    korr::gui::wx::GenericModelEditor& channelEditor();
    korr::TxPanelPropertyEditor* panelProperties() const { return properties_; }
    korr::gui::wx::CheckBox* drawAxes() const { return drawAxes_; }
    korr::gui::wx::CheckBox* drawLegend() const { return drawLegend_; }
    korr::gui::wx::DataBoundComboBox<ScopeType>* scopeType() const { return scopeType_; }
    korr::gui::wx::SpinBox* axisFontSize() const { return axisFontSize_; }
    korr::gui::wx::DoubleEdit* msPerDiv() const { return msPerDiv_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

    // The dialog's accept: apply, then close.
    void accept() override;

private:
    void connectOptions();

    korr::GuardedPtr<ScopePanel> view_;
    ScopeChannelTable table_;
    std::unique_ptr<ChannelEditor> editor_;
    korr::TxPanelPropertyEditor* properties_ = nullptr;
    korr::gui::wx::CheckBox* drawAxes_ = nullptr;
    korr::gui::wx::CheckBox* drawLegend_ = nullptr;
    korr::gui::wx::DataBoundComboBox<ScopeType>* scopeType_ = nullptr;
    korr::gui::wx::SpinBox* axisFontSize_ = nullptr;
    korr::gui::wx::DoubleEdit* msPerDiv_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::SignalConnectionTemporary viewGone_;
    bool loading_ = false;
};

} // namespace txcore
