#pragma once
// AspectSelectorView: a drop-down of named calibration aspects on a work page
// (kind "AspectSelectorView"). Choosing an entry applies its aspect to the
// session's calibration (the connected ECU on line, the file off line); the
// drop-down shows the entry whose values the calibration holds, or nothing
// when it holds none of them.
//
// Each entry becomes a pattern of the DataMatcher: the bytes the calibration
// would hold over the aspect's objects after applying it (worked out in the
// session's scratch calibration), each object compared on its own bits. An
// entry whose pattern cannot be built (an object without bytes, a bit mask
// wider than 8 bytes, a second entry of one name with other values) gets no
// pattern; the reasons are shown once, in one box, after the change that
// registered the patterns.
//
// A change of the calibration inside the watched ranges (the entries'
// objects and what they depend on) schedules a rebuild of every pattern; the
// main thread's animation tick runs it once more than 10,000 us passed after
// the last such change, so a burst gives one rebuild. A change list without
// ranges (a calibration that does not know them) counts as a change of every
// watched range.
//
// The context menu's "Edit Items..." opens the modeless items dialog (one per
// view). Layouts keep the entries under "model" and the requirements under
// "requirements". Main thread only.
#include "app/dashboard/controls/AspectSelectorItem.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/DataRangeList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/weakref.h>

namespace korr::gui::wx {
class ModelComboBox;
}

namespace vellora {
class Calibration;
class DataMatcher;
class Vdf;
} // namespace vellora

namespace txcore {

class AspectSelectorItemDialog;
class Session;

class AspectSelectorView : public AppViewPanel
{
public:
    // The rebuild runs once this long after the last watched change.
    static constexpr std::uint64_t kRebuildDelayUs = 10000;

    explicit AspectSelectorView(wxWindow* parent);
    ~AspectSelectorView() override;

    AspectSelectorItemModel& items() const { return *items_; }
    AspectRequirementModel& requirements() const { return *requirements_; }
    korr::gui::wx::ModelComboBox* comboBox() const { return comboBox_; }
    vellora::DataMatcher& matcher() const { return *matcher_; }
    const std::string& currentKey() const { return currentKey_; }
    bool rebuildPending() const { return pending_; }
    const vellora::AddressRangeSet& watchedRanges() const { return watched_; }
    // The row the drop-down shows, or -1.
    int selectedRow() const;

    Session* appSession() const;
    vellora::Vdf* definition() const;
    vellora::ICalibration* liveCalibration() const;
    // The file image the ECU holds (what captured values are read from), or
    // null.
    vellora::Calibration* calibrationImage() const;

    double fontSize() const;
    void setFontSize(double points);

    // Builds the pattern of every entry that has none (with a calibration).
    void registerPatterns();
    // Applies the row's aspect to the calibration (the drop-down's choice).
    void onItemChosen(int row);
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    // Shows the first entry whose pattern matches, or none.
    void selectMatchingItem();
    // Takes the row's pattern out of the matcher; before a rename or removal.
    void dropPattern(int row);
    // The animation tick: runs a due rebuild.
    void onAnimTimer();
    void rebuild();
    // Opens (or raises) the items dialog.
    AspectSelectorItemDialog* editItems();
    AspectSelectorItemDialog* itemDialog() const;

    // The clock of the rebuild stamp, in microseconds (tests move it; empty:
    // the system's).
    void setClock(std::function<std::uint64_t()> clock) { clock_ = std::move(clock); }
    // How often a rebuild ran, for tests.
    int rebuildCount() const { return rebuilds_; }

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

private:
    class Updating;

    std::uint64_t now() const;
    void scheduleRebuild();
    void showRow(int row);
    void updateLayoutHints();
    void reportRefusals(std::vector<korr::String> messages);
    bool buildPattern(AspectSelectorItem& item, vellora::Calibration& scratch);

    korr::RCPtr<AspectSelectorItemModel> items_;
    korr::RCPtr<AspectRequirementModel> requirements_;
    korr::gui::wx::ModelComboBox* comboBox_ = nullptr;
    std::unique_ptr<vellora::DataMatcher> matcher_;
    std::string currentKey_;
    int updating_ = 0;
    bool pending_ = false;
    std::uint64_t stamp_ = 0;
    std::function<std::uint64_t()> clock_;
    vellora::AddressRangeSet watched_;
    // The names whose refusal was shown since the last rebuild.
    std::set<std::string> refused_;
    wxWeakRef<AspectSelectorItemDialog> itemDialog_;
    int rebuilds_ = 0;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary calibrationGone_;
    korr::SignalConnectionTemporary itemsConnection_;
    korr::SignalConnectionTemporary tickConnection_;
    korr::SignalConnectionTemporary titleConnection_;
};

} // namespace txcore
