/*
 * Lets the user find a pin by search, grid row, typed code or invert toggle, with the code field
 * as the one value they share. Each input handler updates the code or reads it, brings the other
 * controls in line under the updating_ flag, and ends by recomputing the value display. The object
 * is written on accept and not before. The grid shows the pin model through a filter and a sort
 * proxy, while selections are kept in the model's own rows. The display also follows the live
 * object behind the current pin through the calibration's change signal.
 */
#include "app/value_editors/PinSelectorDialog.h"

#include "core/models/model/ModelSelection.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/pins/PinModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/IntValidator.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <cstdlib>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

namespace korr {

namespace {

constexpr std::uint8_t kDialogPinWrite = 2;
// Both the constructor's restore and the destructor's save use this key. With any other spelling,
// geometry stored under it would no longer be found.
const char* const kPinDialogGeometryKey = "PinSelectorDialog/geometery";

void pinDialogHelpId(const char* id, wxWindow* window)
{
    AssignHelpId(defineHelpId(id), window);
}

// Raises a flag for a scope and puts back the earlier value instead of false, which lets guards
// nest. When takeObjectValue() calls chooseRow(), the inner guard finds true and restores true, so
// the outer scope stays protected until its own end.
struct PinDialogGuard
{
    explicit PinDialogGuard(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~PinDialogGuard() { flag = was; }
    bool& flag;
    bool was;
};

} // namespace

PinSelectorDialog::PinSelectorDialog(wxWindow* parent, vellora::PinModel& model,
                                     vellora::MetaObject* object, const vellora::SiteIndex& sites,
                                     vellora::ICalibration* calibration, const String& title)
    : gui::wx::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), model_(&model),
      object_(object), sites_(sites), calibration_(calibration)
{
    // The chain runs model, filter, sort, grid. The filter removes rows first and the sort orders
    // what is left, so a position in the grid says nothing about the row in the model.
    filter_ = makeRC<ModelProxyHide>();
    filter_->setSourceModel(&model);
    // True hides a row. Without patterns all rows stay; during a search a row is hidden if its
    // name does not match or its pin cannot be read.
    filter_->setFilter([this](const Model&, int row) {
        if (patterns_.patterns().empty())
            return false;
        vellora::PinModel* pins = model_.get();
        const vellora::PinRow* pin = pins ? pins->row(row) : nullptr;
        return !pin || !patterns_.matches(pin->name);
    });
    filter_->setAutoUpdate(true);
    sort_ = makeRC<ModelProxySort>();
    sort_->setSourceModel(filter_.get());

    // The pictures at the dialog's own DPI.
    searchIcon_ =
        new wxStaticBitmap(this, wxID_ANY, gui::wx::loadIcon("search.png").bitmapFor(this));
    search_ = new gui::wx::TextEdit(this, String());
    clear_ = new gui::wx::BitmapButton(this, gui::wx::loadIcon("close.png"));
    auto* grid = new gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    // The header first: the columns are then measured with room for it.
    gui::wx::attachHeaderView(grid);
    grid->setModel(sort_.get());
    grid_ = grid;
    codeLabel_ = new wxStaticText(this, wxID_ANY,
                                  wxString(String(translate("%0 Code")).arg(model.columnTitle(0))));
    code_ = new gui::wx::IntEdit(this, 0);
    {
        auto* validator = new gui::wx::IntValidator(10);
        // The bounds come from the model's ids, so they reach below zero in the same case in which
        // the invert toggle is made.
        validator->setRange(model.lowestId(), model.highestId());
        code_->setValidator(RCPtr<gui::wx::Validator>(validator));
    }
    if (model.lowestId() < 0) {
        invert_ = new wxToggleButton(this, wxID_ANY, wxString(translate("Invert")));
        invert_->SetBitmap(gui::wx::loadIcon("not-gate.png").bitmapFor(this));
    }
    valueLabel_ = new wxStaticText(this, wxID_ANY, wxString(translate("Value: ")));
    value_ = new wxStaticText(this, wxID_ANY, wxString());
    ok_ = new wxButton(this, wxID_OK, wxString(translate("OK")));
    cancel_ = new wxButton(this, wxID_CANCEL, wxString(translate("Cancel")));

    pinDialogHelpId("PinSelectorDialog/searchIcon", searchIcon_);
    pinDialogHelpId("PinSelectorDialog/search", search_);
    pinDialogHelpId("PinSelectorDialog/clearSearch", clear_);
    pinDialogHelpId("PinSelectorDialog/grid", grid_);
    pinDialogHelpId("PinSelectorDialog/pinCodeLabel", codeLabel_);
    pinDialogHelpId("PinSelectorDialog/pinCode", code_);
    if (invert_) {
        pinDialogHelpId("PinSelectorDialog/invert", invert_);
        invert_->SetToolTip(wxString(translate("Invert Logic")));
    }
    pinDialogHelpId("PinSelectorDialog/valueLabel", valueLabel_);
    pinDialogHelpId("PinSelectorDialog/valueDisplay", value_);
    pinDialogHelpId("PinSelectorDialog/ok", ok_);
    pinDialogHelpId("PinSelectorDialog/cancel", cancel_);

    find_ = std::make_unique<gui::wx::GridKbdFindController>();
    find_->setGrid(grid_);

    const int gap = gui::wx::scaleByDpiValue(this, 4);
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->Add(searchIcon_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    searchRow->Add(search_, 1, wxALIGN_CENTER_VERTICAL);
    searchRow->Add(clear_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    auto* codeRow = new wxBoxSizer(wxHORIZONTAL);
    codeRow->Add(codeLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    codeRow->Add(code_, 1, wxALIGN_CENTER_VERTICAL);
    if (invert_)
        codeRow->Add(invert_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    valueRow->Add(valueLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    valueRow->Add(value_, 1, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(searchRow, 0, wxEXPAND | wxALL, 2 * gap);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, 2 * gap);
    sizer->Add(codeRow, 0, wxEXPAND | wxALL, 2 * gap);
    sizer->Add(valueRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 2 * gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 2 * gap);
    SetSizer(sizer);
    ok_->SetDefault();

    // The default size comes first, and geometry stored by an earlier dialog may then replace it.
    SetSize(gui::wx::scaleByDpi(this, 250, 450));
    if (ISettings* user = installedUserSettings())
        gui::wx::restoreGeometry(*this, *user, String(kPinDialogGeometryKey));

    // Connected once all the controls exist, since the handlers reach across them: a search, for
    // instance, touches the filter, the grid and the code field.
    search_->textEdited.connect(this, [this](const String& text) { onSearchChanged(text); });
    clear_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clearSearch(); });
    grid_->rootSelectionChanged.connect(this, [this](const ModelSelection&) { onGridSelection(); });
    grid_->rootActivated.connect(this, [this](ModelIndex) { accept(); });
    // Typing and value changes share one handler. If one edit raises both signals, the second run
    // sets the same state again and does no harm.
    code_->textEdited.connect(this, [this](const String&) { onCodeChanged(); });
    code_->valueChanged.connect(this, [this](std::int64_t) { onCodeChanged(); });
    if (invert_) {
        invert_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { onInvertToggled(); });
        styleInvert();
    }

    takeObjectValue();
    // The call below runs later from the event loop, when the dialog may already be gone, so it
    // holds a weak reference and tests it.
    wxWeakRef<PinSelectorDialog> self(this);
    CallAfter([self] {
        PinSelectorDialog* d = self.get();
        if (!d)
            return;
        // The grid had no size of its own when the row was chosen: show
        // it from the top again, as far as the row allows.
        d->grid_->scrollToPixel(wxPoint(0, 0));
        if (vellora::PinModel* pins = d->model_.get(); pins && d->selectedRow() >= 0)
            d->grid_->scrollToRootIndex(pins->index(d->selectedRow(), 0));
        d->search_->SetFocus();
    });
}

PinSelectorDialog::~PinSelectorDialog()
{
    liveChanges_.disconnect();
    if (ISettings* user = installedUserSettings())
        gui::wx::saveGeometry(*this, *user, String(kPinDialogGeometryKey));
    // The controller is a member and outlives the child windows, so it must let go of the grid
    // before DestroyChildren() deletes it.
    find_->setGrid(nullptr);
    // The grid shows the proxies held here: it goes first.
    DestroyChildren();
    grid_ = nullptr;
}

std::int32_t PinSelectorDialog::code() const
{
    // The field works in 64 bits, while pin codes have 32.
    return static_cast<std::int32_t>(code_->value());
}

bool PinSelectorDialog::inverted() const
{
    return invert_ && invert_->GetValue();
}

// Takes the code field and not the selected row, so a code that belongs to no pin is written too.
// The write precedes the base call, so whatever closing sets off already finds the new value in
// the object.
void PinSelectorDialog::accept()
{
    if (vellora::MetaObject* object = object_.get())
        object->writeRaw(vellora::Var::ofInt32(code()), sites_, kDialogPinWrite, calibration_);
    gui::wx::Dialog::accept();
}

// Discards the code left in the dialog and starts from the object again, or from 0 when there is
// no object or its value is undefined. The search text and its filter stay as they were.
void PinSelectorDialog::takeObjectValue()
{
    PinDialogGuard guard(updating_);
    vellora::MetaObject* object = object_.get();
    vellora::PinModel* model = model_.get();
    std::int32_t value = 0;
    if (object) {
        const vellora::Var raw = object->readRaw(sites_, calibration_);
        value = raw.isUndefined() ? 0 : raw.toInt32();
    }
    code_->setValue(value);
    if (invert_ && model) {
        invert_->SetValue(model->isInverted(value));
        styleInvert();
    }
    chooseRow(model ? model->indexOfId(value) : -1);
    refreshValue();
}

// Turns typed text into a "contains" search: "fan" becomes "*fan*". Typed stars are merged with
// the added ones, so "*fan" passes through "**fan*" and also ends as "*fan*". The loop is needed
// because one pass can leave a pair: "***" becomes "**" and then "*".
WildcardList pinSearchPatterns(const String& typed)
{
    String text = typed.trimmed();
    if (!text.empty()) {
        text = String("*") + text + "*";
        while (text.Find(wxString("**")) != wxNOT_FOUND)
            text.Replace(wxString("**"), wxString("*"));
    }
    return WildcardList(text);
}

void PinSelectorDialog::setSearchText(const String& text)
{
    search_->ChangeValue(text);
    // In wxWidgets, ChangeValue() sends no text event, so the handler is called by hand.
    onSearchChanged(text);
}

void PinSelectorDialog::onSearchChanged(const String& typed)
{
    if (updating_)
        return;
    PinDialogGuard guard(updating_);
    patterns_ = pinSearchPatterns(typed);
    refilter();
}

void PinSelectorDialog::refilter()
{
    filter_->refresh();
    // The grid keeps its selection and scroll position by row: choose the
    // code's row again among the rows now shown, else the top.
    vellora::PinModel* model = model_.get();
    // Starts from the code and not from the old selection. A pin hidden by one search is therefore
    // selected again as soon as a later search shows it.
    const int row = model ? model->indexOfId(code()) : -1;
    const std::vector<int> shown = shownRows();
    if (row >= 0 && std::find(shown.begin(), shown.end(), row) != shown.end()) {
        chooseRow(row);
        return;
    }
    PinDialogGuard guard(updating_);
    // The selection goes but the code stays, so searching alone does not change what OK writes.
    grid_->setRootSelection(ModelSelection());
    // shownRows() follows the sorted order, so its front is the top row of the grid and not the
    // lowest model row.
    if (model && !shown.empty())
        grid_->scrollToRootIndex(model->index(shown.front(), 0));
}

void PinSelectorDialog::clearSearch()
{
    // Keeps emptying the field from starting a search of its own; the single refilter() below does
    // the work.
    PinDialogGuard guard(updating_);
    search_->ChangeValue(String());
    patterns_.setPatterns(String());
    refilter();
}

// Expects a row of the pin model, not a grid position. A row out of range, such as the -1 of a
// failed lookup, clears the selection. The guard keeps onGridSelection() from writing the code
// back.
void PinSelectorDialog::chooseRow(int modelRow)
{
    vellora::PinModel* model = model_.get();
    PinDialogGuard guard(updating_);
    if (!model || modelRow < 0 || modelRow >= model->rowCount()) {
        grid_->setRootSelection(ModelSelection());
        return;
    }
    const ModelIndex index = model->index(modelRow, 0);
    grid_->setRootSelection(ModelSelection(index));
    grid_->scrollToRootIndex(index);
}

int PinSelectorDialog::selectedRow() const
{
    const ModelSelection& selection = grid_->rootSelection();
    if (selection.isEmpty())
        return -1;
    return selection.first().row();
}

// Maps each position through both proxies: if the model's row 4 sorts first, the list begins with
// 4.
std::vector<int> PinSelectorDialog::shownRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < sort_->rowCount(); ++row)
        rows.push_back(sort_->mapToRoot(sort_->index(row, 0)).row());
    return rows;
}

void PinSelectorDialog::onGridSelection()
{
    // Without this test, a row chosen to match a typed code would overwrite that code, for example
    // turning an inverted one into its plain id.
    if (updating_)
        return;
    vellora::PinModel* model = model_.get();
    const int row = selectedRow();
    if (!model || row < 0)
        return;
    PinDialogGuard guard(updating_);
    std::int32_t value = model->idAt(row);
    // A pressed toggle carries over to the newly picked row: id 6 gives -6 if the model knows -6
    // as inverted, else 6.
    if (inverted() && value > 0 && model->isInverted(-value))
        value = -value;
    code_->setValue(value);
    refreshValue();
}

void PinSelectorDialog::setCode(std::int32_t value)
{
    code_->setValue(value);
    onCodeChanged();
}

void PinSelectorDialog::onCodeChanged()
{
    if (updating_)
        return;
    vellora::PinModel* model = model_.get();
    if (!model)
        return;
    PinDialogGuard guard(updating_);
    const std::int32_t value = code();
    // A code of no pin selects no row.
    chooseRow(model->indexOfId(value));
    if (invert_) {
        // Here the toggle follows the sign of the code, while in onInvertToggled() the code
        // follows the toggle. The guard keeps the two from driving each other.
        invert_->SetValue(value < 0);
        styleInvert();
    }
    refreshValue();
}

void PinSelectorDialog::setInverted(bool pressed)
{
    if (!invert_)
        return;
    invert_->SetValue(pressed);
    // Setting a wxToggleButton from code sends no event, so the effect of a click is triggered
    // here.
    onInvertToggled();
}

void PinSelectorDialog::onInvertToggled()
{
    if (updating_ || !invert_)
        return;
    PinDialogGuard guard(updating_);
    styleInvert();
    vellora::PinModel* model = model_.get();
    const std::int32_t value = code();
    const std::int32_t magnitude = value < 0 ? -value : value;
    // Codes -4 and 4 both become -4 when pressed and 4 when released. If the model has no inverted
    // form of the pin, the code stays as it is.
    if (model && model->isInverted(-magnitude))
        code_->setValue(invert_->GetValue() ? -magnitude : magnitude);
    refreshValue();
}

// Must follow each change of the toggle's state, since SetValue() does not touch these colours.
void PinSelectorDialog::styleInvert()
{
    if (!invert_)
        return;
    const bool pressed = invert_->GetValue();
    invert_->SetBackgroundColour(gui::wx::systemColour(pressed ? 13 : 15));
    invert_->SetForegroundColour(gui::wx::systemColour(pressed ? 14 : 18));
    invert_->Refresh();
}

void PinSelectorDialog::watch(vellora::MetaObject* live)
{
    // refreshValue() comes through here each time, even from the handler connected below. Leaving
    // early for the same object avoids dropping and remaking the connection that is just being
    // served.
    if (live == live_.get() && (live == nullptr || liveChanges_.isConnected()))
        return;
    liveChanges_.disconnect();
    live_ = live;
    vellora::ICalibration* holder =
        calibration_ ? calibration_ : (live ? live->calibration() : nullptr);
    if (!live || !holder)
        return;
    liveChanges_ = holder->changed.connect(
        this, [this, holder](const std::vector<vellora::ChangeDetail>& changes) {
            // Read from live_ at the time of the change, so a removed object ends the handler
            // here.
            vellora::MetaObject* watched = live_.get();
            if (!watched)
                return;
            vellora::DataRangeList memory;
            memory.add(watched->wholeDataRef(holder));
            if (changes.empty() || memory.touches(changes))
                refreshValue();
        });
}

String PinSelectorDialog::valueText() const
{
    return String(value_->GetLabel());
}

void PinSelectorDialog::refreshValue()
{
    vellora::PinModel* model = model_.get();
    const std::int32_t value = code();
    int row = model ? model->indexOfId(value) : -1;
    // An inverted code may have no row of its own: if -8 is not found, the row of 8 supplies the
    // pin, and the inversion is applied to its value further down.
    if (model && row < 0 && value < 0)
        row = model->indexOfId(-value);
    const vellora::PinRow* pin = model && row >= 0 ? model->row(row) : nullptr;
    bitmask_ = pin ? pin->mask : 0;
    pinInverted_ = model && model->isInverted(value);
    pinText_ = pin ? pin->text : String();
    vellora::MetaObject* live = pin ? pin->object : nullptr;
    // Moves the subscription to the object of the pin now shown, or drops it when the pin has
    // none.
    watch(live);

    String text;
    if (live) {
        if (bitmask_ != 0) {
            const vellora::Var raw = live->readRaw({}, calibration_);
            const bool set = !raw.isUndefined() && (raw.payload() & bitmask_) != 0;
            // Inversion swaps the two texts. With mask 4 and raw value 5 the bit is set: a plain
            // code shows ON and an inverted one OFF. An undefined value counts as a clear bit.
            text = set != pinInverted_ ? translate("ON") : translate("OFF");
        } else {
            vellora::Var scaled = live->readScaled({}, calibration_);
            // Without a mask, inversion acts as a logical not: 0 shows as 1, while 3.5 or an
            // undefined value shows as 0.
            if (pinInverted_)
                scaled = vellora::Var::ofInt32(
                    !scaled.isUndefined() && scaled.toDouble() == 0.0 ? 1 : 0);
            text = scaled.toString();
        }
    } else {
        text = pinText_;
    }
    // Calibration changes can arrive often, so the label is touched just when its text differs.
    if (String(value_->GetLabel()) != text)
        value_->SetLabel(wxString(text));
}

} // namespace korr
