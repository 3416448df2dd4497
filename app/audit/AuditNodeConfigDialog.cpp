/*
 * Builds the dialog's controls from a flag set and keeps three things in step: the node, the row
 * lists in lists_ and the two grids. Data flows from the node into lists_ by load, into the grids
 * by refreshLists, back by readLists and into the node by apply. refreshLists refills the grids
 * from lists_, so a handler that changes rows has to call readLists first, or edits made in the
 * cells are lost. The subclasses choose flags and starting rows in their constructors and extend
 * apply or selectObject. node_ turns null when the node dies, so the methods that use it test it
 * first.
 */
#include "app/audit/AuditNodeConfigDialog.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditNodeMetaObject.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditView.h"
#include "app/help/HelpIdRegistry.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

String sideText(int side)
{
    return AuditNodeConfigModel::sideText(side);
}

// The reverse of sideText for the text of a Side cell. The cells and their drop-down are filled
// with sideText, so the text read here comes from the same set.
int sideOf(const wxString& text)
{
    return AuditNodeConfigModel::sideOf(String(text));
}

// The table is indexed by the enum's value, so its order must follow AuditNodeDisplayMode: Pot is
// 7 and gives names[7], shown as "Dial". A value outside 0 to 9 gives an empty string.
String modeName(AuditNodeDisplayMode mode)
{
    static const wchar_t* const names[] = {L"Default", L"Icon",    L"Number", L"Bar",  L"Scope",
                                           L"Tacho",   L"Control", L"Dial",   L"Grid", L"Graph"};
    const int i = int(mode);
    return i >= 0 && i < 10 ? translate(names[i]) : String();
}

} // namespace

// Which rows of controls exist depends on the flags and on the node's display modes, so select_,
// jumpLabel_, jumpButton_ and mode_ can stay null. The grids start empty here; the subclass
// constructors fill them.
AuditNodeConfigDialog::AuditNodeConfigDialog(wxWindow* parent, AuditNode* node, const String& title,
                                             int flags, bool createMode)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      node_(node), flags_(flags), create_(createMode)
{
    // node_ is cleared before the dialog closes, so an apply that still arrives finds no node and
    // returns. A modal dialog ends its loop with the cancel code; a modeless one destroys itself.
    destroyedConnection_ = node_->destroyed.connect([this](AuditNode*) {
        node_ = nullptr;
        lists_.clear();
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Destroy();
    });
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Adds a titled box to the column. With proportion 0 it keeps its natural height; the junction
    // lists pass 1 and so share the spare height. The controls in it take GetStaticBox() as their
    // parent.
    const auto box = [this, top](const String& label, int proportion = 0) {
        auto* sizer = new wxStaticBoxSizer(wxHORIZONTAL, this, label);
        top->Add(sizer, proportion, wxEXPAND | wxALL, 4);
        return sizer;
    };

    wxStaticBoxSizer* nameBox = box(translate("Name"));
    // Without kName the field is read-only and just shows the node's name or, for a jump module,
    // the target's name.
    name_ = new wxTextCtrl(nameBox->GetStaticBox(), wxID_ANY, "x", wxDefaultPosition,
                           wxDefaultSize, (flags_ & kName) ? 0 : wxTE_READONLY);
    nameBox->Add(name_, 1, wxALL, 2);
    if (flags_ & kSelectObject) {
        select_ = new wxButton(nameBox->GetStaticBox(), wxID_ANY, translate("Select Object"));
        nameBox->Add(select_, 0, wxALL, 2);
        select_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { selectObject(); });
    }
    if (flags_ & kJumpTarget) {
        wxStaticBoxSizer* jumpBox = box(translate("Jump Target"));
        jumpLabel_ = new wxStaticText(jumpBox->GetStaticBox(), wxID_ANY, translate("<none>"));
        jumpButton_ = new wxButton(jumpBox->GetStaticBox(), wxID_ANY, "...", wxDefaultPosition,
                                   wxSize(36, -1));
        jumpBox->Add(jumpLabel_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        jumpBox->Add(jumpButton_, 0, wxALL, 2);
        jumpButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showJumpMenu(); });
    }
    wxStaticBoxSizer* fontBox = box(translate("Font"));
    fontBox->Add(new wxStaticText(fontBox->GetStaticBox(), wxID_ANY, translate("Scale")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 2);
    fontScale_ = new wxSpinCtrlDouble(fontBox->GetStaticBox(), wxID_ANY, "", wxDefaultPosition,
                                      wxDefaultSize, wxSP_ARROW_KEYS, 0.1, 50.0, 1.0, 0.1);
    fontBox->Add(fontScale_, 1, wxALL, 2);

    // modeValues_ runs parallel to the entries of the choice. If the node offers Default, Bar and
    // Scope, it holds 0, 3, 4, and picking entry 1 means Bar. A node whose current mode is not in
    // its own list leaves the choice without a selection, and apply then leaves the mode alone.
    std::vector<AuditNodeDisplayMode> modes;
    node_->displayModes(modes);
    if (!modes.empty()) {
        wxStaticBoxSizer* displayBox = box(translate("Display"));
        mode_ = new wxChoice(displayBox->GetStaticBox(), wxID_ANY);
        for (const AuditNodeDisplayMode mode : modes) {
            mode_->Append(modeName(mode));
            modeValues_.push_back(int(mode));
            if (mode == node_->displayMode)
                mode_->SetSelection(int(modeValues_.size()) - 1);
        }
        displayBox->Add(mode_, 1, wxALL, 2);
    }

    // Each choice a radio without a label beside the picture of what it
    // means; the horizontal and vertical pictures choose their layout too.
    wxStaticBoxSizer* layoutBox = box(translate("Layout"));
    // wxRB_GROUP starts a new group and the next two radios join it, so choosing one clears the
    // others.
    horizontal_ = new wxRadioButton(layoutBox->GetStaticBox(), wxID_ANY, wxString(),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    vertical_ = new wxRadioButton(layoutBox->GetStaticBox(), wxID_ANY, wxString());
    user_ = new wxRadioButton(layoutBox->GetStaticBox(), wxID_ANY, wxString());
    // The grids are read first because refreshLists refills them from lists_. User leaves the rows
    // as they were read. The refresh ends in updateLayoutChoice, so the radio shown afterwards
    // follows the rows and not the click.
    const auto chooseLayout = [this] {
        readLists();
        if (horizontal_->GetValue())
            lists_.setHorizontal();
        else if (vertical_->GetValue())
            lists_.setVertical();
        refreshLists();
    };
    // The last member points to the dialog's own picture pointer, so the loop can store the new
    // button there and the Bind calls below can use it.
    const struct
    {
        wxRadioButton* radio;
        AuditLayoutPicture kind;
        const char* name;
        wxBitmapButton** picture;
    } choices[] = {
        {horizontal_, AuditLayoutPicture::Horizontal, "Horizontal", &horizontalPicture_},
        {vertical_, AuditLayoutPicture::Vertical, "Vertical", &verticalPicture_},
        {user_, AuditLayoutPicture::User, "User", &userPicture_},
    };
    for (const auto& choice : choices) {
        choice.radio->SetToolTip(translate(choice.name));
        *choice.picture = new wxBitmapButton(layoutBox->GetStaticBox(), wxID_ANY,
                                             layoutPicture(choice.kind));
        (*choice.picture)->SetToolTip(translate(choice.name));
        layoutBox->Add(choice.radio, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        layoutBox->Add(*choice.picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        // The lambda is captured by copy, since the local one is gone when the constructor returns
        // and the handlers run later.
        choice.radio->Bind(wxEVT_RADIOBUTTON, [chooseLayout](wxCommandEvent&) { chooseLayout(); });
    }
    // Setting a radio from code sends no radio event, so the picture's handler has to call
    // chooseLayout itself.
    horizontalPicture_->Bind(wxEVT_BUTTON, [this, chooseLayout](wxCommandEvent&) {
        horizontal_->SetValue(true);
        chooseLayout();
    });
    verticalPicture_->Bind(wxEVT_BUTTON, [this, chooseLayout](wxCommandEvent&) {
        vertical_->SetValue(true);
        chooseLayout();
    });

    // Builds one junction list. The grid parameter is a reference to the member, which is set here
    // for the rest of the class. Handlers that outlive this call capture their values by copy.
    const auto list = [&](const String& label, wxGrid*& grid, bool inputs) {
        wxStaticBoxSizer* listBox = box(label, 1);
        listBox->SetOrientation(wxVERTICAL);
        grid = new wxGrid(listBox->GetStaticBox(), wxID_ANY);
        grid->CreateGrid(0, 2);
        grid->SetColLabelValue(0, translate("Name"));
        grid->SetColLabelValue(1, translate("Side"));
        grid->SetRowLabelSize(0);
        grid->SetColSize(0, 150);
        listBox->Add(grid, 1, wxEXPAND | wxALL, 2);
        // The grid already shows the new text, so the rows are read back and the layout radios
        // updated without refilling the grid.
        grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent&) {
            readLists();
            updateLayoutChoice();
        });
        // A click on a column's label sorts the list by it; the same label
        // again turns the order round.
        grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK,
                   [this, inputs, sorted = std::pair<int, bool>{-1, true}](wxGridEvent& e) mutable {
                       // Clicks on a row label or the corner are not for sorting and go on to the
                       // grid's own handling.
                       if (e.GetRow() >= 0 || e.GetCol() < 0) {
                           e.Skip();
                           return;
                       }
                       // The pair holds the last sorted column and its order, kept between clicks
                       // by the mutable lambda, one for each grid. From {-1, true}, a click on
                       // column 1 gives true, a second one false, and a click on column 0 then
                       // starts with true again.
                       sorted.second = sorted.first == e.GetCol() ? !sorted.second : true;
                       sorted.first = e.GetCol();
                       // Cell edits must reach the rows before these change places; afterwards row
                       // i of the grid would no longer match row i of the list.
                       readLists();
                       AuditNodeConfigModel::sortRows(inputs ? lists_.inputs : lists_.outputs,
                                                      sorted.first, sorted.second);
                       refreshLists();
                   });
        // Without this flag the grid still exists, as refreshLists and readLists use both grids,
        // but it gets no buttons.
        if (!(flags_ & kJunctionLists))
            return;
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        const auto button = [&](const char* picture, const String& text, auto action) {
            wxWindow* parent = listBox->GetStaticBox();
            // When the picture can't be loaded, the button shows its text instead, so it stays
            // usable.
            const wxBitmap bitmap = gw::loadIconOrNone(picture).bitmapFor(parent);
            wxButton* b = bitmap.IsOk() ? new wxBitmapButton(parent, wxID_ANY, bitmap)
                                        : new wxButton(parent, wxID_ANY, text);
            b->SetToolTip(text);
            b->Bind(wxEVT_BUTTON, action);
            buttons->Add(b, 0, wxALL, 1);
        };
        wxGrid* g = grid;
        button("plus.png", translate("Add"), [this, inputs](wxCommandEvent&) {
            if (inputs)
                addInput();
            else
                addOutput();
        });
        button("delete.png", translate("Remove"), [this, g, inputs](wxCommandEvent&) {
            readLists();
            auto& rows = inputs ? lists_.inputs : lists_.outputs;
            // The cursor row is -1 when the grid has no current cell, for example when it is
            // empty. The range test keeps erase within the list.
            const int row = g->GetGridCursorRow();
            if (row >= 0 && row < int(rows.size()))
                rows.erase(rows.begin() + row);
            refreshLists();
        });
        // Swaps the current row with its neighbour; step is -1 for up and 1 for down. With three
        // rows, moving row 2 down gives to = 3 and does nothing, as does moving row 0 up with to =
        // -1.
        const auto move = [this, g, inputs](int step) {
            readLists();
            auto& rows = inputs ? lists_.inputs : lists_.outputs;
            const int row = g->GetGridCursorRow();
            const int to = row + step;
            if (row < 0 || to < 0 || row >= int(rows.size()) || to >= int(rows.size()))
                return;
            std::swap(rows[std::size_t(row)], rows[std::size_t(to)]);
            refreshLists();
            // Refilling the grid deleted its rows and with them the cursor. Setting it on the
            // moved row lets repeated clicks carry the same junction further.
            g->SetGridCursor(to, 0);
        };
        button("arrow-up.png", translate("Up"), [move](wxCommandEvent&) { move(-1); });
        button("arrow-down.png", translate("Down"), [move](wxCommandEvent&) { move(1); });
        listBox->Add(buttons, 0, wxALL, 1);
    };
    list(translate("Inputs"), inputGrid_, true);
    list(translate("Outputs"), outputGrid_, false);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, translate("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, translate("Cancel"));
    apply_ = new wxButton(this, wxID_APPLY, translate("&Apply"));
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL, 2);
    buttons->Add(cancel, 0, wxALL, 2);
    buttons->Add(apply_, 0, wxALL, 2);
    apply_->Show(!create_);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    SetSizer(top);
    // 300 x 600 at the display's scale, wider or taller when the controls
    // need it (the layout pictures, the list buttons, larger fonts).
    const wxSize wanted = gw::scaleByDpi(this, 300, 600);
    // The sizer's minimum covers the client area, so the frame and title bar are added. With a
    // frame of 16 x 39 and controls that need 320 x 540, the minimum is 336 x 579, and at normal
    // scale the dialog opens at 336 x 600.
    const wxSize needed = top->GetMinSize() + (GetSize() - GetClientSize());
    SetMinSize(needed);
    SetSize(wxSize(std::max(wanted.x, needed.x), std::max(wanted.y, needed.y)));

    auto& ids = korr::helpIdRegistry.AuditNodeConfigDialog;
    // Skips the controls this dialog was built without, whose pointers are null.
    const auto help = [](const korr::HelpIdHandle& id, wxWindow* control) {
        if (control)
            korr::AssignHelpId(*id, control);
    };
    help(ids.selectObjectButton, select_);
    help(ids.jumpSelectButton, jumpButton_);
    help(ids.fontScale, fontScale_);
    help(ids.displayMode, mode_);
    help(ids.junctionsHorizontalRadio, horizontal_);
    help(ids.junctionsVerticalRadio, vertical_);
    help(ids.junctionsUserRadio, user_);
    help(ids.okButton, ok);
    help(ids.cancelButton, cancel);
    help(ids.applyButton, apply_);

    // apply is virtual, so the subclass's version runs. A modal dialog then ends its loop and
    // leaves deletion to its caller; a modeless one has no caller waiting and destroys itself.
    // wxWidgets delays that deletion, so the handler can finish.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        apply();
        if (IsModal())
            EndModal(wxID_OK);
        else
            Destroy();
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Destroy();
    });
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { apply(); });
    // The title bar's close box acts like Cancel: nothing is written to the node.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Destroy();
    });
}

AuditNodeConfigDialog::~AuditNodeConfigDialog()
{
    // The handler captures this dialog, and the node can outlive it, so the connection must end
    // here.
    destroyedConnection_.disconnect();
}

// Null when no target is set and also when the chosen graph has been destroyed since.
AuditGraph* AuditNodeConfigDialog::jumpTarget() const
{
    return jumpTarget_.isValid() ? jumpTarget_.get() : nullptr;
}

// Replaces the pending rows and the texts in the controls with the node's state, so unsaved edits
// are dropped. The display mode is not reloaded; it was selected in the constructor.
void AuditNodeConfigDialog::loadFromNode()
{
    if (!node_)
        return;
    lists_.load(*node_);
    name_->ChangeValue(node_->name());
    // Clamped to the range of the spin control: a node scale of 0.05 shows as 0.1, and the next
    // apply stores 0.1.
    fontScale_->SetValue(std::clamp(node_->fontScale, 0.1, 50.0));
    refreshLists();
}

// Rebuilds both grids from lists_ so that row i of a grid is row i of its list, the match
// readLists relies on. Call readLists before it unless lists_ was just loaded or cell edits may be
// dropped.
void AuditNodeConfigDialog::refreshLists()
{
    for (const auto& [grid, rows] :
         {std::pair{inputGrid_, &lists_.inputs}, std::pair{outputGrid_, &lists_.outputs}}) {
        if (grid->GetNumberRows() > 0)
            grid->DeleteRows(0, grid->GetNumberRows());
        grid->AppendRows(int(rows->size()));
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const int r = int(i);
            grid->SetCellValue(r, 0, (*rows)[i].name);
            grid->SetCellValue(r, 1, sideText((*rows)[i].side));
            wxArrayString sides;
            for (int side = 0; side < 4; ++side)
                sides.Add(sideText(side));
            // The grid takes ownership of the editor, so nothing here deletes it. The rows are new
            // after each refill, hence a new editor per Side cell.
            grid->SetCellEditor(r, 1, new wxGridCellChoiceEditor(sides));
            if (!(flags_ & kJunctionLists))
                grid->SetReadOnly(r, 0, false);
        }
    }
    updateLayoutChoice();
}

// Copies names and sides from the grids into lists_, matching rows by index. It neither adds nor
// removes rows, and stops at the shorter of the two when their counts differ.
void AuditNodeConfigDialog::readLists()
{
    for (const auto& [grid, rows] :
         {std::pair{inputGrid_, &lists_.inputs}, std::pair{outputGrid_, &lists_.outputs}}) {
        // Text in a cell still being edited is not yet in the grid's table, so without this OK or
        // a list button would miss it.
        if (grid->IsCellEditControlEnabled())
            grid->SaveEditControlValue();
        for (std::size_t i = 0; i < rows->size() && int(i) < grid->GetNumberRows(); ++i) {
            (*rows)[i].name = grid->GetCellValue(int(i), 0);
            (*rows)[i].side = sideOf(grid->GetCellValue(int(i), 1));
        }
    }
}

// Draws on the button face colour so that the picture blends into its button. Returns an empty
// bitmap when there is no node or graph to draw with.
wxBitmap AuditNodeConfigDialog::layoutPicture(AuditLayoutPicture kind) const
{
    if (!node_ || !node_->graph)
        return wxBitmap();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    korr::gui::wx::AggCanvas canvas;
    drawAuditLayoutPicture(*node_->graph, kind, {face.Red(), face.Green(), face.Blue(), 255},
                           gw::dpiPercent(this), canvas);
    wxImage image = canvas.toImage();
    // A square 24-bit picture: the face colour is opaque everywhere.
    image.ClearAlpha();
    return wxBitmap(image);
}

// Shows the layout that the current sides amount to. Setting the radios from code raises no event,
// so this does not lead back into the layout handler.
void AuditNodeConfigDialog::updateLayoutChoice()
{
    switch (lists_.layout()) {
    case AuditNodeConfigModel::Layout::Horizontal:
        horizontal_->SetValue(true);
        break;
    case AuditNodeConfigModel::Layout::Vertical:
        vertical_->SetValue(true);
        break;
    case AuditNodeConfigModel::Layout::User:
        user_->SetValue(true);
        break;
    }
}

// Reading the grids first lets the proposed name take account of names just typed there. The row
// limit is tested before the prompt, so the user isn't asked for a name that can't be added.
void AuditNodeConfigDialog::addInput(const String* answer)
{
    readLists();
    if (lists_.inputs.size() >= AuditNodeConfigModel::kMaxRows)
        return;
    String name;
    if (answer) {
        name = *answer;
    } else {
        wxTextEntryDialog prompt(this, translate("Enter a name for the input"),
                                 translate("Add Input"), lists_.proposedInputName());
        prompt.CentreOnParent();
        // Cancelling the prompt leaves the list as it was.
        if (gw::runModalLoop(prompt, [&prompt] { return prompt.ShowModal(); }) != wxID_OK)
            return;
        name = prompt.GetValue();
    }
    // The model can refuse the name; the grids are then left as they are.
    if (lists_.addInput(name))
        refreshLists();
}

// The same steps as addInput on the list of outputs, with its own proposed name and the same row
// limit.
void AuditNodeConfigDialog::addOutput(const String* answer)
{
    readLists();
    if (lists_.outputs.size() >= AuditNodeConfigModel::kMaxRows)
        return;
    String name;
    if (answer) {
        name = *answer;
    } else {
        wxTextEntryDialog prompt(this, translate("Enter a name for the output"),
                                 translate("Add Output"), lists_.proposedOutputName());
        prompt.CentreOnParent();
        if (gw::runModalLoop(prompt, [&prompt] { return prompt.ShowModal(); }) != wxID_OK)
            return;
        name = prompt.GetValue();
    }
    if (lists_.addOutput(name))
        refreshLists();
}

void AuditNodeConfigDialog::setJumpTarget(AuditGraph* graph)
{
    jumpTarget_ = graph;
    const String text = graph ? graph->name : translate("<none>");
    if (jumpLabel_)
        jumpLabel_->SetLabel(text);
    name_->ChangeValue(text);
}

void AuditNodeConfigDialog::showJumpMenu()
{
    if (!node_)
        return;
    AuditGraph* root = node_->graph->root();
    gw::MenuPopup menu;
    // The menu actions hold the dialog and the graph weakly. If the dialog is gone by the time one
    // runs, nothing happens; if the graph is gone, the target becomes none.
    wxWeakRef<wxDialog> self(this);
    const auto choose = [self](AuditGraph* graph) {
        korr::GuardedPtr<AuditGraph> weak(graph);
        const bool none = graph == nullptr;
        return [self, weak, none] {
            if (auto* dialog = dynamic_cast<AuditNodeConfigDialog*>(self.get()))
                dialog->setJumpTarget(none || !weak.isValid() ? nullptr : weak.get());
        };
    };
    menu.appendItemWithIcon(translate("<none>"), gw::loadIconOrNone("cross.png"), choose(nullptr));
    menu.appendItemWithIcon(root->name, gw::loadIconOrNone("audit-go.png"), choose(root));
    menu.appendSeparator();
    // A std::function because the lambda calls itself by name. It captures locals by reference,
    // which is fine as it runs only while the menu is being built.
    std::function<void(gw::MenuPopup&, AuditGraph*)> tree = [&](gw::MenuPopup& into,
                                                                 AuditGraph* graph) {
        for (AuditGraph* child : graph->submoduleGraphs()) {
            if (child->submoduleGraphs().empty()) {
                into.appendItemWithIcon(child->name, gw::loadIconOrNone("audit-go.png"),
                                        choose(child));
                continue;
            }
            // A submenu's title can't be chosen, so a graph with children is repeated as the first
            // entry inside its own submenu. If the root has A and B, and B has C, the tree shows
            // A, then B opening to B, a separator and C.
            gw::MenuPopup* sub = into.appendSubMenu(child->name, gw::loadIconOrNone("audit.png"));
            sub->appendItemWithIcon(child->name, gw::loadIconOrNone("audit-go.png"), choose(child));
            sub->appendSeparator();
            tree(*sub, child);
        }
    };
    tree(menu, root);
    // GetRect is relative to the button's parent, so the parent opens the menu, with its corner at
    // the button's lower left.
    const wxRect r = jumpButton_->GetRect();
    jumpButton_->GetParent()->PopupMenu(&menu, r.x, r.y + r.height);
}

// Writes rows, display mode and font scale to the node. The subclasses call this first and then
// add their own part. It does not touch the name field, so what the user typed there is still
// present for them.
void AuditNodeConfigDialog::apply()
{
    if (!node_)
        return;
    readLists();
    lists_.apply(*node_, (flags_ & kJunctionLists) != 0);
    // Both the missing choice and the missing selection (-1) leave the node's mode unchanged.
    if (mode_ && mode_->GetSelection() >= 0)
        node_->setDisplayMode(AuditNodeDisplayMode(modeValues_[std::size_t(mode_->GetSelection())]));
    node_->fontScale = fontScale_->GetValue();
    node_->invalidate();
    // After Apply the dialog can stay open, so the rows are loaded again from the node's changed
    // junctions, and the next Apply starts from these.
    lists_.load(*node_);
    refreshLists();
}

// ---- the kinds --------------------------------------------------------------------------------

AuditNodeOperatorConfigDialog::AuditNodeOperatorConfigDialog(wxWindow* parent, AuditNode* node,
                                                             bool createMode)
    : AuditNodeConfigDialog(parent, node,
                            createMode ? translate("Create Operator") : translate("Configure Operator"),
                            kJunctionLists | kName, createMode)
{
    // A new operator starts with the inputs a and b and the output out, as rows in the dialog;
    // they reach the node in apply. The name field keeps the base's starting text "x", which is
    // what setText receives if the user leaves it.
    if (createMode) {
        lists_.addInput(L"a");
        lists_.addInput(L"b");
        lists_.addOutput(L"out");
        refreshLists();
    } else {
        loadFromNode();
    }
}

// The base's null test only ends the base call, so it is repeated here before node_ is used. The
// name is set after the common part.
void AuditNodeOperatorConfigDialog::apply()
{
    if (!node_)
        return;
    AuditNodeConfigDialog::apply();
    if (auto* op = dynamic_cast<AuditNodeOperator*>(node_))
        op->setText(name_->GetValue());
}

AuditNodeSubmoduleConfigDialog::AuditNodeSubmoduleConfigDialog(wxWindow* parent, AuditNode* node,
                                                               bool createMode)
    : AuditNodeConfigDialog(parent, node,
                            createMode ? translate("Create Submodule")
                                       : translate("Configure Submodule"),
                            kJunctionLists | kName, createMode)
{
    // A new submodule starts with a single output and no inputs; more can be added with the
    // buttons.
    if (createMode) {
        lists_.addOutput(L"out");
        refreshLists();
    } else {
        loadFromNode();
    }
}

void AuditNodeSubmoduleConfigDialog::apply()
{
    if (!node_)
        return;
    AuditNodeConfigDialog::apply();
    if (auto* sub = dynamic_cast<AuditNodeSubmodule*>(node_))
        sub->setText(name_->GetValue());
}

AuditNodeJumpModuleConfigDialog::AuditNodeJumpModuleConfigDialog(wxWindow* parent, AuditNode* node,
                                                                 bool createMode)
    : AuditNodeConfigDialog(parent, node,
                            createMode ? translate("Create Jump Module")
                                       : translate("Configure Jump Module"),
                            kJunctionLists | kJumpTarget, createMode)
{
    // A new jump module has no starting rows, so the refresh just brings the radios in line with
    // empty lists.
    if (!createMode)
        loadFromNode();
    else
        refreshLists();
    // Must come after loadFromNode, which puts the node's name into the field that is to show the
    // target's name.
    setJumpTarget(node->jumpTarget());
}

// If the chosen graph was destroyed while the dialog was open, jumpTarget() gives null and the
// node is set to no target.
void AuditNodeJumpModuleConfigDialog::apply()
{
    if (!node_)
        return;
    AuditNodeConfigDialog::apply();
    if (auto* jump = dynamic_cast<AuditNodeJumpModule*>(node_))
        jump->setTarget(jumpTarget());
}

// Passes false for create mode, so Apply is shown. The view serves just selectObject, which does
// nothing when it is null.
AuditNodeMetaObjectConfigDialog::AuditNodeMetaObjectConfigDialog(wxWindow* parent, AuditNode* node,
                                                                 AuditView* view)
    : AuditNodeConfigDialog(parent, node, translate("Configure Node"),
                            kJunctionLists | kSelectObject, false),
      view_(view)
{
    loadFromNode();
}

// Takes effect on the node at once, without waiting for OK or Apply, and Cancel does not undo it.
// Picking the same object changes nothing; another one drops the pending rows and reloads the
// dialog from the node.
void AuditNodeMetaObjectConfigDialog::selectObject()
{
    if (!node_ || !view_)
        return;
    vellora::MetaObject* current = node_->metaObject();
    vellora::MetaObject* picked = view_->chooseObject(current);
    if (picked == current)
        return;
    lists_.clear();
    node_->setObject(picked);
    loadFromNode();
}

// Tries the kinds in turn and returns the first match. createMode does not apply to meta object
// nodes, and view is used by their dialog alone. The new dialog is not shown yet; that is left to
// the caller.
AuditNodeConfigDialog* makeAuditNodeConfigDialog(AuditNode& node, wxWindow* parent, bool createMode,
                                                 AuditView* view)
{
    if (dynamic_cast<AuditNodeOperator*>(&node))
        return new AuditNodeOperatorConfigDialog(parent, &node, createMode);
    if (dynamic_cast<AuditNodeSubmodule*>(&node))
        return new AuditNodeSubmoduleConfigDialog(parent, &node, createMode);
    if (dynamic_cast<AuditNodeJumpModule*>(&node))
        return new AuditNodeJumpModuleConfigDialog(parent, &node, createMode);
    if (dynamic_cast<AuditNodeMetaObject*>(&node))
        return new AuditNodeMetaObjectConfigDialog(parent, &node, view);
    return nullptr;
}

} // namespace txcore
