#pragma once
// The find window, "Find": searches ECU definitions for calibration objects
// by name, address range and filter scripts (FindQuery.h). With folders in
// its first field every definition file in them is searched on a worker
// (FindThread.h), the tree filling file by file while the gauge pulses and
// the button reads "Cancel &Find"; a press then stops the search and keeps
// what was found. Without folders the definition of the calibration the
// window was given is searched at once. Enter in the name or an address
// field acts as the button.
//
// Files without results, and problems, are written to "Find Messages"
// (FindMessagesFrame), opened on demand at the find window's right edge:
// "No items found: <path>" for a file, "No items found" for the window's own
// definition.
//
// The window keeps its geometry under "FindDialog/geometry" and the result
// columns under "FindDialog/grid/cols" in the settings it is given. Main
// thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/weakref.h>

class wxGauge;

namespace korr {
class FindModel;
class FindRecords;
class ISettings;
template <class T>
class RCPtr;
} // namespace korr
namespace korr::gui::wx {
class Button;
class CheckBox;
class DirBrowseEdit;
class TextEdit;
class TreeGridAuto;
} // namespace korr::gui::wx
namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class AppScript;
class FindQuery;
class FindThread;

// "Find Messages": one read-only text filling the frame.
class FindMessagesFrame : public korr::gui::wx::Frame
{
public:
    explicit FindMessagesFrame(wxWindow* parent);

    // Appends the text and a line break.
    void append(const korr::String& text);
    korr::String text() const;

private:
    korr::gui::wx::TextEdit* text_;
};

class FindDialog : public korr::gui::wx::Frame
{
public:
    static constexpr int kFindId = 5035;
    static constexpr int kCancelId = korr::dialogAnswerId(korr::DialogAnswer::Cancel);

    // `settings` (may be null) and `app` (may be null: scripts see no
    // "app") outlive the window.
    FindDialog(wxWindow* parent, korr::ISettings* settings = nullptr, AppScript* app = nullptr);
    ~FindDialog() override;

    // The calibration whose definition a search without folders searches;
    // forgotten when it goes.
    void setCalibration(vellora::ICalibration* calibration);
    vellora::ICalibration* calibration() const { return calibration_; }

    // The find button: starts a search, or cancels the running one.
    void onFind();
    void onRecords(const korr::RCPtr<korr::FindRecords>& records, const korr::String& path);
    void onMessage(const korr::String& text);
    void onFinished();

    // A test seam: how a folder search loads each file (null: the default).
    void setLoader(std::function<std::shared_ptr<vellora::Vdf>(const korr::String&)> loader)
    {
        loader_ = std::move(loader);
    }

    // The criteria from the fields.
    std::unique_ptr<FindQuery> makeQuery() const;
    std::unique_ptr<FindQuery> makeCriteria() const;
    // The criteria's search of the calibration's definition, its records
    // taken as those of a file without a path.
    void searchTarget(vellora::ICalibration& calibration);

    // The names the search's other callers know these by.
    void onRecordsFound(const korr::RCPtr<korr::FindRecords>& records, const korr::String& text)
    {
        onRecords(records, text);
    }
    void onSearchFinished() { onFinished(); }
    void showMessage(const korr::String& text) { onMessage(text); }

    bool isSearching() const { return searching_; }
    korr::FindModel& model() const { return *model_; }
    FindMessagesFrame* messages() const { return messages_; }
    FindThread* thread() const { return thread_.get(); }

    korr::gui::wx::DirBrowseEdit* foldersEdit() const { return folders_; }
    korr::gui::wx::TextEdit* definitionScriptEdit() const { return definitionScript_; }
    korr::gui::wx::TextEdit* nameEdit() const { return name_; }
    korr::gui::wx::CheckBox* wildcardsBox() const { return wildcards_; }
    korr::gui::wx::TextEdit* startEdit() const { return start_; }
    korr::gui::wx::TextEdit* endEdit() const { return end_; }
    korr::gui::wx::TextEdit* objectScriptEdit() const { return objectScript_; }
    korr::gui::wx::CheckBox* dependentsBox() const { return dependents_; }
    korr::gui::wx::Button* findButton() const { return find_; }
    wxGauge* gauge() const { return gauge_; }
    korr::gui::wx::TreeGridAuto* grid() const { return grid_; }

private:
    void stopThread();
    void updateButton();

    korr::ISettings* settings_;
    AppScript* app_;
    vellora::ICalibration* calibration_ = nullptr;
    korr::SignalConnectionTemporary calibrationGone_;

    korr::gui::wx::DirBrowseEdit* folders_;
    korr::gui::wx::TextEdit* definitionScript_;
    korr::gui::wx::TextEdit* name_;
    korr::gui::wx::CheckBox* wildcards_;
    korr::gui::wx::TextEdit* start_;
    korr::gui::wx::TextEdit* end_;
    korr::gui::wx::TextEdit* objectScript_;
    korr::gui::wx::CheckBox* dependents_;
    korr::gui::wx::Button* find_;
    wxGauge* gauge_;
    korr::gui::wx::TreeGridAuto* grid_;

    wxWeakRef<FindMessagesFrame> messages_;
    std::function<std::shared_ptr<vellora::Vdf>(const korr::String&)> loader_;
    std::unique_ptr<FindThread> thread_;
    std::unique_ptr<korr::FindModel> model_;
    korr::SettingsPropertyList placement_;
    bool searching_ = false;
};

} // namespace txcore
