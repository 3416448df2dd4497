#include "app/dashboard/controls/AspectSelectorItemDialog.h"

#include "app/dashboard/controls/AspectPreviewDialog.h"
#include "app/dashboard/controls/AspectSelectorRequirementsDialog.h"
#include "app/dashboard/controls/AspectSelectorView.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/objects/VdfItem.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

const String kItemDialogGeometryKey("AspectSelectorItemDialog/geometry");

// Runs an action of the dialog; what it raises becomes one error box.
template <class F>
void guarded(wxWindow* parent, F&& action)
{
    try {
        action();
    } catch (const korr::Exception& error) {
        gw::showError(error.message(), wxOK, parent);
    } catch (const std::exception& error) {
        gw::showError(String::fromUtf8(error.what()), wxOK, parent);
    } catch (...) {
        gw::showError(String(translate("Unspecified Exception")), wxOK, parent);
    }
}

} // namespace

class AspectSelectorItemDialog::Editor : public gw::GenericModelEditor
{
public:
    explicit Editor(AspectSelectorItemDialog& owner) : owner_(owner) {}
    void onAdd() override { owner_.addFromCalibration(); }
    void onRemove() override { owner_.removeSelected(); }

private:
    AspectSelectorItemDialog& owner_;
};

AspectSelectorItemDialog::AspectSelectorItemDialog(wxWindow* parent, AspectSelectorView& view)
    : gw::Dialog(parent, String(translate("Aspect Selector Items")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(&view), editor_(std::make_unique<Editor>(*this))
{
    destroyOnClose = true;
    const int border = gw::defaultBorder();
    editor_->setIcons(gw::loadIconOrNone("plus.png"), gw::loadIconOrNone("delete.png"));
    editor_->setMoveIcons(gw::loadIconOrNone("arrow-up.png"), gw::loadIconOrNone("arrow-down.png"));
    using E = gw::GenericModelEditor;
    wxBoxSizer* list = editor_->createControls(this, E::kAdd | E::kRemove | E::kUp | E::kDown |
                                                         E::kStretchLastColumn | E::kIconText);
    editor_->setModel(&view.items());
    addFile_ =
        new gw::Button(this, gw::loadIconOrNone("folder-open.png"), String(translate("Add File")));
    addFile_->Enable(korr::hasAspectFileChooser());
    addFile_->clicked.connect(addFile_, [this] { addFromFile(); });
    // Beside Add in the editor's buttons.
    wxSizer* buttons = editor_->addButton() ? editor_->addButton()->GetContainingSizer() : nullptr;
    const wxSizerItem* addItem = buttons ? buttons->GetItem(editor_->addButton()) : nullptr;
    if (buttons && addItem) {
        int at = 0;
        for (const wxSizerItem* item : buttons->GetChildren()) {
            ++at;
            if (item == addItem)
                break;
        }
        buttons->Insert(std::size_t(at), addFile_, addItem->GetProportion(), addItem->GetFlag(),
                        addItem->GetBorder());
    } else {
        list->Add(addFile_, 0, wxTOP, border);
    }

    nameLabel_ = new wxStaticText(this, wxID_ANY, translate(String("Name")));
    nameEdit_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
    nameEdit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { renameSelected(); });
    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(nameLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    name->Add(nameEdit_, 1, wxEXPAND);

    requirements_ = new gw::Button(this, String(translate("Requirements...")));
    requirements_->clicked.connect(requirements_, [this] { editRequirements(); });
    validate_ = new gw::Button(this, String(translate("Validate")));
    validate_->clicked.connect(validate_, [this] { validate(); });
    auto* ok = gw::makeOkButton(this);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->Add(requirements_, 0, wxRIGHT, border);
    answers->Add(validate_, 0);
    answers->AddStretchSpacer(1);
    answers->Add(ok, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND | wxALL, border);
    column->Add(name, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    auto& help = korr::helpIdRegistry.AspectSelectorItemDialog;
    const auto assign = [](const korr::HelpIdHandle& id, wxWindow* window) {
        if (window)
            korr::AssignHelpId(*id, window);
    };
    assign(help.grid, editor_->grid());
    assign(help.add, editor_->addButton());
    assign(help.addFile, addFile_);
    assign(help.remove, editor_->removeButton());
    assign(help.up, editor_->upButton());
    assign(help.down, editor_->downButton());
    assign(help.requirementsButton, requirements_);
    assign(help.validateButton, validate_);
    assign(help.ok, ok);

    editor_->grid()->selectionChanged.connect(
        editor_->grid(), [this](const korr::ModelSelection&) { onSelectionChanged(); });
    onSelectionChanged();
    const int dpi = gw::dpiPercent(this);
    SetSize(wxSize(360 * dpi / 100, 400 * dpi / 100));
    Centre(wxBOTH);
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::restoreGeometry(*this, *user, kItemDialogGeometryKey);
    // Once the dialog shows, its entries are checked.
    wxWeakRef<wxWindow> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (auto* dialog = dynamic_cast<AspectSelectorItemDialog*>(self.get()))
            dialog->validate();
    }));
}

AspectSelectorItemDialog::~AspectSelectorItemDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::saveGeometry(*this, *user, kItemDialogGeometryKey);
    if (editor_->grid())
        editor_->grid()->detachModel();
}

gw::GenericModelEditor& AspectSelectorItemDialog::editor() const
{
    return *editor_;
}

AspectSelectorView* AspectSelectorItemDialog::view() const
{
    return dynamic_cast<AspectSelectorView*>(view_.get());
}

std::vector<int> AspectSelectorItemDialog::selectedRows() const
{
    AspectSelectorView* v = view();
    if (!v || !editor_->grid())
        return {};
    return editor_->grid()->selectionIn(&v->items()).sortedRows();
}

void AspectSelectorItemDialog::onSelectionChanged()
{
    AspectSelectorView* v = view();
    const std::vector<int> rows = selectedRows();
    const bool one = v && rows.size() == 1 && v->items().isValidRow(rows.front());
    nameLabel_->Enable(one);
    nameEdit_->Enable(one);
    nameEdit_->ChangeValue(one ? wxString(v->items().at(rows.front()).name) : wxString());
}

void AspectSelectorItemDialog::renameSelected()
{
    AspectSelectorView* v = view();
    const std::vector<int> rows = selectedRows();
    if (!v || rows.size() != 1 || !v->items().isValidRow(rows.front()))
        return;
    const int row = rows.front();
    const String text(nameEdit_->GetValue());
    if (text.empty()) {
        nameEdit_->ChangeValue(v->items().at(row).name);
        return;
    }
    for (const AspectSelectorItem& item : v->items().items())
        if (item.name == text) {
            gw::showError(String(translate("Duplicate Name")), wxOK, this);
            return;
        }
    v->dropPattern(row);
    v->items().at(row).name = text;
    v->items().emitReset();
}

void AspectSelectorItemDialog::removeSelected()
{
    AspectSelectorView* v = view();
    if (!v)
        return;
    const std::vector<int> rows = selectedRows();
    for (int row : rows)
        v->dropPattern(row);
    korr::ModelSelection selection;
    for (int row : rows)
        selection.select(v->items().index(row, 0));
    v->items().removeRows(selection);
    nameEdit_->ChangeValue(wxString());
}

void AspectSelectorItemDialog::addFromFile()
{
    AspectSelectorView* v = view();
    if (!v)
        return;
    guarded(this, [&] {
        korr::UserSettings& settings = korr::UserSettings::instance();
        String folder = settings.getLastFolder(String("aspect"));
        const String path =
            korr::chooseAspectFile(*this, String(translate("Choose an aspect file")), folder);
        if (path.empty())
            return;
        settings.setLastFolder(String("aspect"), folder);
        addFile(path);
    });
}

void AspectSelectorItemDialog::addFile(const String& path)
{
    AspectSelectorView* v = view();
    if (!v)
        return;
    guarded(this, [&] {
        auto aspect = std::make_shared<vellora::CalibrationAspect>();
        korr::parsers::ListReporter messages;
        aspect->load(path, &messages);
        AspectSelectorItem item;
        item.name = aspectEntryName(path);
        item.aspect = aspect;
        v->items().append(item);
        if (Session* s = v->appSession())
            for (const korr::parsers::ParseError& message : messages.records)
                s->showStatusMessage(String::fromUtf8(message.message));
        validate();
    });
}

void AspectSelectorItemDialog::addFromCalibration()
{
    AspectSelectorView* v = view();
    if (!v)
        return;
    guarded(this, [&] {
        if (v->requirements().count() == 0) {
            gw::showError(String(translate("No requirements have been defined - so an aspect "
                                           "can't be created from the current calibration "
                                           "values.")),
                          wxOK, this);
            return;
        }
        vellora::Calibration* image = v->calibrationImage();
        if (!image)
            return;
        auto aspect = std::make_shared<vellora::CalibrationAspect>();
        for (const AspectRequirement& requirement : v->requirements().items()) {
            vellora::VdfItem* object = findAspectObject(
                v->definition(), requirement.type, requirement.name, requirement.alternativeNames);
            if (!object) {
                gw::showError(String(translate("Failed to resolve requirement item '%1'"))
                                  .arg(requirement.name),
                              wxOK, this);
                return;
            }
            aspect->addObject(*object, *image);
        }
        const String name = gw::msgbox::AppGetTextFromUser(
            translate(String("Enter Name")), translate(String("Enter Name")), 0, this);
        if (name.empty())
            return;
        AspectSelectorItem item;
        item.name = name;
        item.aspect = aspect;
        AspectPreviewDialog preview(this);
        preview.setContents(item);
        if (preview.runModal() != wxID_OK)
            return;
        v->items().append(item);
    });
}

void AspectSelectorItemDialog::editRequirements()
{
    AspectSelectorView* v = view();
    if (!v)
        return;
    AspectSelectorRequirementsDialog dialog(this, *v);
    if (dialog.runModal() == wxID_OK)
        validate();
}

std::vector<String> AspectSelectorItemDialog::validationErrors() const
{
    AspectSelectorView* v = view();
    if (!v)
        return {};
    AspectValidator validator(v->requirements().items(), v->definition(), v->liveCalibration());
    for (const AspectSelectorItem& item : v->items().items())
        if (item.aspect)
            validator.validateItem(*item.aspect, item);
    return validator.errors();
}

void AspectSelectorItemDialog::validate()
{
    const std::vector<String> errors = validationErrors();
    if (errors.empty())
        return;
    String text(translate("The following errors were found:\n\n"));
    for (const String& error : errors)
        text = text + error + String("\n");
    gw::showError(text, wxOK, this);
}

} // namespace txcore
