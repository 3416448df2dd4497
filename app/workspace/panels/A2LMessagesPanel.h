#pragma once
// A2LMessagesPanel ("A2LMessagesPanel", "A2L Messages"): the tool panel that
// lists the messages of the last A2L load that had any, in a grid of the
// message model (A2LMessages.h). Activating a row (double click or Enter)
// opens the file's source viewer (A2LScriptDialog) under the application's
// top window, its caret at the message's line and column; a row outside
// the model opens nothing.
//
// The grid's column layout is kept as the user setting
// "A2LMessagesPanel/grid": read when the panel is made, written before
// another model replaces the shown one and when the panel goes. A new model
// gets the Line column 80 (scaled) pixels wide, then the stored widths,
// which win.
//
// The workspace panels' registration keeps the one panel of the program
// and hands it out; start-up hands it the messages of each A2L load
// (showA2LLoadMessages). Main thread only.
#include "app/views/AppViewPanel.h"
#include "app/workspace/panels/A2LMessages.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/controls/GenericModelEditor.h"

#include <vector>

namespace txcore {

class A2LMessagesPanel : public AppViewPanel
{
public:
    static constexpr const char* kGridKey = "A2LMessagesPanel/grid";

    explicit A2LMessagesPanel(wxWindow* parent);
    ~A2LMessagesPanel() override;

    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

    // Shows the model (null: an empty list).
    void setMessages(korr::RCPtr<A2LMessageModel> messages);
    // Null until messages were set.
    A2LMessageModel* messages() const { return messages_.get(); }
    // Opens the viewer on the message of the model row.
    void openMessage(int row);

    korr::gui::wx::GenericModelEditor& grid() { return editor_; }

private:
    void loadGridSettings();
    void saveGridSettings();
    void fitLineColumn();

    korr::gui::wx::GenericModelEditor editor_;
    korr::RCPtr<A2LMessageModel> messages_;
};

// The messages of one A2L load in the panel that the main frame's
// showA2LMessages brought up (nothing when that is no messages panel): a new
// model of them replaces the one it showed.
void showA2LLoadMessages(const std::vector<A2LMessage>& messages, wxWindow* panel);

} // namespace txcore
