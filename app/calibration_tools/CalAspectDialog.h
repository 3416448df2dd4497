#pragma once
// The "Create Calibration Aspect" dialog (File > "Save Calibration
// Aspect..."): per kind (options, tables, maps, one tab each) the objects not
// included on the left and those included on the right, moved with ">>",
// ">", "<", "<<" or a double click, each move an undoable command of the
// dialog's own history (Ctrl+Z, Ctrl+Y); undo and redo show the tab of the
// kind they moved. "Add items in current tab" includes the objects of the
// views of the frame's current work page with their dependencies (asking
// once about the options user scalars scale them by), "Load Aspect As
// Template..." preloads the choice from an aspect file, "&Save" writes the
// aspect (".aspectx", or ".aspect" when "Save legacy format" is ticked) with
// the current tab's layout when "Include current tab file in aspect" is.
//
// The dialog is modeless and destroys itself when closed, and when its
// calibration goes. What it needs of the main frame comes through
// ICalAspectHost, which the frame hands in. Main thread only.
#include "app/calmodel/AspectItemSelection.h"
#include "core/foundation/base/String.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/model/Model.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/Panel.h"

#include <memory>
#include <vector>

class wxCheckBox;
class wxCheckListBox;

namespace vellora {
class Ecu;
class ICalibration;
class MetaObject;
} // namespace vellora

namespace korr {
class UserSettings;
}

namespace korr::gui::wx {
class Button;
class CheckBox;
class TabBar;
} // namespace korr::gui::wx

namespace txcore {

// What the aspect dialogs take from the main frame.
class ICalAspectHost
{
public:
    virtual ~ICalAspectHost() = default;
    // The ECU holder of the mediator (its calibration image and definition),
    // or null.
    virtual vellora::Ecu* ecu() = 0;
    // The mediator's current calibration file (empty: none).
    virtual korr::String calibrationPath() = 0;
    // Load problems of an aspect file, as the mediator reports them.
    virtual void reportLoadWarnings(const std::vector<korr::String>& warnings) = 0;
    // The current tab as a layout text (empty without one).
    virtual korr::String layoutToString() = 0;
    // Opens the tabs of a layout text; false when it does not read.
    virtual bool loadTabsFromString(const korr::String& text) = 0;
    // The objects the views of the current work page show (may repeat).
    virtual std::vector<vellora::MetaObject*> currentPageObjects() = 0;
    virtual korr::UserSettings& userSettings() = 0;
};

// One list of the creator as a one-column ("Name") model; it resets itself
// whenever the lists change.
class CalAspectModel : public korr::Model
{
public:
    CalAspectModel(korr::CalAspectCreator& creator, int kind, bool included);
    ~CalAspectModel() override;
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    int kind() const { return kind_; }
    // The object indexes of the selected rows (rows past the list skipped).
    std::vector<int> indexesOf(const korr::ModelSelection& selection) const;

private:
    const std::vector<int>& list() const;
    korr::CalAspectCreator& creator_;
    int kind_;
    bool included_;
};

// Names the grid a drag of rows starts from.
class CalAspectDragSource : public korr::gui::wx::IDragSource
{
public:
    explicit CalAspectDragSource(bool included) : included_(included) {}
    bool included() const { return included_; }

private:
    bool included_;
};

// The tab bar's page of one kind: empty, never shown.
class ObjectPage : public korr::gui::wx::Panel
{
public:
    ObjectPage(wxWindow* parent, int kind);
    int kind() const { return kind_; }
    // Does nothing; answers the opposite of the request.
    bool Show(bool show = true) override;

private:
    int kind_;
};

// "Add User Scalar Dependencies": the options that user scalars scale the
// current tab's objects by, each checked; OK keeps the checked ones.
class UserScalarDepsDialog : public korr::gui::wx::Dialog
{
public:
    UserScalarDepsDialog(wxWindow* parent, const std::vector<vellora::MetaObject*>& candidates);
    // The candidates still checked.
    std::vector<vellora::MetaObject*> checkedObjects() const;
    wxCheckListBox* list() const { return list_; }

private:
    const std::vector<vellora::MetaObject*>& candidates_;
    wxCheckListBox* list_ = nullptr;
};

class CalAspectDialog : public korr::gui::wx::Dialog, public korr::gui::wx::IDragHandler
{
public:
    // `host` is owned; its ECU holder must have a calibration image.
    CalAspectDialog(wxWindow* parent, std::unique_ptr<ICalAspectHost> host);
    ~CalAspectDialog() override;

    // The dialog of the frame's command: null (nothing made) when the ECU has
    // no calibration image.
    static CalAspectDialog* create(wxWindow* parent, std::unique_ptr<ICalAspectHost> host);

    korr::CalAspectCreator& creator() { return *creator_; }
    korr::CommandHistory& history() { return history_; }
    // Includes a definition object (the compare view's differences).
    void addObject(vellora::MetaObject& object);
    // Shows the tab of kind 7, 9 or 10; another kind changes nothing.
    void selectKind(int kind);
    int currentKind() const { return kind_; }

    // The buttons' operations.
    void moveSelectedRight();
    void moveSelectedLeft();
    void moveAllRight();
    void moveAllLeft();
    void addItemsInCurrentTab();
    void loadAspectAsTemplate();
    void save();
    // Loads a template file into the selection (the grids detached while it
    // runs); a reading failure is shown.
    bool loadTemplateFile(const korr::String& path);
    // Writes the aspect to `path` with `notes`; on success keeps the path and
    // closes, else shows "An error occurred:\n%s" and stays.
    bool saveTo(const korr::String& path, const korr::String& notes);

    // Dragging rows: over the other grid the right-arrow pointer, elsewhere
    // the no-entry one; rows of the left grid dropped on the right one are
    // moved right (as ">"), rows of the right grid dropped on the left one
    // left (as "<"); other drops do nothing.
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;
    CalAspectDragSource& dragSource(bool included) { return sources_[included ? 1 : 0]; }

    const korr::String& path() const { return path_; }
    korr::gui::wx::AbstractModelGrid* notIncludedGrid() const;
    korr::gui::wx::AbstractModelGrid* includedGrid() const;
    CalAspectModel* notIncludedModel() const { return notIncluded_.get(); }
    CalAspectModel* includedModel() const { return included_.get(); }
    korr::gui::wx::TabBar* tabBar() const { return tabBar_; }
    wxCheckBox* includeTabBox() const;
    wxCheckBox* legacyBox() const;
    korr::gui::wx::Button* button(int which) const { return buttons_[which]; }
    // The button indexes of button().
    enum
    {
        kMoveAllRight,
        kMoveRight,
        kMoveLeft,
        kMoveAllLeft,
        kAddCurrentTab,
        kLoadTemplate,
        kSave,
        kCancel,
        kHelp,
        kButtonCount
    };

private:
    void build();
    void attachModels(int kind);
    void detachModels();
    void moveSelected(bool right);
    void startDrag(bool included);
    // The grid a drag from `source` would drop onto at the screen point
    // (the other grid), or null.
    korr::gui::wx::AbstractModelGrid* dropTarget(const korr::gui::wx::DragInfo* info) const;
    korr::String translatedError(const korr::String& text) const;

    std::unique_ptr<ICalAspectHost> host_;
    vellora::ICalibration* calibration_ = nullptr;
    korr::CommandHistory history_;
    std::unique_ptr<korr::CalAspectCreator> creator_;
    int kind_ = korr::CalAspectCreator::kOptions;
    korr::String path_;
    korr::gui::wx::TabBar* tabBar_ = nullptr;
    ObjectPage* pages_[3] = {};
    korr::gui::wx::GenericModelEditor left_;
    korr::gui::wx::GenericModelEditor right_;
    std::unique_ptr<CalAspectModel> notIncluded_;
    std::unique_ptr<CalAspectModel> included_;
    korr::gui::wx::CheckBox* includeTab_ = nullptr;
    korr::gui::wx::CheckBox* legacy_ = nullptr;
    korr::gui::wx::Button* buttons_[kButtonCount] = {};
    CalAspectDragSource sources_[2] = {CalAspectDragSource(false), CalAspectDragSource(true)};
};

} // namespace txcore
