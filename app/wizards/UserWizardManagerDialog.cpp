#include "app/wizards/UserWizardManagerDialog.h"

#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardImport.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/cursor.h>
#include <wx/sizer.h>

#include <algorithm>
#include <set>

namespace txcore {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

String text(const char* english)
{
    return String(korr::translate(english));
}

// The tree's rows tell their wizard's title, id and description as their tip.
class WizardTreeGrid final : public gw::TreeGridAuto
{
public:
    explicit WizardTreeGrid(wxWindow* parent)
        : TreeGridAuto(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME)
    {}

    String cellTextFor(int row, int column) override
    {
        korr::Model* shown = model();
        korr::Model* root = shown ? shown->rootModel() : nullptr;
        const ModelIndex index = rootIndexOf(row, 0);
        if (!root || !index.isValid())
            return TreeGridAuto::cellTextFor(row, column);
        return root->text(index, korr::HintRole);
    }
};

} // namespace

UserWizardManagerDialog::DropPlace UserWizardManagerDialog::dropPlace(int top, int h, int y,
                                                                      bool folder)
{
    if (folder && !(y <= top + h / 3 || y >= top + h - h / 3 - 1))
        return DropPlace::Into;
    return y < top + h / 2 ? DropPlace::Before : DropPlace::After;
}

UserWizardManagerDialog::UserWizardManagerDialog(wxWindow* parent, UserWizardModel& model)
    : Dialog(parent, text("Wizard Manager"),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      model_(&model)
{
    destroyOnClose = true;
    runConfigDialog = [](UserWizardConfigDialog& dialog) { return dialog.ShowModal(); };

    grid_ = new WizardTreeGrid(this);
    grid_->setSelectionUnit(0);
    grid_->setSelectionMode(4);
    // The rows show their icons; they take their height from the painter of
    // the core renderers, installed before the first row is measured.
    gw::installGridCellPainter();
    grid_->setCellRenderer(model.createRenderer());
    grid_->setModel(&model);

    const auto button = [this](const char* icon, const char* caption) {
        return new gw::Button(this, gw::loadIcon(icon), text(caption));
    };
    addWizard_ = button("plus.png", "Add Wizard");
    addFolder_ = button("folder-add.png", "Add Folder");
    import_ = button("folder-open.png", "Import");
    configure_ = button("settings.png", "Configure");
    edit_ = button("layout-edit.png", "Edit");
    run_ = button("go.png", "Run");
    remove_ = button("delete.png", "Remove");
    addWizard_->clicked.connect(this, [this] { onAddWizard(); });
    addFolder_->clicked.connect(this, [this] { onAddFolder(); });
    import_->clicked.connect(this, [this] { onImport(); });
    configure_->clicked.connect(this, [this] { onConfigure(); });
    edit_->clicked.connect(this, [this] { onEdit(); });
    run_->clicked.connect(this, [this] { onRun(); });
    remove_->clicked.connect(this, [this] { onRemove(); });
    grid_->rootActivated.connect(this, [this](ModelIndex) { onEdit(); });
    grid_->selectionChanged.connect(this, [this](const ModelSelection&) { updateButtons(); });
    grid_->dragStarted.connect(this, [this](gw::GridCellEvent& event) {
        wxMouseEvent* mouse = event.event;
        if (!mouse || !this->model())
            return;
        const int pressed = mouse->LeftIsDown()     ? 1
                            : mouse->MiddleIsDown() ? 2
                            : mouse->RightIsDown()  ? 3
                                                    : 0;
        if (pressed)
            gw::beginDrag(this, pressed, grid_->ClientToScreen(mouse->GetPosition()), this);
    });

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (gw::Button* b : {addWizard_, addFolder_, import_, configure_, edit_, run_, remove_})
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, FromDIP(5));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(grid_, 1, wxEXPAND | wxRIGHT, FromDIP(8));
    row->Add(buttons, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxALL, FromDIP(8));
    SetSizer(column);
    Layout();
    SetSize(gw::scaleByDpi(this, 400, 500));
    Centre(wxBOTH);
    settings_.push_back(gw::GeometrySetting(String("UserWizardManagerDialog/geometry"), this));
    try {
        settings_.loadFromApp();
    } catch (const korr::Exception&) {
        // Without the user's settings the dialog keeps its default place.
    }
    // The grid keeps a selection that outlives rows a change removed.
    model.changed.connect(this, [this] { updateButtons(); });
    updateButtons();
}

UserWizardManagerDialog::~UserWizardManagerDialog()
{
    if (dragging_)
        gw::DragEventHandler::instance().end(true);
    try {
        settings_.saveToApp();
    } catch (const korr::Exception&) {
    }
    grid_->detachModel();
}

std::vector<UserWizardNode*> UserWizardManagerDialog::selectedNodes() const
{
    std::vector<UserWizardNode*> nodes;
    UserWizardModel* m = model();
    if (!m)
        return nodes;
    for (const ModelIndex& index : grid_->rootSelection()) {
        UserWizardNode* n = index.isRoot() ? nullptr : m->node(index);
        if (n && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
            nodes.push_back(n);
    }
    return nodes;
}

UserWizardNode* UserWizardManagerDialog::selectedItem() const
{
    const std::vector<UserWizardNode*> nodes = selectedNodes();
    return nodes.empty() ? nullptr : nodes.front();
}

UserWizardNode* UserWizardManagerDialog::targetFolder() const
{
    UserWizardNode* item = selectedItem();
    if (item && item->value.wizard) {
        UserWizardNode* parent = item->parent();
        return model() && parent == model()->topNode() ? nullptr : parent;
    }
    return item;
}

std::shared_ptr<UserWizard> UserWizardManagerDialog::selectedWizard() const
{
    UserWizardNode* item = selectedItem();
    return item ? item->value.wizard : nullptr;
}

void UserWizardManagerDialog::expandNode(UserWizardNode* node)
{
    UserWizardModel* m = model();
    if (m && node && node != m->topNode())
        grid_->setExpandedRoot(m->indexOf(node), true);
}

void UserWizardManagerDialog::selectNodes(const std::vector<UserWizardNode*>& nodes)
{
    UserWizardModel* m = model();
    if (!m)
        return;
    ModelSelection selection;
    for (UserWizardNode* n : nodes) {
        if (!n || !n->isWithin(m->topNode()))
            continue;
        expandNode(n->parent());
        selection.add(m->indexOf(n));
    }
    grid_->setRootSelection(selection);
    if (!selection.isEmpty())
        grid_->scrollToRootSelection(selection);
    updateButtons();
}

void UserWizardManagerDialog::updateButtons()
{
    std::vector<UserWizardSelectedRow> rows;
    for (UserWizardNode* n : selectedNodes())
        rows.push_back({n->value.wizard != nullptr});
    const UserWizardManagerButtons state = userWizardManagerButtons(rows);
    configure_->Enable(state.configure);
    edit_->Enable(state.edit);
    run_->Enable(state.run);
    remove_->Enable(state.remove);
}

void UserWizardManagerDialog::addWizard(std::shared_ptr<UserWizard> wizard)
{
    UserWizardModel* m = model();
    if (!m || !wizard)
        return;
    UserWizardNode* folder = targetFolder();
    UserWizardNode* added = m->addWizard(std::move(wizard), folder);
    expandNode(folder);
    selectNodes({added});
}

void UserWizardManagerDialog::onAddWizard()
{
    if (!model())
        return;
    UserWizardConfigDialog dialog(this, text("New Wizard"));
    if (runConfigDialog(dialog) != korr::dialogAnswerId(korr::DialogAnswer::Ok) || !model())
        return;
    addWizard(dialog.createWizard());
    onEdit();
}

void UserWizardManagerDialog::onAddFolder()
{
    UserWizardModel* m = model();
    if (!m)
        return;
    const String name = gw::msgbox::AppGetTextFromUser(
        wxString(), text("Add New Folder"), gw::loadIcon("folder-open.png"), this,
        text("New Folder"));
    m = model();
    if (!m || name.empty())
        return;
    UserWizardNode* into = targetFolder();
    UserWizardNode* folder = m->addFolder(name, into);
    expandNode(into);
    expandNode(folder);
}

void UserWizardManagerDialog::onConfigure()
{
    UserWizardModel* m = model();
    UserWizardNode* item = selectedItem();
    if (!m || !item)
        return;
    if (!item->value.wizard) {
        const korr::RCPtr<UserWizardNode> keep(item);
        const String name = gw::msgbox::AppGetTextFromUser(
            wxString(), text("Edit Folder Name"), gw::loadIcon("folder-open.png"), this,
            item->value.name);
        m = model();
        if (!m || name.empty() || !item->isWithin(m->topNode()))
            return;
        item->value.name = name;
        m->emitReset();
        return;
    }
    const std::shared_ptr<UserWizard> wizard = item->value.wizard;
    UserWizardConfigDialog dialog(this, text("New Wizard"));
    dialog.loadFrom(*wizard);
    if (runConfigDialog(dialog) != korr::dialogAnswerId(korr::DialogAnswer::Ok))
        return;
    dialog.applyTo(*wizard);
    if ((m = model())) {
        m->emitReset();
        m->refreshWizardWindows();
    }
}

void UserWizardManagerDialog::onEdit()
{
    if (!model())
        return;
    if (const std::shared_ptr<UserWizard> wizard = selectedWizard())
        wizard->edit();
    else
        onConfigure();
}

void UserWizardManagerDialog::onRun()
{
    if (!model())
        return;
    if (const std::shared_ptr<UserWizard> wizard = selectedWizard())
        wizard->run();
}

void UserWizardManagerDialog::onRemove()
{
    UserWizardModel* m = model();
    if (!m)
        return;
    const ModelSelection selection = grid_->rootSelection();
    if (selection.isEmpty())
        return;
    const int answer = gw::AppMessageBox(
        text("Are you sure you want to remove the selected item(s)?\nThis cannot be undone."),
        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxID_YES || !(m = model()))
        return;
    m->removeRows(selection);
    grid_->clearSelection();
    updateButtons();
}

void UserWizardManagerDialog::onImport()
{
    UserWizardModel* m = model();
    IUserWizardHost* host = m ? m->host() : nullptr;
    auto* settings = host ? dynamic_cast<korr::Settings*>(&host->wizardSettings()) : nullptr;
    if (!settings)
        return;
    const korr::RCPtr<UserWizardNode> folder(targetFolder());
    std::vector<UserWizardNode*> added;
    importUserWizards(this, *m, *settings, folder.get(),
                      [&added](UserWizardNode* node) { added.push_back(node); });
    if (!model())
        return;
    expandNode(folder.get() && folder->isWithin(model()->topNode()) ? folder.get() : nullptr);
    if (!added.empty())
        selectNodes({added.back()});
}

void UserWizardManagerDialog::importFiles(const std::vector<String>& paths)
{
    UserWizardModel* m = model();
    if (!m)
        return;
    WxUserWizardImportPrompts prompts(this);
    UserWizardImportRun run(*m, prompts);
    const korr::RCPtr<UserWizardNode> folder(targetFolder());
    run.setTargetFolder(folder.get());
    std::vector<UserWizardNode*> added;
    run.added = [&added](UserWizardNode* node) { added.push_back(node); };
    run.importFiles(paths);
    if (!model())
        return;
    expandNode(folder.get() && folder->isWithin(model()->topNode()) ? folder.get() : nullptr);
    if (!added.empty())
        selectNodes({added.back()});
}

// ---- Drag and drop inside the tree ----

bool UserWizardManagerDialog::pointerInDialog(const wxPoint& screen) const
{
    return GetScreenRect().Contains(screen);
}

void UserWizardManagerDialog::dragEnter()
{
    dragged_ = grid_->rootSelection();
    dragging_ = true;
}

bool UserWizardManagerDialog::dragOver(const wxPoint& client)
{
    dropTarget_ = ModelIndex();
    grid_->clearDropIndicators();
    UserWizardModel* m = model();
    if (!m || !dragging_ || !pointerInDialog(grid_->ClientToScreen(client))) {
        grid_->SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
        return false;
    }
    ModelIndex cell;
    UserWizardNode* node = nullptr;
    if (grid_->cellAtClientPoint(cell, client.x, client.y) && cell.isValid()) {
        dropTarget_ = grid_->rootIndexOf(cell.row(), 0);
        node = dropTarget_.isValid() ? m->node(dropTarget_) : nullptr;
    }
    if (node) {
        const wxRect rect = grid_->cellRectInViewport(cell.row(), 0);
        dropPlace_ = dropPlace(rect.y, rect.height, client.y, node->value.isFolder());
        const ModelIndex row = grid_->makeCellIndex(cell.row(), 0);
        if (dropPlace_ == DropPlace::Into)
            grid_->setDropOnto(row);
        else
            grid_->setDropInsert(row, dropPlace_ == DropPlace::Before);
    } else {
        dropTarget_ = ModelIndex();
    }
    grid_->SetCursor(wxCursor(wxCURSOR_RIGHT_ARROW));
    return true;
}

void UserWizardManagerDialog::dragLeave()
{
    dropTarget_ = ModelIndex();
    grid_->clearDropIndicators();
    grid_->SetCursor(wxCursor(wxCURSOR_ARROW));
}

bool UserWizardManagerDialog::drop(const wxPoint& client)
{
    const bool accepted = dragOver(client);
    const ModelIndex target = dropTarget_;
    const DropPlace place = dropPlace_;
    dragLeave();
    UserWizardModel* m = model();
    if (!accepted || !m || !target.isValid() || dragged_.isEmpty())
        return false;
    const int position = place == DropPlace::Into    ? UserWizardModel::Into
                         : place == DropPlace::After ? UserWizardModel::After
                                                     : UserWizardModel::Before;
    ModelSelection moved;
    if (!m->moveItems(position, target, dragged_, &moved))
        return false;
    std::vector<UserWizardNode*> nodes;
    for (const ModelIndex& index : moved)
        if (UserWizardNode* n = m->node(index))
            nodes.push_back(n);
    selectNodes(nodes);
    return true;
}

void UserWizardManagerDialog::onDragStart(const gw::DragInfo*)
{
    dragEnter();
}

void UserWizardManagerDialog::onDragMove(const gw::DragInfo* info)
{
    // Only this dialog's own drags come here.
    if (info)
        dragOver(grid_->ScreenToClient(info->position));
}

bool UserWizardManagerDialog::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    if (cancelled || !info) {
        dragLeave();
        return false;
    }
    return drop(grid_->ScreenToClient(info->position));
}

void UserWizardManagerDialog::onDragFinished(bool, const gw::DragInfo*)
{
    dragLeave();
    dragging_ = false;
    dragged_ = ModelSelection();
}

} // namespace txcore
