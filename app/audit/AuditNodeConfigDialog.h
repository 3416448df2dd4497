#pragma once
// The configuration dialogs of audit nodes: the base (name, "Select Object"
// button, jump target row, font scale, display mode, the layout radios and
// the input and output junction lists with their add, remove and move
// buttons) and one dialog per kind. Create mode (the view's add commands,
// modal) hides "&Apply"; configure mode (a node's configure, modeless)
// shows it. The dialog edits a copy of the junctions (AuditNodeConfigModel)
// and writes it back only on OK or Apply; when its node dies it closes as
// cancelled and applies nothing.
//
// Main thread only.
#include "app/audit/AuditNodeConfigModel.h"
#include "app/audit/AuditRenderContext.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxGrid;
class wxRadioButton;
class wxBitmapButton;
class wxBitmap;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

namespace txcore {

class AuditGraph;
class AuditNode;
class AuditView;

class AuditNodeConfigDialog : public wxDialog
{
public:
    enum Flags
    {
        kJunctionLists = 1,
        kName = 2,
        kSelectObject = 4,
        kJumpTarget = 8,
    };

    AuditNodeConfigDialog(wxWindow* parent, AuditNode* node, const korr::String& title, int flags,
                          bool createMode);
    ~AuditNodeConfigDialog() override;

    AuditNode* node() const { return node_; }
    bool createMode() const { return create_; }
    AuditNodeConfigModel& lists() { return lists_; }
    wxTextCtrl* nameEdit() const { return name_; }
    wxChoice* displayMode() const { return mode_; }
    wxGrid* inputGrid() const { return inputGrid_; }
    wxButton* applyButton() const { return apply_; }
    wxButton* selectObjectButton() const { return select_; }
    wxRadioButton* horizontalRadio() const { return horizontal_; }
    wxRadioButton* verticalRadio() const { return vertical_; }
    wxRadioButton* userRadio() const { return user_; }
    wxBitmapButton* horizontalPicture() const { return horizontalPicture_; }
    wxBitmapButton* verticalPicture() const { return verticalPicture_; }
    wxBitmapButton* userPicture() const { return userPicture_; }
    AuditGraph* jumpTarget() const;

    void loadFromNode();
    // Writes the controls back to the node; nothing without a node.
    virtual void apply();
    virtual void selectObject() {}
    void updateLayoutChoice();
    void setJumpTarget(AuditGraph* graph);
    // The add buttons: the proposed name through a prompt (`answer` for the
    // tests: the text the user would type, null to ask).
    void addInput(const korr::String* answer = nullptr);
    void addOutput(const korr::String* answer = nullptr);
    void refreshLists();

protected:
    void readLists();
    void showJumpMenu();
    wxBitmap layoutPicture(AuditLayoutPicture kind) const;

    AuditNode* node_;
    int flags_;
    bool create_;
    AuditNodeConfigModel lists_;
    wxTextCtrl* name_ = nullptr;
    wxButton* select_ = nullptr;
    wxStaticText* jumpLabel_ = nullptr;
    wxButton* jumpButton_ = nullptr;
    wxSpinCtrlDouble* fontScale_ = nullptr;
    wxChoice* mode_ = nullptr;
    std::vector<int> modeValues_;
    wxRadioButton* horizontal_ = nullptr;
    wxRadioButton* vertical_ = nullptr;
    wxRadioButton* user_ = nullptr;
    wxBitmapButton* horizontalPicture_ = nullptr;
    wxBitmapButton* verticalPicture_ = nullptr;
    wxBitmapButton* userPicture_ = nullptr;
    wxGrid* inputGrid_ = nullptr;
    wxGrid* outputGrid_ = nullptr;
    wxButton* apply_ = nullptr;
    korr::GuardedPtr<AuditGraph> jumpTarget_;
    korr::SignalConnectionTemporary destroyedConnection_;
};

class AuditNodeOperatorConfigDialog : public AuditNodeConfigDialog
{
public:
    AuditNodeOperatorConfigDialog(wxWindow* parent, AuditNode* node, bool createMode);
    void apply() override;
};

class AuditNodeSubmoduleConfigDialog : public AuditNodeConfigDialog
{
public:
    AuditNodeSubmoduleConfigDialog(wxWindow* parent, AuditNode* node, bool createMode);
    void apply() override;
};

class AuditNodeJumpModuleConfigDialog : public AuditNodeConfigDialog
{
public:
    AuditNodeJumpModuleConfigDialog(wxWindow* parent, AuditNode* node, bool createMode);
    void apply() override;
};

class AuditNodeMetaObjectConfigDialog : public AuditNodeConfigDialog
{
public:
    AuditNodeMetaObjectConfigDialog(wxWindow* parent, AuditNode* node, AuditView* view);
    void selectObject() override;

private:
    AuditView* view_;
};

// The dialog of the node's kind; null for a kind without one.
AuditNodeConfigDialog* makeAuditNodeConfigDialog(AuditNode& node, wxWindow* parent,
                                                 bool createMode, AuditView* view);

} // namespace txcore
