/*
 * Edits the required objects in a separate model, copy_, which the constructor fills from the view
 * and binds to the editor's grid. The Add action goes through the nested Editor to pickObjects,
 * which hands the picker's result to addObjects. The view's own list is written in accept alone,
 * so Cancel has nothing to undo. The destructor saves the window geometry and then parts the grid
 * from the model.
 */
#include "app/dashboard/controls/AspectSelectorRequirementsDialog.h"

#include "app/calmodel/ModelManager.h"
#include "app/dashboard/controls/AspectSelectorView.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/VdfItem.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {
const String kRequirementsGeometryKey("AspectSelectorDialog/geometry");
}

// Routes Add back to the dialog and leaves Remove to the base class. The dialog owns this object
// through editor_, so the owner reference stays valid for the editor's whole life.
class AspectSelectorRequirementsDialog::Editor : public gw::GenericModelEditor
{
public:
    explicit Editor(AspectSelectorRequirementsDialog& owner) : owner_(owner) {}
    void onAdd() override { owner_.pickObjects(); }

private:
    AspectSelectorRequirementsDialog& owner_;
};

AspectSelectorRequirementsDialog::AspectSelectorRequirementsDialog(wxWindow* parent,
                                                                   AspectSelectorView& view)
    : gw::Dialog(parent, String(translate("Aspect Selector Requirements")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(view), copy_(new AspectRequirementModel), editor_(std::make_unique<Editor>(*this))
{
    // Assigned before setModel, so the grid is given a model that is already filled.
    copy_->items() = view.requirements().items();
    const int border = gw::defaultBorder();
    editor_->setIcons(gw::loadIconOrNone("plus.png"), gw::loadIconOrNone("delete.png"));
    using E = gw::GenericModelEditor;
    wxBoxSizer* list =
        editor_->createControls(this, E::kAdd | E::kRemove | E::kStretchLastColumn | E::kIconText);
    editor_->setModel(copy_.get());
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(gw::makeOkButton(this), 0, wxRIGHT, border);
    answers->Add(gw::makeCancelButton(this), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND | wxALL, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    const int dpi = gw::dpiPercent(this);
    // The multiplication comes first because this is integer arithmetic: at 150 percent, 400 * 150
    // / 100 gives 600, while 150 / 100 alone would round down to 1. Saved geometry is restored
    // after this default size and so takes precedence.
    SetSize(wxSize(400 * dpi / 100, 400 * dpi / 100));
    Centre(wxBOTH);
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::restoreGeometry(*this, *user, kRequirementsGeometryKey);
}

AspectSelectorRequirementsDialog::~AspectSelectorRequirementsDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::saveGeometry(*this, *user, kRequirementsGeometryKey);
    // Child windows are destroyed by the base class, after copy_ and editor_ are gone, so the grid
    // has to let go of the model here.
    if (editor_->grid())
        editor_->grid()->detachModel();
}

gw::GenericModelEditor& AspectSelectorRequirementsDialog::editor() const
{
    return *editor_;
}

void AspectSelectorRequirementsDialog::pickObjects()
{
    Session* session = view_.appSession();
    korr::ModelManager* models = session ? session->modelManager() : nullptr;
    // Without a session, a model manager or a definition, Add does nothing and shows no message.
    if (!models || !session->vdf())
        return;
    korr::VdfObjectSelectDialog dialog(this, String(translate("Add Objects...")), session->vdf());
    dialog.setLists({models->optionModel(), models->tableModel(), models->mapModel()});
    dialog.setMultipleSelection(true);
    if (dialog.run() != wxID_OK)
        return;
    std::vector<vellora::MetaObject*> chosen;
    dialog.selectedObjects(chosen);
    addObjects(chosen);
}

void AspectSelectorRequirementsDialog::addObjects(const std::vector<vellora::MetaObject*>& objects)
{
    for (vellora::MetaObject* object : objects) {
        vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
        if (!item)
            continue;
        AspectRequirement requirement;
        requirement.type = std::int32_t(item->objectId());
        requirement.name = item->name();
        for (int i = 0; i < item->oldNameCount(); ++i)
            requirement.alternativeNames.push_back(item->oldName(i));
        requirement.updateLabel();
        // copy_ is searched again for every object, so repeats within one call are caught too: the
        // same map given twice adds one row. Type and name must both agree, so a map and a table
        // of one name are both listed if their types differ.
        const bool listed = std::any_of(
            copy_->items().begin(), copy_->items().end(), [&](const AspectRequirement& other) {
                return other.type == requirement.type && other.name == requirement.name;
            });
        if (!listed)
            copy_->append(requirement);
    }
}

void AspectSelectorRequirementsDialog::accept()
{
    // The list is replaced directly, so the reset has to be emitted by hand.
    view_.requirements().items() = copy_->items();
    view_.requirements().emitReset();
    view_.layoutModified();
    gw::Dialog::accept();
}

int AspectSelectorRequirementsDialog::runModal()
{
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

} // namespace txcore
