#pragma once
// ComparePanel: the workspace view that compares two calibrations object by
// object and copies values from one into the other. The source is a
// calibration file image or a profile file; the destination, "Current ECU"
// in every text here, normally the application's current calibration.
//
// Pages: "Differences" (the groups on the left: single values per kind in
// the order their kinds first differ, "Region Checksums", then the tables
// and maps by title; the chosen group's differences on the right, with
// "Copy &Selection", "Copy &All", "Use Raw Conversion", "Enable User
// Scalars", "&Configure Columns..." and "Create Aspect..."), "Only in
// Current ECU", "Not in Current ECU", "Ignored" (source and destination
// side by side) and "Messages / Warnings".
//
// Refreshing is coalesced: requests before the posted refresh runs give
// one comparison, a hidden panel only marks itself dirty and compares when
// shown, and with "Auto Refresh" off only "&Refresh" compares. A change of
// the destination's calibration bytes (not its live data) resets the shown
// group and marks the panel dirty.
//
// Setting the sides and every refresh move the destination's user scalars
// onto the source (UserScalarTransfer.h), but only onto a definition that
// is the source's own alone; a source sharing its definition with another
// calibration keeps its scaling.
//
// Options: snapNearest starts on (values that differ only by rounding
// into the destination's steps count as equal), aliasWarnings on, the user
// scalars off. The converter's messages (read-only destinations among
// them) join "Messages / Warnings" after the comparer's, so that a copy
// that skipped an object says so.
//
// Saved state ("comparison"): "auto_close", "columns" (ColumnScripts.h),
// "src" with "cal" or "profile" and its "profiles", "dst" with its
// "profiles"; "profiles" holds "names", the selected profile names joined
// by ";" ("__GLOBAL_PROFILE__" for the global profile). Reading is
// bounded: at most kMaxProfileNames names of at most kMaxProfileNameLength
// characters are looked up; more is reported and left out. Every failure
// becomes a report on the archive, prefixed "%0 Tab: " or "Comparison
// Panel: ".
//
// Main thread only.
#include "app/file_operations/CompareListModels.h"
#include "app/file_operations/DifferencesContext.h"
#include "app/file_operations/DifferencesModels.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/calibration/VdfItemMatchers.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class wxNotebook;
class wxCheckBox;

namespace korr {
class Archive;
}
namespace korr::gui::wx {
class Button;
class CheckBox;
class Label;
class ModelGrid;
class ModelGridAuto;
class Splitter;
} // namespace korr::gui::wx
namespace vellora {
class Calibration;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class ColumnConfigFrame;
class Session;
class TitledPanel;

inline constexpr std::size_t kMaxProfileNames = 1024;
inline constexpr std::size_t kMaxProfileNameLength = 1024;
inline constexpr const char* kGlobalProfileName = "__GLOBAL_PROFILE__";

// The saved "names" of a selection, and their reading against a definition:
// unknown names (letter case counts) are reported and left out.
korr::String profileNamesText(const vellora::ProfileSelection& selection);
std::vector<std::int32_t> readProfileNames(const korr::String& names, const vellora::Vdf* vdf,
                                           const std::function<void(const korr::String&)>& report);

// The saved comparison as read, before anything is loaded: the texts of
// "comparison" (missing parts keep these defaults).
struct SavedComparison
{
    bool present = false;
    bool autoClose = true;
    std::deque<ColumnScriptEntry> columns;
    bool hasSource = false;
    korr::String sourcePath;
    bool sourceIsProfile = false;
    korr::String sourceNames;
    bool hasDestination = false;
    korr::String destinationNames;
};
// Reads "comparison" (the columns bounded, reports on the archive).
SavedComparison readSavedComparison(korr::Archive& archive);

// A calibration file loaded as a comparison's source, on a copy of its
// definition that it alone uses (so that the user scalars moved onto it
// change no other calibration): the destination's definition when the file
// matches it, else the installed definition for the file's identity; null
// when neither serves. Raises what the loaders raise.
std::unique_ptr<vellora::Calibration> loadCompareSource(const korr::String& path,
                                                        const vellora::Vdf* destinationDefinition,
                                                        std::vector<korr::String>& warnings);

// A calibration the panel refers to: null once it is destroyed. It may own
// what it refers to (a file the panel loaded, and its definition).
class CompareSide
{
public:
    CompareSide() = default;
    CompareSide(const CompareSide&) = delete;
    CompareSide& operator=(const CompareSide&) = delete;
    ~CompareSide() { connection_.disconnect(); }

    void set(vellora::ICalibration* calibration, std::shared_ptr<vellora::ICalibration> owned = {},
             std::shared_ptr<vellora::Vdf> definition = {});
    vellora::ICalibration* get() const { return calibration_; }
    bool owns() const { return owned_ != nullptr; }

private:
    vellora::ICalibration* calibration_ = nullptr;
    std::shared_ptr<vellora::ICalibration> owned_;
    std::shared_ptr<vellora::Vdf> definition_;
    korr::SignalConnectionTemporary connection_;
};

class ComparePanel : public AppViewPanel
{
public:
    explicit ComparePanel(wxWindow* parent);
    ~ComparePanel() override;

    // The live panels in the order they were made.
    static std::vector<ComparePanel*> livePanels();

    // Replaces both sides; `ownedSource` (may be null) is kept while it is
    // the source.
    void setSources(const vellora::ProfileSelection& sourceProfiles,
                    const vellora::ProfileSelection& destinationProfiles,
                    vellora::ICalibration* source, vellora::ICalibration* destination,
                    std::shared_ptr<vellora::ICalibration> ownedSource = {},
                    std::shared_ptr<vellora::Vdf> sourceDefinition = {});
    vellora::ICalibration* source() const { return source_.get(); }
    vellora::ICalibration* destination() const { return destination_.get(); }
    // The path saved for the source (empty when it has none).
    const korr::String& sourcePath() const { return sourcePath_; }
    void setSourcePath(const korr::String& path) { sourcePath_ = path; }

    void requestRefresh();
    void refresh() override;
    void markDirty(bool flag);
    bool isDirty() const { return dirty_; }
    bool refreshPending() const { return refreshPending_; }
    // How many comparisons ran (the tests' count).
    int comparisons() const { return comparisons_; }

    // Options.
    bool snapNearest() const { return comparer_.snapNearest; }
    void setSnapNearest(bool on);
    bool aliasWarnings() const { return comparer_.aliasWarnings; }
    void setAliasWarnings(bool on);
    bool compareUserScaled() const { return context_.compareUserScaled; }
    void setCompareUserScaled(bool on);
    bool displayUserScaled() const { return context_.displayUserScaled; }
    void setDisplayUserScaled(bool on);
    bool autoRefresh() const;
    void setAutoRefresh(bool on);
    bool autoClose() const;
    void setAutoClose(bool on);
    bool rawConversion() const;
    void setRawConversion(bool on);

    // The commands.
    void copySelection();
    void copyAll();
    void configureColumns();
    void createAspect();
    void selectSourceFile();

    // The shown group.
    void selectGroups(const std::vector<int>& rows);
    DifferencesModel* shownModel() const { return shown_; }
    DifferencesSourceModel& groups() { return *groups_; }
    DifferencesContext& context() { return context_; }
    EcuObjectListModel& added() { return *lists_[0]; }
    EcuObjectListModel& removed() { return *lists_[1]; }
    EcuObjectListModel& ignoredSource() { return *lists_[2]; }
    EcuObjectListModel& ignoredDestination() { return *lists_[3]; }
    StringDequeGrid* messages() const { return messages_; }
    korr::gui::wx::ModelGridAuto* groupGrid() const { return groupGrid_; }
    korr::gui::wx::ModelGridAuto* itemGrid() const { return itemGrid_; }
    wxNotebook* notebook() const { return notebook_; }
    korr::String titleText() const;
    korr::String ignoredTitle(int side) const;
    korr::gui::wx::Button* copySelectionButton() const { return copySelection_; }
    korr::gui::wx::Button* copyAllButton() const { return copyAll_; }
    korr::gui::wx::Button* configureButton() const { return configure_; }
    ColumnConfigFrame* columnFrame() const { return columnFrame_.get(); }
    // Enables the copy buttons by the selections.
    void updateButtons();

    // Opens the aspect dialog over the objects (the frame's; unset: none).
    std::function<void(wxWindow* parent, const std::vector<vellora::MetaObject*>& objects)>
        aspectOpener;

    // ---- AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override {}
    korr::gui::wx::Icon icon() override;

    bool Show(bool show = true) override;

private:
    void buildWindow();
    void rebuild();
    void fillLists();
    void retitle();
    void showSelectedModel();
    void activateRow(DifferencesModel* model, const korr::ModelIndex& index);
    void activateObject(vellora::MetaObject* object);
    void onSort(int column, int order);
    void onDestinationChanged();
    void onColumnsApplied(ColumnConfigFrame* frame);
    void updateUserScalarBox();
    void optionsChanged();
    void transferUserScalars();
    void readState(korr::Archive& archive);
    void writeState(korr::Archive& archive);
    void report(korr::Archive& archive, const korr::String& text);
    std::vector<int> selectedGroups() const;

    CompareSide source_;
    CompareSide destination_;
    vellora::ProfileSelection sourceProfiles_;
    vellora::ProfileSelection destinationProfiles_;
    korr::String sourcePath_;
    bool sourceIsProfile_ = false;
    vellora::CalibrationComparer comparer_;
    vellora::CalibrationComparer::Result results_;
    vellora::CalibrationConverter converter_;
    DifferencesContext context_;
    korr::RCPtr<DifferencesSourceModel> groups_;
    korr::RCPtr<korr::ModelProxySort> sortProxy_;
    korr::RCPtr<EmptyDifferencesModel> noSelection_;
    korr::RCPtr<EmptyDifferencesModel> multipleSelection_;
    std::vector<korr::RCPtr<SingleDifferencesModel>> singlePool_;
    std::vector<korr::RCPtr<MultiDifferencesModel>> multiPool_;
    std::vector<korr::RCPtr<DifferencesModel>> inUse_;
    korr::RCPtr<EcuObjectListModel> lists_[4];
    DifferencesModel* shown_ = nullptr;
    bool dirty_ = true;
    bool refreshPending_ = false;
    int comparisons_ = 0;
    std::vector<int> savedGroups_;
    korr::ModelSelection savedItems_;
    int sortColumn_ = -1;
    int sortOrder_ = 0;
    korr::GuardedPtr<ColumnConfigFrame> columnFrame_;
    korr::SignalConnectionTemporary destinationConnection_;
    Session* session_ = nullptr;

    korr::gui::wx::Label* title_ = nullptr;
    korr::gui::wx::CheckBox* autoCloseBox_ = nullptr;
    korr::gui::wx::CheckBox* autoRefreshBox_ = nullptr;
    korr::gui::wx::Button* refreshButton_ = nullptr;
    korr::gui::wx::Button* selectSource_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    korr::gui::wx::ModelGridAuto* groupGrid_ = nullptr;
    korr::gui::wx::ModelGridAuto* itemGrid_ = nullptr;
    korr::gui::wx::Button* copySelection_ = nullptr;
    korr::gui::wx::Button* copyAll_ = nullptr;
    korr::gui::wx::CheckBox* rawBox_ = nullptr;
    wxCheckBox* userScalarsBox_ = nullptr;
    korr::gui::wx::Button* configure_ = nullptr;
    korr::gui::wx::Button* createAspect_ = nullptr;
    korr::gui::wx::ModelGrid* listGrids_[4] = {};
    TitledPanel* ignoredPanels_[2] = {};
    StringDequeGrid* messages_ = nullptr;
};

// Registers "ComparePanel" with the view registry (start-up calls it).
void registerCompareViews();

} // namespace txcore
