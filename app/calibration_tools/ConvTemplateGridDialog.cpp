/*
 * Edits one destination table or map of a conversion template as a grid of raw values, one per
 * site. The constructor finds the object named by the template record, builds a private
 * calibration for it and fills that through load(); the grid then shows and changes only this
 * calibration. Accepting runs store(), which writes the sites back into the template record, while
 * cancelling leaves the record as it was. Both load() and store() move the document to the record
 * first, because they work on whatever item its session currently stands on. Undo and redo act on
 * the dialog's own history, not the program's.
 */
#include "app/calibration_tools/ConvTemplateGridDialog.h"

#include "app/conversion/ConvTemplate.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/conversion/TemplateItems.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MapOrTableEditor.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/CommandIds.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

void nameGridControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

} // namespace

ConvTemplateGridDialog::ConvTemplateGridDialog(wxWindow* parent, ConvTemplate& document,
                                               std::uint16_t kind, int index,
                                               korr::UserSettings* settings,
                                               const CommandLookup& frameCommands)
    : gw::Dialog(parent, translate(String("Grid Editor")),
                 wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU),
      document_(document), kind_(kind), index_(index), settings_(settings)
{
    const std::shared_ptr<vellora::Vdf> vdf = document_.destinationDefinition();
    // The order of the tests matters: goToObject() runs only for a table or map with a destination
    // definition, and it leaves the document on the record whose name is read next.
    if ((kind != cvt::kTableRecord && kind != cvt::kMapRecord) || !vdf ||
        !document_.goToObject(kind, index))
        throw korr::Exception(translate(String("Invalid Object Type")));
    const String name = document_.readText(cvt::kName).value_or(String());
    object_ = kind == cvt::kTableRecord ? static_cast<vellora::MetaObject*>(vdf->findTable(name))
                                        : static_cast<vellora::MetaObject*>(vdf->findMap(name));
    if (!object_)
        throw korr::Exception(translate(String("Invalid Object Type")));

    // The grid's own unit and calibration: nothing reaches the program's.
    calibration_ = std::make_shared<vellora::Calibration>(*vdf);
    ecu_ = std::make_unique<vellora::Ecu>(vellora::EcuServicesPtr());
    ecu_->setDefinition(calibration_->vdf());
    ecu_->attachCalibration(calibration_);
    ecu_->setCommandHistory(&history_);
    // A negative site count becomes 0, so the site loops do nothing and the unsigned casts in
    // store() cannot turn it into a huge number.
    sites_ = std::max(object_->siteCount(calibration_.get()), 0);
    load();
    session_ = std::make_shared<Session>(
        ecu_.get(), nullptr, Session::kNoViewItems,
        SessionServices(settings_ ? *settings_ : korr::UserSettings::instance()));

    auto* label = new gw::Label(this, name);
    wxFont bold = label->GetFont();
    bold.SetNumericWeight(700);
    label->SetFont(bold);
    if (kind == cvt::kTableRecord)
        grid_ = new korr::TableGridPanel(this);
    else
        grid_ = new korr::MapGridPanel(this);
    grid_->setSession(session_.get());
    grid_->setModel(session_->metaObjectModel(object_));
    auto* ok = new gw::Button(this, translate(String("&Ok")), 0, wxID_OK);
    auto* cancel = new gw::Button(this, translate(String("&Cancel")), 0, wxID_CANCEL);
    nameGridControl("ConvTemplateGridDialog/infoLabel", label);
    nameGridControl("ConvTemplateGridDialog/grid", grid_);
    nameGridControl("ConvTemplateGridDialog/okButton", ok);
    nameGridControl("ConvTemplateGridDialog/cancelButton", cancel);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 5);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxEXPAND | wxALL, 5);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // The starting size is 400 by 150 for a table and 400 by 400 for a map; a stored geometry is
    // loaded afterwards so that it can replace this default.
    SetSize(gw::scaleByDpi(this, 400, kind == cvt::kTableRecord ? 150 : 400));
    // The kind is part of the settings key, so tables and maps each remember their own geometry.
    placement_.push_back(
        gw::GeometrySetting(String("ConvTemplateGridDialog/%0/geometry").arg(int(kind)), this));
    if (settings_)
        placement_.load(*settings_);
    mirrorFrameCommands(frameCommands);
}

ConvTemplateGridDialog::~ConvTemplateGridDialog()
{
    // The proxies go before the window they are bound to.
    proxies_.clear();
    SetAcceleratorTable(wxNullAcceleratorTable);
    if (settings_)
        placement_.save(*settings_);
    placement_.clear();
    // The grid is a child window, destroyed by the base class after this class's members are gone,
    // so it must let go of the model and session while they still exist.
    grid_->setModel(nullptr);
    grid_->setSession(nullptr);
}

void ConvTemplateGridDialog::mirrorFrameCommands(const CommandLookup& frameCommands)
{
    if (!frameCommands)
        return;
    // The own undo and redo have no owner window: the dialog's key table is
    // the mirror's alone.
    const auto own = [&](gw::Action& action, CommandId id, auto step) -> gw::Action* {
        gw::Action* frameAction = frameCommands(id);
        if (!frameAction)
            return nullptr;
        action.set(nullptr, frameAction->label(), String(), gw::Icon());
        const wxAcceleratorEntry& key = frameAction->shortcut();
        action.setShortcut(key.GetFlags(), key.GetKeyCode());
        action.triggered.connect([this, step](bool, gw::ActionEventArgs&) {
            (history_.*step)();
            grid_->Refresh();
        });
        return &action;
    };
    gw::Action* undo = own(undo_, cmd::undo, &korr::CommandHistory::undo);
    gw::Action* redo = own(redo_, cmd::redo, &korr::CommandHistory::redo);
    proxies_ = korr::mirrorGridCommands(*this, [&](CommandId id) -> gw::Action* {
        if (id == cmd::undo)
            return undo;
        if (id == cmd::redo)
            return redo;
        return frameCommands(id);
    });
}

// Reads either form of assignment: element children give one value per site, otherwise a single
// fixed value is spread over all sites. A record with neither leaves the new calibration's values
// as they are.
void ConvTemplateGridDialog::load()
{
    if (!document_.goToObject(kind_, index_))
        return;
    const Zephrin5::Item item(document_.session()->currentItem());
    if (item.childCount(cvt::kElementItem) > 0) {
        int site = 0;
        for (Zephrin5::Item child : Zephrin5::ItemChildren(item, cvt::kElementItem)) {
            if (site >= sites_)
                break;
            if (const std::optional<vellora::Var> raw = templateRawValue(child))
                object_->setRaw(*raw, site, calibration_.get());
            // The site advances even when a child has no raw value, so later children stay
            // aligned. With 16 sites and 3 children, only sites 0 to 2 can be set.
            ++site;
        }
    } else if (item.hasValue(cvt::kFixedUInt16)) {
        if (const std::optional<vellora::Var> raw = templateRawValue(item))
            for (int site = 0; site < sites_; ++site)
                object_->setRaw(*raw, site, calibration_.get());
    }
}

void ConvTemplateGridDialog::store()
{
    if (!document_.goToObject(kind_, index_))
        return;
    const Zephrin5::Item item(document_.session()->currentItem());
    const std::uint32_t held = item.childCount(cvt::kElementItem);
    // Only the shortfall is appended: 16 sites with 10 children held adds 6. The test also keeps
    // the unsigned subtraction from wrapping.
    if (held < std::uint32_t(sites_))
        item.appendChildren(cvt::kElementItem, std::uint32_t(sites_) - held);
    // The whole-object forms (fixed value, copy, expression) are removed, so the record is left
    // with per-site values as its assignment.
    for (std::uint16_t vid : {cvt::kFixedUInt16, cvt::kFixedValue, cvt::kCopyRaw,
                              cvt::kCopyPhysical, cvt::kCopyThroughExpression, cvt::kExpression})
        ZP5_deleteValue(item.handle(), vid);
    // Every site is written, not just the edited ones, so a site that had no raw value in the
    // template now gets the one shown in the grid.
    for (int site = 0; site < sites_; ++site)
        setTemplateRawValue(item.childAt(cvt::kElementItem, std::uint32_t(site)),
                            object_->getRaw(site, nullptr, calibration_.get()));
    document_.setModified();
}

void ConvTemplateGridDialog::accept()
{
    // Storing comes before the base class ends the dialog; this is the only path by which grid
    // edits reach the template.
    store();
    gw::Dialog::accept();
}

int ConvTemplateGridDialog::ShowModal()
{
    // The lambda names the base class explicitly, since an unqualified call would come back to
    // this override and recurse.
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

} // namespace txcore
