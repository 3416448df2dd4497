/*
 * Lets the user pick a calibration aspect file, choose which of its items to import, and applies
 * them to the host's ECU. openCalibrationAspect asks for the path, and openCalibrationAspectFile
 * loads the aspect, runs the item dialog over it and applies what is left. Model, dialog and
 * command work on one CalibrationAspect: the model holds a reference to it, removeUnchecked takes
 * items out of it, and applyTo then reads that same object. The order is therefore load, select,
 * commit, apply, and the aspect must outlive the dialog.
 */
#include "app/calibration_tools/CalAspectOpenDialog.h"

#include "app/calibration_tools/CalAspectDialog.h"
#include "app/calibration_tools/CalBrowser.h"
#include "app/help/ContextHelp.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String openTr(const char* text)
{
    return korr::translate(String(text));
}

// Uses the same kind numbers as the aspect's object ids. Another kind gives null, which data()
// turns into an empty variant, so the row simply has no icon.
const char* aspectIconOfKind(int kind)
{
    switch (kind) {
    case 7:
        return "option.png";
    case 9:
        return "table-graph.png";
    case 10:
        return "map-grid.png";
    default:
        return nullptr;
    }
}

constexpr const char* kOpenGeometryKey = "CalAspectOpenDialog/geometry";

// A values text of several lines as the one line a grid row shows: each
// line break and the indent after it become one space.
String oneLine(const String& text)
{
    std::wstring out;
    // The space is written only when a further character follows, so a run of breaks such as
    // "\r\n" or blank lines gives one space and a trailing break gives none. "1 2\r\n   3 4\n"
    // becomes "1 2 3 4".
    bool breakPending = false;
    for (const wchar_t c : text.toStdWString()) {
        if (c == L'\n' || c == L'\r') {
            breakPending = true;
            continue;
        }
        if (breakPending) {
            // Skips blanks only while a break is pending, so spaces inside a line are kept. A tab
            // ends the skipping and is copied.
            if (c == L' ')
                continue;
            out.push_back(L' ');
            breakPending = false;
        }
        out.push_back(c);
    }
    return String(out);
}

// The texts of the reports, in order.
class AspectReportTexts : public korr::parsers::Reporter
{
public:
    // Collects the problem with its location instead of stopping, so the caller can show the whole
    // list afterwards.
    void report(const korr::parsers::ParseError& error) override
    {
        texts.push_back(String(korr::parsers::locationText(error.location, error.message)));
    }
    std::vector<String> texts;
};

} // namespace

// ---- CalAspectOpenModel ----

CalAspectOpenModel::CalAspectOpenModel(vellora::CalibrationAspect& aspect,
                                       vellora::Vdf* definition)
    : aspect_(aspect)
{
    // Takes one snapshot of the aspect, with a row per non-null item. The rows keep pointers to
    // the aspect's items and to the definition's objects, so both must stay alive while the model
    // is in use.
    for (const auto& [kind, entry] : aspect.objects()) {
        for (const auto& [name, item] : entry.names) {
            if (!item)
                continue;
            Row row;
            row.item = item;
            row.kind = kind;
            // Keeps the kind the aspect files the item under. row.kind may be replaced below by
            // the kind of the object found, but removeItem needs the original one.
            row.aspectKind = kind;
            row.value = item->valuesText();
            // The item's own name wins. Otherwise its alternative names are tried in order and the
            // first hit ends the loop. Without a definition nothing is found and each row counts
            // as missing.
            vellora::VdfItem* found =
                definition ? definition->find(vellora::VdfObjectId(kind), item->name) : nullptr;
            for (std::size_t i = 0; !found && definition && i < item->alternatives.size(); ++i)
                found = definition->find(vellora::VdfObjectId(kind), item->alternatives[i]);
            if (found) {
                // Shows the definition's name, which differs from the aspect's when an alternative
                // name matched. A row without a match keeps the aspect's name and is not checked
                // here.
                row.name = found->name();
                row.destination = found;
                row.kind = int(found->objectId());
                row.checked = true;
            } else {
                row.name = item->name;
            }
            rows_.push_back(std::move(row));
        }
    }
}

int CalAspectOpenModel::rowCount(const korr::ModelIndex& parent) const
{
    // The list is flat: only the root has children, so a row asked for its own rows answers 0.
    return parent.isRoot() ? int(rows_.size()) : 0;
}

int CalAspectOpenModel::columnCount(const korr::ModelIndex&) const
{
    return 3;
}

String CalAspectOpenModel::columnTitle(int column, const korr::ModelIndex&) const
{
    static const char* const titles[3] = {"Name", "Value", "Type"};
    return column >= 0 && column < 3 ? openTr(titles[column]) : String();
}

String CalAspectOpenModel::text(const korr::ModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(rows_.size()))
        return String();
    const Row& row = rows_[std::size_t(index.row())];
    // For a missing item the second text is the missing notice in whichever column is asked. For a
    // found one only the value column has it, with its line breaks kept, while the display text is
    // squeezed into one line.
    if (role == korr::SecondTextRole) {
        if (!row.destination)
            return openTr(kMissingText);
        return index.column() == 1 ? row.value : String();
    }
    if (role != korr::DisplayRole)
        return String();
    switch (index.column()) {
    case 0:
        return row.name;
    case 1:
        return oneLine(row.value);
    case 2:
        return vellora::objectKindName(row.kind);
    default:
        return String();
    }
}

korr::Variant CalAspectOpenModel::data(const korr::ModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(rows_.size()) || index.column() != 0)
        return korr::Model::data(index, role);
    const Row& row = rows_[std::size_t(index.row())];
    if (role == korr::CheckStateRole)
        return korr::Variant(row.checked);
    if (role == korr::ImageRole) {
        if (const char* icon = aspectIconOfKind(row.kind))
            return korr::Variant(gw::loadIcon(icon));
        return korr::Variant();
    }
    return korr::Model::data(index, role);
}

bool CalAspectOpenModel::setData(const korr::ModelIndex& index, const korr::Variant& value,
                                 int role)
{
    // Only the check state of the name column can be edited; anything else is refused with false
    // and leaves the row untouched.
    if (role != korr::CheckStateRole || index.column() != 0 || index.row() < 0 ||
        index.row() >= int(rows_.size()))
        return false;
    Row& row = rows_[std::size_t(index.row())];
    // A missing item cannot be imported.
    if (!row.destination)
        return false;
    row.checked = value.toBool();
    // Tells the attached views that this cell changed, so that they can show the new check state.
    emitChanged(korr::ModelSelection(index));
    return true;
}

korr::ModelFlags CalAspectOpenModel::flags(const korr::ModelIndex& index) const
{
    korr::ModelFlags flags = korr::ModelFlags::fromBits(unsigned(korr::ModelFlag::Enabled) |
                                                       unsigned(korr::ModelFlag::Bit2));
    if (index.column() == 0 && index.row() >= 0 && index.row() < int(rows_.size())) {
        flags = flags | korr::ModelFlag::Checkable;
        // Shows the box as read-only for a missing item, matching setData, which refuses to check
        // it.
        if (!rows_[std::size_t(index.row())].destination)
            flags = flags | korr::ModelFlag::CheckReadOnly;
    }
    return flags;
}

korr::RgbaColour CalAspectOpenModel::missingColour() const
{
    // Derived from the colour the dialog passes to setDefaultColour, so the tint follows the
    // system's list background.
    return korr::RgbaColour::mix(defaultColour_, korr::RgbaColour{255, 0, 0, 255}, 0.3);
}

bool CalAspectOpenModel::colour(const korr::ModelIndex& index, int role,
                                korr::RgbaColour& colour) const
{
    // False means the row has no colour of its own, and the output argument is left unwritten. The
    // whole row of a missing item is tinted, since the column is not tested.
    if (role != korr::BackgroundColourRole || index.row() < 0 || index.row() >= int(rows_.size()) ||
        rows_[std::size_t(index.row())].destination)
        return false;
    colour = missingColour();
    return true;
}

// Walks the model's own rows rather than the aspect's containers, so removing items does not
// disturb the loop. Missing items go too, as they can never become checked. The rows themselves
// stay and still hold pointers to the removed items, so the model should not be used to reach
// those items afterwards.
void CalAspectOpenModel::removeUnchecked()
{
    for (const Row& row : rows_)
        if (!row.checked)
            aspect_.removeItem(row.aspectKind, row.item);
}

// ---- CalAspectOpenDialog ----

CalAspectOpenDialog::CalAspectOpenDialog(wxWindow* parent, vellora::CalibrationAspect& aspect,
                                         const String& path, vellora::Vdf* definition)
    : gw::Dialog(parent, openTr("Open Calibration Aspect : Item Selection"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      aspect_(aspect), path_(path),
      model_(std::make_unique<CalAspectOpenModel>(aspect, definition))
{
    const int border = gw::defaultBorder();
    const int percent = gw::dpiPercent(this);
    // Sizes scale with the display. At 150 percent the width is 600, the text wraps at 525, the
    // columns get 300, 150 and 150, the icons are 24 and the height is 750.
    const int width = 400 * percent / 100;
    model_->setDefaultColour(
        korr::RgbaColour::fromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));

    auto* info = new wxBoxSizer(wxHORIZONTAL);
    info->Add(new wxStaticBitmap(this, wxID_ANY, gw::loadIcon("info.png").bundle()), 0,
              wxALIGN_TOP | wxRIGHT, border);
    auto* infoText = new wxStaticText(
        this, wxID_ANY,
        wxString(openTr("Select items to import into the current calibration from the aspect file.")));
    infoText->Wrap(width * 35 / 40);
    info->Add(infoText, 1, wxALIGN_CENTER_VERTICAL);
    auto* help = new gw::Button(this, openTr("&Help"), 0, wxID_HELP);
    info->Add(help, 0, wxALIGN_TOP | wxLEFT, border);
    // The help's page of calibration aspects.
    help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { (void)korr::showContextHelp(korr::kCalibrationAspectsHelpTopic); });

    using E = gw::GenericModelEditor;
    wxBoxSizer* list = editor_.createControls(
        this, E::kHeaderView | E::kSorted | E::kTypeAheadFind | E::kStretchLastColumn);
    editor_.setModel(model_.get());
    // Sorting by name happens in the proxy, so the order of rows_ is unchanged and a grid row need
    // not equal a model row.
    if (korr::ModelProxySort* proxy = editor_.sortProxy())
        proxy->setSort(0, korr::ModelSortMode::Ascending);
    gw::AbstractModelGrid* grid = editor_.grid();
    grid->setCellRenderer(new gw::BitmapGridCellRenderer(percent * 16 / 100));
    grid->setColWidth(0, width / 2);
    grid->setColWidth(1, width / 4);
    grid->setColWidth(2, width / 4);

    tabBox_ = new gw::CheckBox(this, openTr("Load tab file from aspect"));
    // Without a layout in the aspect the box is both cleared and disabled, so there is nothing to
    // tick.
    const bool layout = !aspect.layout().empty();
    tabBox_->SetValue(layout);
    tabBox_->Enable(layout);
    apply_ = new gw::Button(this, openTr("&Apply"));
    auto* cancel = new gw::Button(this, openTr("&Cancel"), 0, wxID_CANCEL);
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onApply(); });

    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(apply_, 0, wxRIGHT, border);
    answers->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(info, 0, wxEXPAND | wxALL, border);
    column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(tabBox_, 0, wxALL, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(wxSize(width, 500 * percent / 100));
    CentreOnParent();

    // Loaded after the default size and centring, so a stored geometry replaces them.
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String(kOpenGeometryKey), this));
    try {
        settings.loadFromApp();
    } catch (const korr::Exception&) {
        // Without the application's settings the dialog keeps its place.
    }
}

CalAspectOpenDialog::~CalAspectOpenDialog()
{
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String(kOpenGeometryKey), this));
    // An exception must not leave a destructor, so a failed save only loses the geometry.
    try {
        settings.saveToApp();
    } catch (const korr::Exception&) {
    }
    // model_ is destroyed as a member before the base class destroys the child windows, so the
    // grid must let go of the model here.
    if (editor_.grid())
        editor_.grid()->detachModel();
}

void CalAspectOpenDialog::onApply()
{
    // The selection is committed before the modal loop ends, because the caller goes on to apply
    // the aspect as soon as it sees wxID_OK.
    model_->commitSelection();
    EndModal(wxID_OK);
}

bool CalAspectOpenDialog::loadTabFile() const
{
    return tabBox_->IsEnabled() && tabBox_->GetValue();
}

// ---- The command ----

bool openCalibrationAspectFile(wxWindow* parent, ICalAspectHost& host, const String& path)
{
    if (path.empty())
        return false;
    try {
        vellora::CalibrationAspect aspect;
        {
            AspectReportTexts warnings;
            aspect.load(path, &warnings);
            // Load warnings are reported before the item dialog opens, so they reach the host even
            // if the user then cancels.
            if (!warnings.texts.empty())
                host.reportLoadWarnings(warnings.texts);
        }
        vellora::Ecu* ecu = host.ecu();
        vellora::ICalibration* image = ecu ? ecu->calibration() : nullptr;
        vellora::Calibration* calibration = image ? vellora::asCalibration(*image) : nullptr;
        // With no ECU, no calibration image, or an image that is not a Calibration, the command
        // ends quietly with false and no dialog.
        if (!calibration)
            return false;
        bool loadTab = false;
        {
            // The block destroys the dialog, and with it the model pointing into the aspect,
            // before the values are applied. The tab choice is therefore copied out while the
            // dialog still exists.
            CalAspectOpenDialog dialog(parent, aspect, path, ecu->vdf());
            if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
                return false;
            loadTab = dialog.loadTabFile();
        }
        AspectReportTexts warnings;
        // The holder stays in use while the values go in: one batch of
        // changes at the end.
        ecu->retain();
        // Pairs the retain above with a release on each way out, exceptions included. On a normal
        // return it runs after the warning box has closed; on an exception it runs before the
        // error box is shown.
        struct Release
        {
            vellora::Ecu& ecu;
            ~Release() { ecu.release(); }
        } release{*ecu};
        aspect.applyTo(*ecu, &warnings);
        // The tabs open after the values are in. The result is ignored, so a layout that does not
        // read still leaves the import counted as done.
        if (loadTab && !aspect.layout().empty())
            (void)host.loadTabsFromString(aspect.layout());
        // Warnings do not make the import fail: they are joined one per line, shown once, and the
        // function still returns true.
        if (!warnings.texts.empty()) {
            String joined;
            for (const String& text : warnings.texts)
                joined += (joined.empty() ? String() : String("\n")) + text;
            gw::AppWarningMessageBox(
                openTr("There were some warnings raised when applying the aspect file.") +
                    String("\n\n") + joined,
                wxOK, parent);
        }
        return true;
    } catch (const korr::Exception& e) {
        gw::showError(String(e.message()), wxOK | wxICON_ERROR, parent);
    }
    return false;
}

void openCalibrationAspect(wxWindow* parent, ICalAspectHost& host)
{
    korr::UserSettings& settings = host.userSettings();
    String path;
    {
        CalBrowser browser(parent, openTr("Choose a calibration aspect file to open"),
                           CalBrowser::Aspect | CalBrowser::AspectX, false,
                           settings.getLastFolder(String("aspect")), &settings);
        if (browser.ShowModal() != wxID_OK)
            return;
        // The folder is remembered only after OK and only if there is one, so cancelling keeps the
        // last one used.
        if (!browser.folder().empty())
            settings.setLastFolder(String("aspect"), browser.folder());
        // Copied out because the browser is destroyed at the end of this block, before the item
        // dialog opens.
        path = browser.path();
    }
    (void)openCalibrationAspectFile(parent, host, path);
}

} // namespace txcore
