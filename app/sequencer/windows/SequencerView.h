#pragma once
// SequencerView ("SequencerView"): the work-page view in which the user
// builds and runs a test sequence. The steps in a tree grid over Run and
// Cancel, a trace pane of time-stamped lines under them, a status line in
// the run state's colour and a property pane for the selected step. The view
// owns the environment, the model and the controller and keeps the whole
// sequence in its saved state (`xsplit`, `ysplit`, `columns`,
// `show_properties`, `items`); the variables are not saved.
//
// Its context menu offers the clipboard commands, Add Item..., Insert
// Item..., Add Child Item..., Variables..., Show Properties and the run
// commands; editing ones only while the page is not locked. Pasted text that
// is no sequence keeps the steps read before the fault and says why in the
// frame's status bar. Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"

#include <memory>

#include <wx/weakref.h>

class wxStaticText;

namespace korr {
class PropertyModel;
class SimplePropertyPanel;
} // namespace korr

namespace korr::gui::wx {
class Button;
class Panel;
class RichTextEdit;
class Splitter;
} // namespace korr::gui::wx

namespace txcore {

class SeqController;
class SeqItemKindRegistry;
class SeqScriptFactory;
class SeqVarDialog;
class SeqWindowPortServices;
class SequencerEnv;
class SequencerModel;
class SequencerTreeGrid;
enum class SeqItemState : int;

class SequencerView : public AppViewPanel
{
public:
    // `kinds` (outlives the view) makes the steps a saved or pasted
    // sequence names.
    SequencerView(wxWindow* parent, const SeqItemKindRegistry* kinds);
    ~SequencerView() override;

    // ---- AppView
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    void cut() override;
    void copy() override;
    void paste() override;
    bool deleteSelection() override;
    void selectAll() override;
    void selectNone() override;
    korr::gui::wx::Icon icon() override;

    // ---- commands
    void runAll();
    void runSelected();
    void runFromHere(const korr::ModelIndex& index);
    void runItem(const korr::ModelIndex& index);
    void cancel();
    // Asks for a kind in the Add Item dialog; the new step goes at the end
    // of the parent's children (the top level for the root index).
    void addItem(const korr::ModelIndex& parent);
    // As addItem, the new step put before the row.
    void insertItem(const korr::ModelIndex& index);
    void showVariables();
    void toggleProperties();
    bool propertiesShown() const;

    // Lines wait for one append to the pane on the next turn of the main
    // loop, so that a run's burst of lines costs one update of the pane.
    void appendTrace(const korr::String& text, bool stamped);
    void clearTrace();
    // The pane's text with the waiting lines.
    korr::String traceText();
    void showState(SeqItemState state);
    void showStatus();
    void refreshProperties();
    // "Item<n>" with the next number no step carries.
    korr::String uniqueItemName();
    // Copies the selected steps as the clipboard text; pastes text read as a
    // sequence before the first selected row. Paste answers false with the
    // reason when the text is no sequence (the steps before the fault stay).
    korr::String selectionText();
    bool pasteText(const korr::String& text, korr::String* why);

    SequencerEnv& env() { return *env_; }
    SequencerModel& model() { return *model_; }
    SeqController& controller() { return *controller_; }
    SequencerTreeGrid* grid() const { return itemTreeGrid_; }
    korr::gui::wx::Button* runButton() const { return runButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }
    korr::gui::wx::RichTextEdit* trace() const { return trace_; }
    wxStaticText* statusLabel() const { return statusLabel_; }
    korr::gui::wx::Panel* statusPanel() const { return statusPanel_; }
    korr::SimplePropertyPanel* propertyGrid() const { return propertyGrid_; }
    korr::gui::wx::Splitter* xSplitter() const { return xSplitter_; }
    korr::gui::wx::Splitter* ySplitter() const { return ySplitter_; }
    SeqVarDialog* variablesDialog() const { return variables_.get(); }

    // Rebuilds the property pane: posted when a step's set of properties
    // changed.
    korr::Signal0 propertiesInvalidated;

private:
    void addOrInsert(const korr::ModelIndex& parent, const korr::ModelIndex& before);
    korr::ModelIndex currentIndex();
    void flushTrace();
    const wxString& stamp();
    void reportInStatusBar(const korr::String& text);

    int nextItemNumber_ = 1;
    korr::gui::wx::Splitter* xSplitter_ = nullptr;
    korr::gui::wx::Splitter* ySplitter_ = nullptr;
    korr::gui::wx::Panel* leftPanel_ = nullptr;
    korr::gui::wx::Panel* itemPanel_ = nullptr;
    SequencerTreeGrid* itemTreeGrid_ = nullptr;
    korr::gui::wx::Panel* buttonPanel_ = nullptr;
    korr::gui::wx::Button* runButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
    korr::gui::wx::RichTextEdit* trace_ = nullptr;
    korr::gui::wx::Panel* statusPanel_ = nullptr;
    wxStaticText* statusLabel_ = nullptr;
    korr::SimplePropertyPanel* propertyGrid_ = nullptr;
    bool propertiesShown_ = true;
    korr::RCPtr<SequencerEnv> env_;
    std::unique_ptr<SeqScriptFactory> scripts_;
    // The port steps' editors and the session's comms monitor.
    std::unique_ptr<SeqWindowPortServices> ports_;
    std::unique_ptr<SeqController> controller_;
    korr::RCPtr<SequencerModel> model_;
    wxWeakRef<SeqVarDialog> variables_;
    wxString pendingTrace_;
    korr::Signal0 traceFlush_;
    // The last stamp made, for the second it names.
    long long stampSecond_ = -1;
    wxString stampText_;
};

// Enters the sequencer view's class and, in `kinds`, the step kinds that
// open windows (start-up).
void registerSequencerViews(SeqItemKindRegistry* kinds);

} // namespace txcore
