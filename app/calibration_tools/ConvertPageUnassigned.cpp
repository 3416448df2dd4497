/*
 * Lets the user settle by hand what a manual conversion left unmatched, by pairing an old object
 * with a new one or by typing a value. Both lists come from the converter: its onlyInFirst holds
 * the new calibration's objects and onlyInSecond the old one's. The grids show them through
 * sorting proxies, so a grid row has to be mapped back before it names an object. assign() drives
 * a change: it runs copyInto() or writeUserValue(), moves the objects to the converter's compared
 * lists and rebuilds both models. setup() must come first, since without a converter the lists
 * stay empty and assign() returns at once.
 */
#include "app/calibration_tools/ConvertPageUnassigned.h"

#include "app/calibration_tools/ConvertWizard.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/SiteConverters.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

constexpr long kItemGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

void nameUnassignedControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

// The definitions' user scalars are off for an assignment: the destination's
// first, back on in the reverse order, also when the assignment throws.
class UserScalarsOff
{
public:
    // Either calibration may be null, and one without a definition is passed over; assign() builds
    // this guard before it has checked source_.
    UserScalarsOff(vellora::Calibration* destination, vellora::Calibration* source)
        : first_(destination ? destination->vdf() : nullptr),
          second_(source ? source->vdf() : nullptr)
    {
        if (first_)
            first_->setUserScalarsActive(false);
        if (second_)
            second_->setUserScalarsActive(false);
    }
    // Switches the scalars on outright and does not restore a remembered state, so guards must not
    // be nested on one definition: the inner one would end the outer one's effect.
    ~UserScalarsOff()
    {
        if (second_)
            second_->setUserScalarsActive(true);
        if (first_)
            first_->setUserScalarsActive(true);
    }
    // A copy would switch the scalars back on when it dies, while the first guard is still meant
    // to hold them off.
    UserScalarsOff(const UserScalarsOff&) = delete;
    UserScalarsOff& operator=(const UserScalarsOff&) = delete;

private:
    vellora::Vdf* first_;
    vellora::Vdf* second_;
};

void warn(const char* text, wxWindow* parent)
{
    gw::AppWarningMessageBox(translate(text), wxOK, parent);
}

} // namespace

String ConvertItem::text() const
{
    if (!object)
        return String();
    String text =
        object->text(vellora::MetaObject::TextKind::TypeName) + String(": ") + object->name();
    const String unit = object->units();
    if (!unit.empty())
        text += String(" [") + unit + String("]");
    return text;
}

ConvertItemModel::ConvertItemModel(const char* title)
{
    traits().addField(translate(title)).displayTextFunction = [](const ConvertItem& item) {
        return item.text();
    };
}

// Refills the rows in place and signals one reset at the end, so attached views see the finished
// list. Null entries are dropped, which lets selectedObject() use null for no selection.
void ConvertItemModel::setObjects(const std::vector<vellora::MetaObject*>& objects)
{
    auto& rows = items();
    rows.clear();
    for (vellora::MetaObject* object : objects)
        if (object && !object->isIgnoredInCompareAndConvert())
            rows.push_back(ConvertItem{object});
    emitReset();
}

ConvertPageUnassigned::ConvertPageUnassigned(ConvertWizard* wizard)
    : TWizardPage(wizard), unused_(std::make_unique<ConvertItemModel>("Unused (old)")),
      unassigned_(std::make_unique<ConvertItemModel>("Unassigned (new)")),
      unusedSort_(std::make_unique<korr::ModelProxySort>()),
      unassignedSort_(std::make_unique<korr::ModelProxySort>())
{
    // Model, sort proxy and grid form a chain, with column 0, the object's text, as the sort key.
    // The proxies reorder rows for display and leave the models in the converter's order.
    unusedSort_->setSourceModel(unused_.get());
    unusedSort_->setSort(0, korr::ModelSortMode::Ascending);
    unassignedSort_->setSourceModel(unassigned_.get());
    unassignedSort_->setSort(0, korr::ModelSortMode::Ascending);

    auto* label = new gw::Label(this, translate("Copy unassigned items."));
    to_ = new gw::ModelGridAuto(this, kItemGridStyle);
    from_ = new gw::ModelGridAuto(this, kItemGridStyle);
    to_->setModel(unassignedSort_.get());
    from_->setModel(unusedSort_.get());
    nameUnassignedControl("ConvertPageUnassigned/toHeader", to_->headerView());
    nameUnassignedControl("ConvertPageUnassigned/fromHeader", from_->headerView());
    // wxRB_GROUP opens a group that the next radio button joins, so choosing one clears the other.
    copy_ = new gw::RadioButton(this, translate("C&opy value"), wxRB_GROUP);
    userValue_ = new gw::RadioButton(this, translate("A&ssign user value"));
    value_ = new gw::TextEdit(this, String("0"));
    value_->setValidator(korr::RCPtr<gw::Validator>(new gw::DoubleValidator()));
    assign_ = new gw::Button(this, translate("&Assign"));
    copy_->SetValue(true);
    nameUnassignedControl("ConvertPageUnassigned/copyRadio", copy_);
    nameUnassignedControl("ConvertPageUnassigned/assignRadio", userValue_);
    nameUnassignedControl("ConvertPageUnassigned/assignValue", value_);
    nameUnassignedControl("ConvertPageUnassigned/assignButton", assign_);
    nameUnassignedControl("ConvertPageUnassigned/fromGrid", from_);
    nameUnassignedControl("ConvertPageUnassigned/toGrid", to_);

    auto* grids = new wxBoxSizer(wxHORIZONTAL);
    grids->Add(to_, 1, wxEXPAND | wxRIGHT, 5);
    grids->Add(from_, 1, wxEXPAND);
    auto* assignRow = new wxBoxSizer(wxHORIZONTAL);
    assignRow->Add(userValue_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    assignRow->Add(value_, 0, wxALIGN_CENTER_VERTICAL);
    assignRow->AddStretchSpacer(1);
    assignRow->Add(assign_, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxEXPAND | wxALL, 5);
    sizer->Add(grids, 1, wxEXPAND | wxALL, 5);
    sizer->Add(copy_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(assignRow, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    SetMinSize(sizer->CalcMin());

    for (gw::RadioButton* radio : {copy_, userValue_}) {
        radio->valueChanged.connect(this, [this](bool) { updateStates(); });
        radio->valueChangedByUser.connect(this, [this](bool) { updateStates(); });
    }
    value_->textChanged.connect(this, [this](const String&) { updateStates(); });
    to_->selectionChanged.connect(this, [this](const korr::ModelSelection&) { updateStates(); });
    from_->selectionChanged.connect(this, [this](const korr::ModelSelection&) { updateStates(); });
    assign_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { assign(); });
    // Polling on idle catches changes that raise none of the signals above; Skip() passes the
    // event on to other handlers.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        updateStates();
        event.Skip();
    });
    updateStates();
}

// The grids are child windows, which the base class destroys after this class's members are gone.
// Detaching the grids first and then the proxies keeps them from touching a model that has been
// freed.
ConvertPageUnassigned::~ConvertPageUnassigned()
{
    to_->setModel(nullptr);
    from_->setModel(nullptr);
    unusedSort_->setSourceModel(nullptr);
    unassignedSort_->setSourceModel(nullptr);
}

// Borrows the three pointers, so they must outlive the page's use of them. The converter must
// already have run with the destination as its first side, because its lists are read here at
// once.
void ConvertPageUnassigned::setup(vellora::Calibration* source, vellora::Calibration* destination,
                                  vellora::CalibrationConverter* converter)
{
    source_ = source;
    destination_ = destination;
    converter_ = converter;
    rebuildLists();
}

void ConvertPageUnassigned::rebuildLists()
{
    unassigned_->setObjects(converter_ ? converter_->onlyInFirst.items()
                                       : std::vector<vellora::MetaObject*>());
    unused_->setObjects(converter_ ? converter_->onlyInSecond.items()
                                   : std::vector<vellora::MetaObject*>());
}

// Copying needs a row in both lists; a user value needs a row in the new list and text the
// validator accepts. The old list and the value field are never enabled together.
void ConvertPageUnassigned::updateStates()
{
    const bool copying = copy_->GetValue();
    value_->Enable(!copying);
    from_->Enable(copying);
    const bool toChosen = to_->currentRow() >= 0;
    assign_->Enable(copying ? toChosen && from_->currentRow() >= 0
                            : toChosen && value_->isAcceptable());
}

// Maps the sorted row back to the model's own row, since the two differ once sorting moves
// anything: grid row 0 may be model row 3. Null means no current row or an index that maps to no
// listed object.
vellora::MetaObject* ConvertPageUnassigned::selectedObject(gw::ModelGridAuto* grid,
                                                           korr::ModelProxySort& sort,
                                                           const ConvertItemModel& model) const
{
    const int row = grid->currentRow();
    if (row < 0)
        return nullptr;
    const korr::ModelIndex source = sort.mapToSource(sort.index(row, 0));
    if (!source.isValid() || !model.isValidRow(source.row()))
        return nullptr;
    return model.at(source.row()).object;
}

// Needs converter_, destination_ and source_, which assign() checks before calling. False means
// nothing was converted and the lists are untouched. The old object's bookkeeping is done here
// because only copying uses one up; the new object's is left to assign(), which does it for both
// ways.
bool ConvertPageUnassigned::copyInto(vellora::MetaObject& to)
{
    if (from_->currentRow() < 0) {
        warn("No source object selected", this);
        return false;
    }
    vellora::MetaObject* from = selectedObject(from_, *unusedSort_, *unused_);
    if (!from) {
        warn("Invalid source object selected", this);
        return false;
    }
    vellora::VdfNameMatcher matcher;
    vellora::CompareContext context(*converter_, *destination_, *source_, matcher);
    // The user's choice names the pair directly, whatever the two objects are called; the
    // destination's object is the primary side.
    context.currentPrimary = &to;
    context.currentReference = from;
    vellora::ConversionRequest request;
    request.rawOnly = false;
    request.context = &context;
    vellora::convertPair(request);
    converter_->comparedSecond.add(from);
    converter_->onlyInSecond.remove(from);
    return true;
}

// Empty text is turned down silently, text that gives no value with a warning; both return false
// and leave the object as it was.
bool ConvertPageUnassigned::writeUserValue(vellora::MetaObject& to)
{
    const String text = value_->text();
    if (text.empty())
        return false;
    vellora::Var value = vellora::Var::fromString(text);
    if (value.isUndefined()) {
        warn("Unsuitable value provided", this);
        return false;
    }
    // The physical value is converted once and the same raw value goes to every site: typing 10
    // for an object with 3 sites converts 10 once and writes the result to sites 0, 1 and 2.
    if (to.isConvertibleToReal(destination_))
        value = to.rawFromReal(value, destination_);
    const int sites = to.siteCount(destination_);
    for (int i = 0; i < sites; ++i)
        to.setRaw(value, i, destination_);
    return true;
}

void ConvertPageUnassigned::assign()
{
    if (!converter_ || !destination_)
        return;
    vellora::MetaObject* to = selectedObject(to_, *unassignedSort_, *unassigned_);
    if (!to)
        return;
    // The rows are read before the rebuild, which resets both models.
    const int toRow = to_->currentRow();
    const int fromRow = from_->currentRow();
    bool done = false;
    {
        // The inner scope ends the guard before the lists are rebuilt, so the scalars are on again
        // by then.
        const UserScalarsOff off(destination_, source_);
        done = copy_->GetValue() ? (source_ && copyInto(*to)) : writeUserValue(*to);
    }
    if (!done)
        return;
    converter_->comparedFirst.add(to);
    converter_->onlyInFirst.remove(to);
    rebuildLists();
    // The same row number now shows the next object. With 5 rows, assigning row 2 leaves row 2 on
    // the former row 3; assigning row 4 leaves 4 rows, so 4 fails the test and row 3 is selected.
    if (toRow >= 0 && toRow < unassignedSort_->rowCount())
        to_->selectRow(toRow);
    else
        to_->selectRow(unassignedSort_->rowCount() - 1);
    // Only copying shortens this list. If the last row was used up, its number is out of range and
    // no row is chosen here.
    if (fromRow >= 0 && fromRow < unusedSort_->rowCount())
        from_->selectRow(fromRow);
    updateStates();
}

} // namespace txcore
