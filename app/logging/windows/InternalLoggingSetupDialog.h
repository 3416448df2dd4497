#pragma once
// "Internal Logging Setup": the window in which the user edits the ECU's
// internal logging list (which memory each slot records, per-slot rates),
// applies it to the ECU, erases the ECU's log, and imports and exports
// setups (".lsf").
//
// The window never edits the ECU directly: it keeps a private working copy
// of the ECU's calibration (a new Ecu over a copy of the calibration and its
// definition) whose writes go into the window's own undo history, and Apply
// copies the setup objects that differ to the ECU (write state 2), then
// resets the log when an object whose change discards the log differed.
// Resetting writes the reset object's value of 1 (state 0x1F, not undone)
// after flushing the comms engine's write cache, only while the ECU is
// ready; "Resetting Log" goes to the mediator's status messages.
//
// One window at a time per opener (open replaces the one its opener keeps,
// without prompts).
// Closing validates the list (ordering it by rate first, and offering to
// fix empty slots) and asks about unapplied changes. The questions go
// through `Prompts` so that tests answer them. Main thread only.
#include "app/logging/InternalLoggingListEdit.h"
#include "app/logging/InternalLoggingSetupFile.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "gui/windows/Frame.h"

#include "core/models/properties/Property.h"
#include "ecu/memory/ChangeDetail.h"

#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class wxCloseEvent;
class wxMenu;
class wxToolBar;

namespace korr::gui::wx {
class Button;
class Label;
class ModelGridAuto;
class PropertyForm;
class SpinButton;
} // namespace korr::gui::wx

namespace korr {
class PropertyModel;
} // namespace korr

class EcuMediator;

namespace vellora {
class Calibration;
class Ecu;
class EcuObject;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

// The grid's rows are slot indexes; the columns read the current setup.
struct InternalLoggingGridTraits : korr::FieldTraits<int>
{
    InternalLoggingGridTraits();
    // The setup the rows show (null: none).
    std::function<const vellora::InternalLoggingSetup*()> current;
};
using InternalLoggingGridModel = korr::VectorModel<int, InternalLoggingGridTraits>;

// Whether two copies of one setup object differ: their raw bytes (the
// first element's), each masked with the object's bit mask when it has one
// (in the object's byte order), compared over the raw value's length. A
// range that neither calibration holds does not differ; one that only one
// holds does.
bool setupObjectsDiffer(vellora::EcuObject& here, vellora::ICalibration* hereCalibration,
                        vellora::EcuObject& there, vellora::ICalibration* thereCalibration);

// The text colour of a slot class: 80 % of its colour, 20 % of the window
// text colour.
wxColour logSlotClassColour(LogSlotClass slotClass, bool rateChanged, const wxColour& windowText);

class InternalLoggingSetupDialog : public korr::gui::wx::Frame
{
public:
    // Answers of the window's questions: the task dialog's button id
    // (5103 first choice, 5104 second, 5101 cancel), and a file (empty:
    // cancelled). The defaults ask the user.
    struct Prompts
    {
        std::function<int(const korr::String& title, const korr::String& heading)> ask;
        std::function<korr::String(bool save)> chooseFile;
        std::function<void(const korr::String& message)> showError;
        // The window with the keyboard focus (default: the GUI library's).
        std::function<wxWindow*()> focused;
    };

    InternalLoggingSetupDialog(wxWindow* parent, ::EcuMediator* mediator);
    ~InternalLoggingSetupDialog() override;

    // Destroys the window `current` holds (no questions), makes a new one
    // into it, shows and raises it.
    static InternalLoggingSetupDialog* open(wxWindow* parent, ::EcuMediator* mediator,
                                            wxWeakRef<InternalLoggingSetupDialog>& current);

    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    // Asks the user for the objects Insert Channels places ("Add Existing
    // Object"); the program hands in its object selection dialog. Without
    // one, Insert Channels does nothing.
    using ObjectChooser =
        std::function<std::vector<vellora::EcuObject*>(wxWindow* parent, vellora::Vdf& definition)>;
    void setObjectChooser(ObjectChooser chooser) { chooseObjects_ = std::move(chooser); }

    // Rebuilds the working copy from the ECU (null: none).
    void reload(vellora::Ecu* ecu);
    // Orders by rate, validates, offers the fix: whether the list is valid.
    bool validateList();
    void apply();
    void eraseLog();
    // Import and export to a path; errors go to showError.
    void importSetup(const korr::String& path);
    void exportSetup(const korr::String& path);
    // Asks for the file, then imports or exports.
    void importSetup();
    void exportSetup();
    // Places the objects from the insertion row on; false (with "Could not
    // insert '%0'") at the first that does not fit, or that would come after
    // an object placed in the last row.
    bool insertObjects(const std::vector<vellora::EcuObject*>& objects);
    // Asks for objects (Prompts::chooseObjects) and inserts them.
    void insertChannels();
    // Steps the "log rate" option of the working copy by `count`.
    void stepRate(int count);
    // Writes the text into the rate option of every selected row.
    void setRateOfSelection(const korr::String& text);
    // The grid's context menu (built, not shown, for the tests).
    std::unique_ptr<wxMenu> buildGridContextMenu();
    // Ranges of the target changed outside the window: kept until the
    // window gains the focus, then offered ("External Modifications").
    void targetChanged(const std::vector<vellora::ChangeDetail>& ranges);
    void focusChanged(wxWindow* focused);
    // Takes the kept ranges and asks whether to copy them into the working
    // copy.
    void checkExternalModifications();
    std::size_t pendingRangeCount() const { return pending_.size(); }

    // The grid's operations.
    int insertionRow() const;
    std::vector<int> selectedRows() const;
    void copySelection();
    void cutSelection();
    void paste();
    void deleteSelection();
    void clearDuplicates();
    void selectAll();
    void selectNone();
    void undo();
    void redo();

    bool hasUnappliedChanges() const;
    bool changesEraseLog() const;

    vellora::Ecu* workingCopy() const { return working_.get(); }
    vellora::Ecu* target() const;
    const vellora::InternalLoggingSetup* log() const { return log_ ? &*log_ : nullptr; }
    korr::CommandHistory& history() { return history_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Label* runTimeLabel() const { return runTime_; }
    korr::gui::wx::Label* fastRateLabel() const { return fast_; }
    korr::gui::wx::Label* mediumRateLabel() const { return medium_; }
    korr::gui::wx::Label* slowRateLabel() const { return slow_; }
    korr::gui::wx::Button* applyButton() const { return applyButton_; }
    wxToolBar* toolBar() const { return toolBar_; }
    korr::gui::wx::SpinButton* rateSpin() const { return rateSpin_; }
    korr::gui::wx::PropertyForm* propertyPanel() const { return properties_; }
    korr::PropertyModel* propertyModel() const { return propertyModel_.get(); }
    // The folder the setup file dialogs start in: the "lsf" folder when it
    // is set and exists, else the documents folder of logging setups.
    static korr::String setupFolder();
    // The file to import (save false) or export to, from the prompts or the
    // file dialog in the last setup folder; empty when none was chosen.
    korr::String chooseSetupFile(bool save);
    // Keeps the folder of a chosen file as the "lsf" folder.
    static void rememberSetupFolder(const korr::String& path);
    // The error window the last import opened (null when none).
    wxWindow* lastErrorWindow() const { return lastErrors_; }

    void updateRatePanel();
    void refresh();

private:
    void buildMenus();
    void buildToolBar();
    void rebuildProperties();
    void connectFocusTracking();
    void registerResetListener();
    void unregisterResetListener();
    void onClose(wxCloseEvent& event);
    void resetLog();
    int ask(const korr::String& title, const korr::String& heading);
    void showError(const korr::String& message);

    ::EcuMediator* mediator_;
    korr::GuardedPtr<vellora::Ecu> target_;
    std::shared_ptr<vellora::Calibration> image_;
    std::unique_ptr<vellora::Ecu> working_;
    korr::CommandHistory history_;
    std::optional<vellora::InternalLoggingSetup> log_;
    std::unique_ptr<InternalLoggingGridModel> model_;
    Prompts prompts_;
    ObjectChooser chooseObjects_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Label* runTimeCaption_ = nullptr;
    korr::gui::wx::Label* fastCaption_ = nullptr;
    korr::gui::wx::Label* mediumCaption_ = nullptr;
    korr::gui::wx::Label* slowCaption_ = nullptr;
    korr::gui::wx::Label* runTime_ = nullptr;
    korr::gui::wx::Label* fast_ = nullptr;
    korr::gui::wx::Label* medium_ = nullptr;
    korr::gui::wx::Label* slow_ = nullptr;
    korr::gui::wx::Button* applyButton_ = nullptr;
    wxToolBar* toolBar_ = nullptr;
    korr::gui::wx::SpinButton* rateSpin_ = nullptr;
    wxWindow* ratePanel_ = nullptr;
    korr::gui::wx::PropertyForm* properties_ = nullptr;
    std::unique_ptr<korr::PropertyModel> propertyModel_;
    std::vector<korr::RCPtr<korr::Property>> propertyRefs_;
    // Data references of the setup objects, and the changed ranges of the
    // target that overlap them, not yet offered.
    std::vector<vellora::ChangeDetail> setupRanges_;
    std::vector<vellora::ChangeDetail> pending_;
    korr::GuardedPtr<vellora::Ecu> trackedTarget_;
    // Above 0 while Apply or the log reset writes to the target: those
    // changes are the window's own.
    int ownWrites_ = 0;
    wxWeakRef<wxWindow> lastErrors_;
    // The reset object as the target keeps reading it (address kNoAddress:
    // none registered), and the target it is registered with.
    std::uint32_t listenedAddress_ = 0xFFFFFFFFu;
    std::uint32_t listenedSize_ = 0;
    std::uint16_t listenedPage_ = 0;
    korr::GuardedPtr<vellora::Ecu> listenedTarget_;
};

} // namespace txcore
