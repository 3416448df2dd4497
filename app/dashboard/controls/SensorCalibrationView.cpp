/*
 * Lets the user describe a sensor as points, a line or a script, draws the resulting curve and
 * writes it to the bound sensor table. The controls are the settings: the view implements the
 * getters and setters over them, and settingsList binds these to the keys of a calibration or a
 * preset. User edits run through onEdited, onMethodChanged or onTransferFunctionChanged, which
 * redraw the chart and match the preset list. While code fills the controls, loading_ is set so
 * that change events do not count as edits. Applying and comparing both build a temporary
 * SensorCalibration through configureCalibration.
 */
#include "app/dashboard/controls/SensorCalibrationView.h"

#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/analysis_views/windows/UnitSelector.h"
#include "app/calmodel/CalibrationUse.h"
#include "app/calmodel/ISession.h"
#include "app/dashboard/controls/SensorCalibration.h"
#include "app/dashboard/controls/SensorCalibrationPresetManager.h"
#include "app/dashboard/controls/SensorTableEditorPanel.h"
#include "app/docking/model/DockArchive.h"
#include "app/graphs/TableEditorDialog.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/units/UnitSystem.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/Table.h"
#include "ecu/pins/PinModel.h"
#include "ecu/pins/PinUsage.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/Chart2D.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TaskDialog.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

namespace txcore {

using korr::String;
using korr::translate;
using korr::Variant;
namespace gw = korr::gui::wx;

namespace {

// The method selector's rows, in name order.
constexpr SensorCalibrationType kTypeRows[] = {
    SensorCalibrationType::Function, SensorCalibrationType::Linear, SensorCalibrationType::Table};

// Maps a type to its row in kTypeRows, which differs from its enum value: Table is 1 in the enum
// but row 2. None and unknown numbers give -1, which setType takes as a reason to leave the
// selector alone.
int rowOfType(SensorCalibrationType type)
{
    for (int i = 0; i < 3; ++i)
        if (kTypeRows[i] == type)
            return i;
    return -1;
}

// The value as 4 significant digits, in its own precision.
double roundTo4Digits(double v)
{
    // The logarithm below has no finite result for zero, and a value that is not finite has no
    // digits to keep.
    if (v == 0.0 || !std::isfinite(v))
        return v;
    // The divisor is the power of ten above the magnitude, with the sign of v, so the quotient is
    // at least 0.1 and below 1. For 123.456 the divisor is 1000, the quotient 0.123456, scaled and
    // rounded 1235, and the result 123.5. For -123.456 the divisor is -1000 and the result -123.5.
    const double d = std::copysign(std::pow(10.0, std::floor(std::log10(std::fabs(v))) + 1), v);
    return std::round(v / d * 1e4) / 1e4 * d;
}

vellora::Var rounded(const vellora::Var& value)
{
    // The rounding is done in double, then the result goes back to float if the value was one, so
    // the points keep the kind of number the table delivered.
    const double r = roundTo4Digits(value.toDouble());
    return value.isFloat() ? vellora::Var::ofFloat(float(r)) : vellora::Var::ofDouble(r);
}

// The help id, and the window named after its last part (as the layout's
// observers and tools find it).
void help(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
    const std::string full(id);
    // Everything after the first slash is the name: "SensorCalibrationView/offset" gives "offset".
    // An id without a slash is used whole, because npos + 1 wraps to 0.
    window->SetName(wxString::FromUTF8(full.substr(full.find('/') + 1)));
}

} // namespace

SensorCalibrationView::SensorCalibrationView(wxWindow* parent)
    : AppViewPanel(parent, "SensorCalibrationView")
{
    // The blank preset has to exist before the list is first built, since row 0 of the selector
    // stands for it. It lives as long as the view and is compared by pointer wherever it must be
    // told from the others.
    blankPreset_ = std::make_shared<SensorCalibrationPreset>();
    presets_.push_back(blankPreset_);
    // Made before the controls, because createControls hands this object to the script editor as
    // its provider of math information.
    math_ = std::make_unique<SensorCalibrationMathData>();
    // The order counts: the layout step needs the controls and the sizer that createControls
    // makes, and createChartData adds its layer to the chart view. The first refreshChart further
    // down needs the axes from createChartData.
    createControls();
    layoutMethodControls();
    createChartData();
    setBestSize(gw::scaleByDpi(this, 500, 500));
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    const wxSize best = gw::scaleByDpi(this, 500, 500);
    // Read after the method controls were laid out, so the minimum is that of the Table layout the
    // view starts with.
    const wxSize minimum = GetSizer()->GetMinSize();
    style.set("best_width", pixels(best.x));
    style.set("best_height", pixels(best.y));
    style.set("min_width", pixels(minimum.x));
    style.set("min_height", pixels(minimum.y));

    // A change of either channel reruns the whole update, which also looks up the input channel
    // again instead of trusting the one found earlier.
    const auto liveChanged = [this](MetaObjectListener&) {
        updateLiveValues();
        return true;
    };
    inputListener_.setCallback(liveChanged);
    outputListener_.setCallback(liveChanged);
    shown().connect([this](bool on) { showTableDialogWithView(on); });
    rebuildPresetList();
    updateLiveValues();
    refreshChart();
}

SensorCalibrationView::~SensorCalibrationView()
{
    // The callbacks and connections hold a pointer to this view, so they are cut before anything
    // they use is taken down.
    inputListener_.setCallback({});
    outputListener_.setCallback({});
    calibrationConnection_.disconnect();
    calibrationGone_.disconnect();
    if (tableDialog_)
        tableDialog_->Destroy();
    if (SensorCalibrationPresetManager* manager = presetManager_.get())
        manager->Destroy();
    // The accessors in the list point back at this view, so the list goes while the view is still
    // whole.
    settings_.reset();
}

void SensorCalibrationView::createControls()
{
    const int border = gw::defaultBorder();
    presetLabel_ = new gw::Label(this, translate("Preset"));
    presetSelector_ = new wxChoice(this, wxID_ANY);
    presetSelector_->SetMinSize(wxSize(gw::scaleByDpi(this, 280, 10).x, -1));
    typeLabel_ = new gw::Label(this, translate("Calibration Method"));
    typeSelector_ = new wxChoice(this, wxID_ANY);
    // Appended in the order of kTypeRows, so that a row number can be used directly as an index
    // into that array, as type() does.
    for (SensorCalibrationType type : kTypeRows)
        typeSelector_->Append(wxString(sensorCalibrationTypeName(type)));
    // Setting a selection from code sends no choice event in wxWidgets, so no handler runs for
    // this or for the other SetSelection calls in the view. Code that wants the effects of a
    // choice has to call the handler itself.
    typeSelector_->SetSelection(rowOfType(SensorCalibrationType::Table));
    tableButton_ =
        new gw::Button(this, gw::loadIconOrNone("table-grid.png"), translate("Calibration Table"));
    inputUnitLabel_ = new gw::Label(this, translate("Input Unit"));
    inputUnitSelector_ = new lumo::UnitSelector(this, &unitsModel());
    inputUnitSelector_->SetMinSize(wxSize(gw::scaleByDpi(this, 200, 10).x, -1));
    resistance_ = new gw::CheckBox(this, translate("Resistance"));
    pullupLabel_ = new gw::Label(this, translate("Pullup"));
    pullup_ = new gw::DoubleEdit(this, 0, 0.0);
    ohmLabel_ = new gw::Label(this, String(L"\u2126"));
    outputUnitLabel_ = new gw::Label(this, translate("Output Unit"));
    outputUnitSelector_ = new lumo::UnitSelector(this, &unitsModel());
    outputUnitSelector_->SetMinSize(wxSize(gw::scaleByDpi(this, 200, 10).x, -1));
    tableEditor_ = new SensorTableEditorPanel(this);
    inputMinLabel_ = new gw::Label(this, translate("Input Minimum"));
    inputMin_ = new gw::DoubleEdit(this, 0, 0.0);
    inputMaxLabel_ = new gw::Label(this, translate("Input Maximum"));
    inputMax_ = new gw::DoubleEdit(this, 0, 10.0);
    multiplierLabel_ = new gw::Label(this, translate("Multiplier"));
    multiplier_ = new gw::DoubleEdit(this, 0, 1.0);
    offsetLabel_ = new gw::Label(this, translate("Offset"));
    offset_ = new gw::DoubleEdit(this, 0, 0.0);
    for (gw::DoubleEdit* edit : {inputMin_, inputMax_, multiplier_, offset_})
        edit->SetMinSize(wxSize(gw::scaleByDpi(this, 60, 10).x, -1));
    codeLabel_ = new gw::Label(this, translate("Transfer Function"));
    code_ = new lumo::MathScriptPanel(this);
    code_->SetMinSize(wxSize(-1, gw::scaleByDpi(this, 10, 64).y));
    // The provider is attached before the first script is set. The change handler is bound only at
    // the end of this method, so the default text does not pass through onTransferFunctionChanged
    // here.
    code_->model().setMathInfoProvider(math_.get());
    code_->setScript(String(kDefaultFunction));
    codeError_ = new gw::Label(this, String());
    chartView_ = new gw::Chart2DView(this);
    chartView_->SetMinSize(gw::scaleByDpi(this, 200, 80));
    reloadButton_ = new gw::Button(this, gw::loadIconOrNone("refresh.png"), translate("Reload"));
    auto* inLabel = new gw::Label(this, translate("In"));
    inputValue_ = new gw::Label(this, String("0"));
    auto* outLabel = new gw::Label(this, translate("Out"));
    outputValue_ = new gw::Label(this, String("0"));
    wxFont big = GetFont();
    big.SetPointSize(big.GetPointSize() + 10);
    inputValue_->SetFont(big);
    outputValue_->SetFont(big);
    applyButton_ = new gw::Button(this, translate("Apply"));

    const struct
    {
        const char* id;
        wxWindow* window;
    } ids[] = {{"SensorCalibrationView/presetLabel", presetLabel_},
               {"SensorCalibrationView/presetSelector", presetSelector_},
               {"SensorCalibrationView/typeLabel", typeLabel_},
               {"SensorCalibrationView/typeSelector", typeSelector_},
               {"SensorCalibrationView/showTableButton", tableButton_},
               {"SensorCalibrationView/inputUnitLabel", inputUnitLabel_},
               {"SensorCalibrationView/inputUnitSelector", inputUnitSelector_},
               {"SensorCalibrationView/convertResistance", resistance_},
               {"SensorCalibrationView/pullupLabel", pullupLabel_},
               {"SensorCalibrationView/pullupResistance", pullup_},
               {"SensorCalibrationView/pullupOhms", ohmLabel_},
               {"SensorCalibrationView/outputUnitLabel", outputUnitLabel_},
               {"SensorCalibrationView/outputUnitSelector", outputUnitSelector_},
               {"SensorCalibrationView/tableEditor", tableEditor_},
               {"SensorCalibrationView/inputMinLabel", inputMinLabel_},
               {"SensorCalibrationView/inputMin", inputMin_},
               {"SensorCalibrationView/inputMaxLabel", inputMaxLabel_},
               {"SensorCalibrationView/inputMax", inputMax_},
               {"SensorCalibrationView/multiplierLabel", multiplierLabel_},
               {"SensorCalibrationView/multiplier", multiplier_},
               {"SensorCalibrationView/offsetLabel", offsetLabel_},
               {"SensorCalibrationView/offset", offset_},
               {"SensorCalibrationView/codeLabel", codeLabel_},
               {"SensorCalibrationView/codeEditor", code_},
               {"SensorCalibrationView/codeErrorLabel", codeError_},
               {"SensorCalibrationView/chart", chartView_},
               {"SensorCalibrationView/reloadButton", reloadButton_},
               {"SensorCalibrationView/inputValueLabel", inLabel},
               {"SensorCalibrationView/inputValue", inputValue_},
               {"SensorCalibrationView/outputValueLabel", outLabel},
               {"SensorCalibrationView/outputValue", outputValue_},
               {"SensorCalibrationView/applyButton", applyButton_}};
    // Every window of the table gets both its help id and its name from one entry, so a new
    // control needs a line there to be found by name.
    for (const auto& entry : ids)
        help(entry.id, entry.window);
    reloadButton_->SetToolTip(wxString(translate("Update to reflect current calibration values.")));

    // The label keeps its natural width and the control takes the remaining space; the optional
    // extra, here the ohm sign, stays at the right edge.
    const auto row = [&](wxWindow* label, wxWindow* control, wxWindow* extra = nullptr) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
        sizer->Add(control, 1, wxALIGN_CENTER_VERTICAL);
        if (extra)
            sizer->Add(extra, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, border);
        return sizer;
    };
    auto* top = new wxFlexGridSizer(2, border, border);
    top->AddGrowableCol(1);
    top->Add(presetLabel_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(presetSelector_, 1, wxEXPAND);
    top->Add(typeLabel_, 0, wxALIGN_CENTER_VERTICAL);
    auto* methodRow = new wxBoxSizer(wxHORIZONTAL);
    methodRow->Add(typeSelector_, 1, wxALIGN_CENTER_VERTICAL);
    methodRow->Add(tableButton_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, border);
    top->Add(methodRow, 1, wxEXPAND);
    top->Add(inputUnitLabel_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(inputUnitSelector_, 1, wxEXPAND);
    top->Add(outputUnitLabel_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(outputUnitSelector_, 1, wxEXPAND);
    resistanceRow_ = new wxBoxSizer(wxHORIZONTAL);
    resistanceRow_->Add(resistance_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    resistanceRow_->Add(row(pullupLabel_, pullup_, ohmLabel_), 1, wxEXPAND);
    // This sizer starts out empty. layoutMethodControls fills it for the chosen method and empties
    // it again on each change.
    methodArea_ = new wxBoxSizer(wxVERTICAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(reloadButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(inLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(inputValue_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(outLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(outputValue_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(applyButton_, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, border);
    column->Add(resistanceRow_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(methodArea_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(chartView_, 2, wxEXPAND | wxALL, border);
    column->Add(new gw::LabelDivider(this, String()), 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(bottom, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    // The row is hidden until setShowResistance asks for it; its controls exist all the same, so
    // their values can be read at any time.
    column->Show(resistanceRow_, false, true);

    // addPreset rebuilds the selector while addingPreset_ is set; a choice event in that time must
    // not load a preset over the controls.
    presetSelector_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        if (!addingPreset_)
            selectPreset(selectedPreset());
    });
    typeSelector_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onMethodChanged(); });
    tableButton_->clicked.connect(this, [this] { openTableEditor(); });
    // The chosen unit goes into the field of the mode in force, so the plain unit and the
    // resistance unit are remembered separately and ticking the box back and forth loses neither.
    // While loading_ is set the selector is being filled by code, and storing that unit would
    // overwrite the remembered one.
    inputUnitSelector_->unitChanged.connect(this, [this](const korr::units::UnitRef& unit) {
        if (loading_)
            return;
        if (resistanceActive())
            inputUnitResistance_ = Variant(unit.scriptId());
        else
            inputUnit_ = Variant(unit.scriptId());
        onEdited();
    });
    outputUnitSelector_->unitChanged.connect(this, [this](const korr::units::UnitRef&) {
        if (!loading_)
            onEdited();
    });
    // The selector and the chart follow the box even during a load, because the box decides which
    // of the two units is shown and so what the axis title says. Only the part that counts as an
    // edit waits for loading_ to end.
    resistance_->toggled.connect(this, [this](bool) {
        updateInputUnitSelector();
        refreshChart();
        if (!loading_)
            onEdited();
    });
    pullup_->valueChanged.connect(this, [this](double) {
        if (!loading_)
            onEdited();
    });
    // No test of loading_ is needed in these handlers, since onEdited makes it first.
    tableEditor_->edited.connect(this, [this](int, int) { onEdited(); });
    for (gw::DoubleEdit* edit : {inputMin_, inputMax_, multiplier_, offset_})
        edit->valueChanged.connect(this, [this](double) { onEdited(); });
    // Skipping the event lets further handlers of the same change run too. The handler is reached
    // for text set by code as well as for typing, which setTransferFunctionText relies on.
    code_->editor().Bind(wxEVT_STC_CHANGE, [this](wxStyledTextEvent& event) {
        event.Skip();
        onTransferFunctionChanged();
    });
    reloadButton_->clicked.connect(this, [this] { reloadFromCalibration(); });
    applyButton_->clicked.connect(this, [this] { apply(); });
}

void SensorCalibrationView::layoutMethodControls()
{
    // Drawing is held until the new arrangement is complete. All method controls are hidden first
    // and only those placed in the area are shown again, so a control left over from another
    // method is neither visible nor part of a sizer.
    Freeze();
    wxWindow* methodControls[] = {tableEditor_, inputMinLabel_,   inputMin_,   inputMaxLabel_,
                                  inputMax_,    multiplierLabel_, multiplier_, offsetLabel_,
                                  offset_,      codeLabel_,       code_,       codeError_};
    for (wxWindow* window : methodControls)
        window->Hide();
    // The windows stay; only the sizers that placed them go.
    methodArea_->Clear(false);
    const int border = gw::defaultBorder();
    // Two label and edit pairs to a row, so that the chart keeps its room
    // in the view's default size.
    const auto grid = [&](std::initializer_list<std::pair<wxWindow*, wxWindow*>> rows) {
        // Columns 1 and 3 hold the edits and share the spare width, while the label columns keep
        // theirs. The four pairs of the Linear method make two rows: the input limits in the
        // first, multiplier and offset in the second.
        auto* sizer = new wxFlexGridSizer(4, border, border);
        sizer->AddGrowableCol(1);
        sizer->AddGrowableCol(3);
        for (const auto& [label, edit] : rows) {
            sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL);
            sizer->Add(edit, 1, wxEXPAND);
            label->Show();
            edit->Show();
        }
        return sizer;
    };
    switch (SensorCalibrationType(type())) {
    case SensorCalibrationType::Linear:
        methodArea_->Add(grid({{inputMinLabel_, inputMin_},
                               {inputMaxLabel_, inputMax_},
                               {multiplierLabel_, multiplier_},
                               {offsetLabel_, offset_}}),
                         0, wxEXPAND);
        break;
    case SensorCalibrationType::Function:
        methodArea_->Add(grid({{inputMinLabel_, inputMin_}, {inputMaxLabel_, inputMax_}}), 0,
                         wxEXPAND);
        methodArea_->Add(codeLabel_, 0, wxTOP, border);
        methodArea_->Add(code_, 1, wxEXPAND | wxTOP, border);
        methodArea_->Add(codeError_, 0, wxEXPAND | wxTOP, border);
        for (wxWindow* window : {static_cast<wxWindow*>(codeLabel_), static_cast<wxWindow*>(code_),
                                 static_cast<wxWindow*>(codeError_)})
            window->Show();
        break;
    // Table ends up here. type() answers Table when nothing is selected, so the area is never left
    // empty.
    default:
        methodArea_->Add(tableEditor_, 1, wxEXPAND);
        tableEditor_->Show();
        break;
    }
    Layout();
    Thaw();
}

// ---- the chart -------------------------------------------------------------------------------

void SensorCalibrationView::createChartData()
{
    // The bindings below read chart_ when the line is drawn and not when they are made.
    // refreshChart can therefore change chart_, the axes and the sampled range and then only
    // invalidate, without making new layers.
    chartData_ = std::make_shared<gw::ChartDataSet>();
    xAxis_ = std::make_shared<gw::ChartAxis>();
    xAxis_->horizontal = true;
    yAxis_ = std::make_shared<gw::ChartAxis>();
    yAxis_->horizontal = false;
    // Turned along the axis, the title leaves the tick labels their room.
    yAxis_->turnTitle = true;
    chartData_->bindings.push_back(
        {[this](double p) { return chart_.positionToInput(p); }, {}, xAxis_});
    // The line samples positions; the vertical binding is handed the input
    // the horizontal one made of each.
    chartData_->bindings.push_back(
        {[this](double x) { return chart_.valueAtPosition(chart_.inputToPosition(x)); },
         {},
         yAxis_});
    chartView_->addLayer(std::make_shared<gw::ChartLayer2DLine>(chartData_));
}

void SensorCalibrationView::refreshChart()
{
    if (!chartView_)
        return;
    const auto kind = SensorCalibrationType(type());
    chart_.setType(kind);
    // Without a sensor table there are no sites to show, and the chart is told 0.
    chart_.setSiteCount(sensorTable() ? siteCount() : 0);
    // The points are handed over for the Table method alone; the range, line and function below
    // are passed whatever the method, and chart_ chooses by the type set above.
    if (kind == SensorCalibrationType::Table)
        chart_.setTable(tableEditor_->table());
    chart_.setInputRange(inputMin_->value(), inputMax_->value());
    chart_.setLine(multiplier_->value(), offset_->value());
    // The chart calls whatever math_ holds at that moment. This is why onTransferFunctionChanged
    // puts the last good script back after a failed one.
    chart_.setFunction([this](double x) { return math_->evaluate(x); });

    const auto inputs = chart_.inputAxisRange();
    const auto outputs = chart_.outputRange();
    xAxis_->minimum = inputs.first;
    // An axis needs some width: when all inputs are equal, say 5 to 5, it runs from 5 to 6. The
    // output axis is treated the same way, which a constant table needs.
    xAxis_->maximum = inputs.last == inputs.first ? inputs.first + 1 : inputs.last;
    yAxis_->minimum = outputs.first;
    yAxis_->maximum = outputs.last == outputs.first ? outputs.first + 1 : outputs.last;
    xAxis_->title = inputAxisTitle();
    yAxis_->title = outputAxisTitle();
    const auto positions = chart_.positions();
    chartData_->xStart = positions.first;
    chartData_->xEnd = positions.last;
    // The curve is sampled in 400 steps over the position range, whatever its length: positions 0
    // to 8 give a step of 0.02.
    chartData_->step = (positions.last - positions.first) / 400.0;
    chartView_->chart().invalidate();
    // The canvas keeps its last drawing until it is invalidated.
    chartView_->canvas().invalidate();
}

String SensorCalibrationView::unitName(const korr::units::UnitRef& unit) const
{
    return unit.isEmpty() ? String() : unitsModel().displayText(unit);
}

String SensorCalibrationView::inputAxisTitle() const
{
    // Without a sensor table the unit left in the selector says nothing, so the title falls back
    // to the plain word, as it also does for an empty unit.
    const String name = sensorTable() ? unitName(inputUnitSelector_->unit()) : String();
    return name.empty() ? translate("Input") : String(translate("In [%0]")).arg(name);
}

String SensorCalibrationView::outputAxisTitle() const
{
    const String name = sensorTable() ? unitName(outputUnitSelector_->unit()) : String();
    return name.empty() ? translate("Output") : String(translate("Out [%0]")).arg(name);
}

// ---- edits -----------------------------------------------------------------------------------

void SensorCalibrationView::modified()
{
    layoutModified();
}

void SensorCalibrationView::onEdited()
{
    // Changes made by code stop here. The caller that set loading_ does the refresh, the preset
    // matching and the Apply state itself, once, after all values are in.
    if (chartFrozen_ || loading_)
        return;
    refreshChart();
    modified();
    syncPresetSelection();
    // Any edit marks Apply as pending without a comparison, even one that restores the old value.
    // Only loading a preset, reloading and reading a layout compare with the calibration through
    // calibrationDiffers.
    showApplyState(true);
    updateLiveValues();
}

void SensorCalibrationView::onMethodChanged()
{
    // The controls must fit the method even while loading; the remaining steps treat the change as
    // an edit by the user and are left out then.
    layoutMethodControls();
    if (loading_)
        return;
    modified();
    refreshChart();
    syncPresetSelection();
    // The script in the editor is compiled now, so that the curve shows this text and not whatever
    // function math_ held before. The call also marks Apply and updates the live values.
    if (SensorCalibrationType(type()) == SensorCalibrationType::Function)
        onTransferFunctionChanged();
}

void SensorCalibrationView::onTransferFunctionChanged()
{
    if (chartFrozen_)
        return;
    const String text = code_->script();
    // Compiling works on the shared math_ object, the one the chart evaluates, and not on a trial
    // copy. Both branches below must therefore leave it with a function that can be drawn.
    const SensorCalibrationMathData::Result result = math_->compile(text);
    if (result.ok) {
        // Remembered only after a successful compile, so the else branch has a script to return to
        // while the user is in the middle of typing.
        lastGoodFunction_ = text;
        codeError_->SetLabel(wxString());
        refreshChart();
        if (!loading_)
            modified();
    } else {
        // The chart keeps drawing the last function that compiled.
        codeError_->SetLabel(wxString(result.message));
        math_->compile(lastGoodFunction_);
    }
    if (loading_)
        return;
    // A script with an error is still the current text of the editor, so it takes part in preset
    // matching and marks Apply just as a good one does.
    syncPresetSelection();
    showApplyState(true);
    updateLiveValues();
}

void SensorCalibrationView::chooseMethod(SensorCalibrationType kind)
{
    // The selection alone raises no event, so the handler is called directly and the result is the
    // same as a choice by the user.
    typeSelector_->SetSelection(rowOfType(kind));
    onMethodChanged();
}

void SensorCalibrationView::setTransferFunctionText(const String& text)
{
    // As typed: the editor's change event compiles it.
    code_->editor().SetText(wxString(text));
}

void SensorCalibrationView::showApplyState(bool differs)
{
    // The state is kept apart from the colours, so that it can be asked for without looking at the
    // button.
    applyDiffers_ = differs;
    if (differs) {
        applyButton_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        applyButton_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    } else {
        applyButton_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        applyButton_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    }
    // The colours are all that shows the state, so the button is asked to repaint at once.
    applyButton_->Refresh();
}

// ---- the sensor table and the session --------------------------------------------------------

vellora::Table* SensorCalibrationView::sensorTable() const
{
    // The result is null when no object is bound. Methods of the view fetch the table through here
    // each time and test it, instead of keeping a raw pointer.
    vellora::MetaObject* object = sensorTable_.get();
    return object ? object->asTable() : nullptr;
}

vellora::ICalibration* SensorCalibrationView::liveCalibration() const
{
    // The cast only gives a const method access to session(); nothing is changed through it. The
    // result is null before a session is set and when the session has no calibration.
    IViewSession* s = const_cast<SensorCalibrationView*>(this)->session();
    return s ? s->calibration() : nullptr;
}

const korr::units::UnitsModel& SensorCalibrationView::unitsModel() const
{
    // Only a full Session brings its own units. Any other kind of session, or none, gets the units
    // of the shared UnitSystem, so this always has something to return.
    if (auto* s = dynamic_cast<Session*>(const_cast<SensorCalibrationView*>(this)->session()))
        return s->unitsModel().quantities;
    return korr::units::UnitSystem::instance().quantities;
}

int SensorCalibrationView::siteCount()
{
    vellora::Table* t = sensorTable();
    return t ? t->xAxis().siteCount(liveCalibration()) : 0;
}

void SensorCalibrationView::setViewObject(IViewSession* session, vellora::MetaObject* object)
{
    // The session goes first, because binding the table reads its units and stored settings from
    // the session's calibration. A null session keeps the current one.
    if (session)
        setSession(session);
    setSensorTable(object);
}

vellora::MetaObject* SensorCalibrationView::viewObject() const
{
    return sensorTable_.get();
}

void SensorCalibrationView::setSensorTable(vellora::MetaObject* object)
{
    // An object that is not a table counts as none, so the view is unbound and not bound to
    // something it cannot calibrate.
    sensorTable_ = object && object->asTable() ? object : nullptr;
    // The bound keys contain the table's name, so the list of the previous table is useless for
    // this one; settingsList builds a new one when it is next asked.
    settings_.reset();
    if (vellora::Table* t = sensorTable()) {
        // Setting the units from code must not be stored as the user's choice, nor mark the layout
        // as modified.
        loading_ = true;
        const korr::units::UnitRef axisUnit =
            unitsModel().resolveUnit(t->xAxis().unitsRecord(liveCalibration()));
        const korr::units::UnitRef unit =
            unitsModel().resolveUnit(t->unitsRecord(liveCalibration()));
        // The quantity filter is set before the unit, so that the selector already offers that
        // quantity when the unit is selected.
        inputUnitSelector_->setQuantityFilter(axisUnit.quantity);
        inputUnitSelector_->setUnit(axisUnit);
        outputUnitSelector_->setQuantityFilter(unit.quantity);
        outputUnitSelector_->setUnit(unit);
        loading_ = false;
    }
    if (tableDialog_ && tableDialog_->table() != sensorTable_.get()) {
        // A closed editor only hides: the one of another table goes.
        tableDialog_->Close();
        // Tested again because Close may itself have emptied the pointer. Clearing it afterwards
        // makes the next openTableEditor create an editor for the new table.
        if (tableDialog_)
            tableDialog_->Destroy();
        tableDialog_ = nullptr;
    }
    // These steps follow the units on purpose: settings stored in the calibration then replace the
    // units just taken from the table, and the chart is drawn from the final state.
    updatePullupFromA2dOption();
    loadSettingsFromCalibration();
    refreshChart();
    showApplyState(true);
    updateLiveValues();
    updateTitle();
}

void SensorCalibrationView::setOutputChannel(vellora::MetaObject* channel)
{
    // Kept twice: the member serves the live value display and the property, while the copy in
    // options_ reaches the SensorCalibration through configureCalibration. Both have to change
    // together.
    outputChannel_ = channel;
    options_.outputChannel = channel;
    updateLiveValues();
    modified();
}

void SensorCalibrationView::setOutputChannel2(vellora::MetaObject* channel)
{
    // The second channel has no live display, so updateLiveValues is not needed here.
    outputChannel2_ = channel;
    options_.outputChannel2 = channel;
    modified();
}

void SensorCalibrationView::setShowResistance(bool on)
{
    // Set before the selector update, because resistanceActive depends on it: with the option off,
    // a ticked box no longer counts and the selector goes back to the plain input unit.
    options_.showResistance = on;
    GetSizer()->Show(resistanceRow_, on, true);
    updateInputUnitSelector();
    Layout();
}

bool SensorCalibrationView::resistanceActive()
{
    // Both are needed: the box keeps its state while its row is hidden and must have no effect
    // then.
    return options_.showResistance && resistance_->GetValue();
}

void SensorCalibrationView::updateInputUnitSelector()
{
    vellora::Table* t = sensorTable();
    if (!t)
        return;
    korr::units::UnitRef unit;
    // In resistance mode a remembered unit wins, with ohm as the fallback. In the normal mode the
    // remembered input unit wins, and without one the selector shows the unit of the table's own
    // axis.
    if (resistanceActive()) {
        unit = inputUnitResistance_.toString().empty()
                   ? korr::units::UnitRef(String("ohm"), String("resistance"))
                   : korr::units::UnitRef::fromScriptId(inputUnitResistance_.toString());
    } else {
        unit = inputUnit_.toString().empty()
                   ? t->xAxis().unitsRecord(liveCalibration())
                   : korr::units::UnitRef::fromScriptId(inputUnit_.toString());
    }
    unit = unitsModel().resolveUnit(unit);
    // The old state is restored and not simply cleared, because setters call this in the middle of
    // a load. Setting loading_ to false here would make the rest of that load look like edits by
    // the user.
    const bool wasLoading = loading_;
    loading_ = true;
    inputUnitSelector_->setQuantityFilter(unit.quantity);
    inputUnitSelector_->setUnit(unit);
    loading_ = wasLoading;
}

void SensorCalibrationView::setInputA2dOption(vellora::MetaObject* option)
{
    inputA2dOption_ = option;
    updatePullupFromA2dOption();
    modified();
}

namespace {

// The pull-up in ohms of the analogue input pin the option selects: the
// input is the one named like the option's current item, or, for an option
// whose value is the input number itself, the one of that number (16 bits).
// None when no pin of the definition's extension carries that input or the
// pin has no resistor.
std::optional<std::int32_t> pinPullupOf(vellora::MetaObject& option, vellora::ICalibration& cal)
{
    std::optional<std::int32_t> number;
    const String item = option.getText(0, &cal);
    const vellora::A2DPinModel& inputs = vellora::a2dPinModel(cal);
    // The name is tried first. An option without text skips the loop altogether, so it cannot
    // match an input that has no name.
    for (int i = 0; i < inputs.rowCount() && !item.empty(); ++i) {
        if (inputs.textOf(inputs.idAt(i)) == item) {
            number = inputs.idAt(i);
            break;
        }
    }
    const vellora::ComType* type = option.asComType();
    // The number itself is consulted only when no name matched and the option's type is an
    // analogue input.
    if (!number && type && type->isAnalogInput()) {
        // Only the low 16 bits count, taken without sign: a raw -1 asks for input 65535, not for a
        // negative one.
        if (const auto raw = vellora::pinNumberOf(option.getReal(0, &cal)))
            number = std::int32_t(std::uint16_t(*raw));
    }
    vellora::PinUsage usage;
    // A pull-up of 0 is taken as no resistor, so callers never receive 0 ohms from here.
    if (!number || !usage.computeForA2D(cal, *number) || usage.pullupValue == 0)
        return std::nullopt;
    return usage.pullupValue;
}

} // namespace

void SensorCalibrationView::updatePullupFromA2dOption()
{
    // Definitions give pull-ups per pin only: an option's items carry no
    // attributes of their own.
    vellora::MetaObject* option = inputA2dOption_.get();
    vellora::ICalibration* cal = liveCalibration();
    // Without an option, a calibration or a pull-up the edit keeps its number, so a value entered
    // by hand is replaced only when the definition really supplies one.
    if (!option || !cal)
        return;
    if (const auto ohms = pinPullupOf(*option, *cal))
        pullup_->setValue(double(*ohms));
}

void SensorCalibrationView::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    vellora::MetaObject* option = inputA2dOption_.get();
    if (!option)
        return;
    // A calibration that does not know its changed ranges may have changed
    // the option too.
    vellora::DataRangeList memory;
    // The option's memory is compared with the changed ranges, so an edit elsewhere in the
    // calibration does not overwrite a pull-up the user typed.
    memory.addObject(*option);
    if (changes.empty() || memory.touches(changes))
        updatePullupFromA2dOption();
}

void SensorCalibrationView::updateLiveValues()
{
    // Everything is looked up anew on each call, since the session, the table or its axis channel
    // may have changed since the last one.
    vellora::ICalibration* cal = liveCalibration();
    vellora::MetaObject* input = nullptr;
    if (vellora::Table* t = sensorTable())
        input = t->xAxis().channel(cal);
    vellora::MetaObject* output = outputChannel_.get();
    // The listeners are pointed at the current objects even when these are null, so that none
    // keeps watching the channel of an earlier table. The labels go blank in the same case.
    inputListener_.setHolder(cal);
    outputListener_.setHolder(cal);
    inputListener_.setMetaObject(input);
    outputListener_.setMetaObject(output);
    inputValue_->SetLabel(input ? wxString(input->getText(0, cal)) : wxString());
    outputValue_->SetLabel(output ? wxString(output->getText(0, cal)) : wxString());
}

// ---- settings --------------------------------------------------------------------------------

korr::SettingsPropertyList& SensorCalibrationView::settingsList()
{
    // Built on first use and kept until setSensorTable drops it. Without a table the list stays
    // empty and is kept that way, which is why callers test for a table before they ask.
    if (!settings_) {
        settings_ = std::make_unique<korr::SettingsPropertyList>();
        if (vellora::Table* t = sensorTable())
            bindSensorCalibrationSettings(sensorCalibrationPrefix(t->name()), *settings_, *this);
    }
    return *settings_;
}

void SensorCalibrationView::loadSettingsFromCalibration()
{
    if (!sensorTable())
        return;
    korr::SettingsPropertyList& list = settingsList();
    if (vellora::ICalibration* cal = liveCalibration()) {
        loading_ = true;
        // A setter can throw, as setMethod does for an unknown name. The flag has to be cleared
        // before the exception leaves, or the view would ignore every later edit.
        try {
            loadSensorCalibrationSettings(list, *cal);
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
        // Done once after the load, when the resistance flag and both units have their final
        // values.
        updateInputUnitSelector();
        refreshChart();
    }
    // This has to follow the reset of loading_, because syncPresetSelection does nothing while the
    // flag is set.
    syncPresetSelection();
}

void SensorCalibrationView::saveSettingsToCalibration()
{
    if (!sensorTable())
        return;
    // The calibration serves as the store itself. Values that the current method does not use are
    // written as empty ones, so those of an earlier method do not linger with their old content.
    korr::SettingsPropertyList& list = settingsList();
    if (vellora::ICalibration* cal = liveCalibration())
        saveSensorCalibrationSettings(list, *cal);
}

std::shared_ptr<vellora::FunctionTable> SensorCalibrationView::table()
{
    return tableEditor_->table();
}

Variant SensorCalibrationView::outputUnit()
{
    // Read straight from the selector, unlike the two input units: these share one selector, which
    // can show only one of them, and so need fields of their own.
    return Variant(outputUnitSelector_->unit().scriptId());
}

void SensorCalibrationView::setInputUnit(const Variant& value)
{
    inputUnit_ = value;
    // The value is stored in either case, but the selector follows only when it is showing this
    // kind of unit. setInputUnitResistance does the same for the opposite mode.
    if (!resistanceActive())
        updateInputUnitSelector();
    modified();
}

void SensorCalibrationView::setInputUnitResistance(const Variant& value)
{
    inputUnitResistance_ = value;
    if (resistanceActive())
        updateInputUnitSelector();
    modified();
}

void SensorCalibrationView::setOutputUnit(const Variant& value)
{
    // Works inside and outside a load, as in updateInputUnitSelector: the earlier state of the
    // flag comes back.
    const bool wasLoading = loading_;
    loading_ = true;
    outputUnitSelector_->setUnit(
        unitsModel().resolveUnit(korr::units::UnitRef::fromScriptId(value.toString())));
    loading_ = wasLoading;
    modified();
}

Variant SensorCalibrationView::tableValue()
{
    // A value of another method is reported as empty. In a preset it then has no key at all, and
    // points left in the hidden editor cannot make two otherwise equal line descriptions differ.
    if (SensorCalibrationType(type()) != SensorCalibrationType::Table)
        return Variant();
    return Variant(sensorTableText(*tableEditor_->table()));
}

void SensorCalibrationView::setTableValue(const Variant& value)
{
    // Text that gives fewer than two points is ignored and the editor keeps what it has.
    // SensorCalibrationSettings, which has nothing to display, takes such a text as an emptier
    // table.
    if (const auto parsed = sensorTableFromText(value.toString())) {
        tableEditor_->setTable(*parsed);
        modified();
    }
}

int SensorCalibrationView::type()
{
    // The selector may be asked for before it is created, hence the null test. No selection counts
    // as Table, so this never returns None.
    const int row = typeSelector_ ? typeSelector_->GetSelection() : -1;
    return row >= 0 && row < 3 ? int(kTypeRows[row]) : int(SensorCalibrationType::Table);
}

void SensorCalibrationView::setType(int value)
{
    const int row = rowOfType(SensorCalibrationType(value));
    // The controls are laid out again only when the row really changes. A number without a row,
    // such as 0, leaves the method as it was.
    if (row >= 0 && row != typeSelector_->GetSelection()) {
        typeSelector_->SetSelection(row);
        layoutMethodControls();
    }
    modified();
}

Variant SensorCalibrationView::method()
{
    return Variant(sensorCalibrationTypeName(SensorCalibrationType(type())));
}

void SensorCalibrationView::setMethod(const Variant& value)
{
    const String name = value.toString();
    const auto kind = sensorCalibrationTypeFromName(name);
    // An unknown name is an error here, whereas SensorCalibrationSettings turns it into type 0.
    // The exception ends the load in progress, whose caller resets loading_ and passes it on.
    if (!kind) {
        String message = translate("Unknown calibration type: %0");
        message.Replace(L"%0", name);
        throw korr::Exception(message);
    }
    setType(int(*kind));
}

namespace {

Variant numberOf(gw::DoubleEdit* edit, bool shown)
{
    // The edit keeps its number while hidden, but the settings report it only when the method uses
    // it.
    return shown ? Variant(edit->value()) : Variant();
}

void setNumber(gw::DoubleEdit* edit, const Variant& value, double empty)
{
    // The callers pass the same defaults with which createControls starts the edits: 0 and 10 for
    // the range, 1 for the multiplier and 0 for the offset. Clearing a value thus brings the
    // initial one back.
    edit->setValue(value.isEmpty() || value.isNull() ? empty : value.toDouble());
}

} // namespace

Variant SensorCalibrationView::inputMin()
{
    // The range belongs to Linear and Function alike, whereas multiplier and offset are reported
    // for Linear only. With Table the inputs come from the points.
    return numberOf(inputMin_, SensorCalibrationType(type()) != SensorCalibrationType::Table);
}

Variant SensorCalibrationView::inputMax()
{
    return numberOf(inputMax_, SensorCalibrationType(type()) != SensorCalibrationType::Table);
}

void SensorCalibrationView::setInputMin(const Variant& value)
{
    setNumber(inputMin_, value, 0.0);
    modified();
}

void SensorCalibrationView::setInputMax(const Variant& value)
{
    setNumber(inputMax_, value, 10.0);
    modified();
}

Variant SensorCalibrationView::multiplier()
{
    return numberOf(multiplier_, SensorCalibrationType(type()) == SensorCalibrationType::Linear);
}

void SensorCalibrationView::setMultiplier(const Variant& value)
{
    setNumber(multiplier_, value, 1.0);
    modified();
}

Variant SensorCalibrationView::offset()
{
    return numberOf(offset_, SensorCalibrationType(type()) == SensorCalibrationType::Linear);
}

void SensorCalibrationView::setOffset(const Variant& value)
{
    setNumber(offset_, value, 0.0);
    modified();
}

Variant SensorCalibrationView::function()
{
    if (SensorCalibrationType(type()) != SensorCalibrationType::Function)
        return Variant();
    return Variant(code_->script());
}

void SensorCalibrationView::setFunction(const Variant& value)
{
    // An empty value brings back the default script, so the editor is not left blank by a
    // description without a function.
    const String text =
        value.isEmpty() || value.isNull() ? String(kDefaultFunction) : value.toString();
    code_->setScript(text);
    // Compiled here too, whatever the change handler did: that handler returns before compiling
    // while chartFrozen_ is set.
    const SensorCalibrationMathData::Result result = math_->compile(text);
    codeError_->SetLabel(result.ok ? wxString() : wxString(result.message));
    modified();
}

Variant SensorCalibrationView::convertResistance()
{
    return Variant(resistance_->GetValue());
}

void SensorCalibrationView::setConvertResistance(const Variant& value)
{
    resistance_->SetValue(value.toBool());
    // With the option off the box has no say in which unit is shown, so the selector needs no
    // update.
    if (options_.showResistance)
        updateInputUnitSelector();
}

double SensorCalibrationView::pullupResistance()
{
    return pullup_->value();
}

void SensorCalibrationView::setPullupResistance(double ohms)
{
    pullup_->setValue(ohms);
}

// ---- apply -----------------------------------------------------------------------------------

void SensorCalibrationView::configureCalibration(SensorCalibration& calibration,
                                                 ISensorCalibrationSettings& settings)
{
    // Works on a copy, so that the pull-up and the snapshot, which are read afresh for each run,
    // do not end up in the stored options.
    SensorCalibrationOptions options = options_;
    options.pullupResistance = pullup_->value();
    if (auto* s = dynamic_cast<Session*>(session()))
        options.snapshot = s->scratchCalibration();
    // The settings come in as a parameter so that the controls and a preset held in memory go
    // through the same steps. Pull-up, site count and options are those of the view in both cases.
    configureSensorCalibration(calibration, settings, options, siteCount(), *math_);
}

void SensorCalibrationView::apply()
{
    vellora::Table* t = sensorTable();
    vellora::ICalibration* cal = liveCalibration();
    if (!t || !cal)
        return;
    SensorCalibration calibration(t, unitsModel(), cal);
    configureCalibration(calibration, *this);
    if (options_.optimizeScaling) {
        const std::vector<vellora::MetaObject*> affected = calibration.affectedObjects();
        // With nothing else depending on the scaling there is nothing to ask, and the optimisation
        // goes ahead.
        if (!affected.empty()) {
            String content = translate("Optimizing the scaling of the sensor table will affect "
                                       "the meaning of values in some other calibration "
                                       "items.\n\n");
            content += translate("The following items will be rescaled:\n\n");
            for (vellora::MetaObject* object : affected)
                content += object->displayName(cal) + String("\n");
            constexpr int kRescaleAll = int(korr::DialogAnswer::Ok);
            constexpr int kDoNotOptimize = int(korr::DialogAnswer::No);
            // Starts as Cancel, so that only an explicit answer lets the run continue.
            int answer = int(korr::DialogAnswer::Cancel);
            // When set, this callback supplies the answer in place of the dialog, which lets the
            // path run without a window.
            if (rescaleAnswer) {
                answer = rescaleAnswer();
            } else {
                gw::TaskDialogInfo info;
                info.title = translate("Sensor Calibration");
                info.heading = translate("Rescale dependent items?");
                info.icon = gw::loadIconOrNone("question.48x48.png");
                info.text = content;
                gw::TaskDialogInfo::addButton(
                    info.commandLinks, kRescaleAll, translate("Rescale All"), 0, 0,
                    gw::loadIconOrNone("tick.png"),
                    translate("Rescale items to retain physical values as closely as possible."));
                gw::TaskDialogInfo::addButton(
                    info.commandLinks, kDoNotOptimize, translate("Do Not Optimize"), 0, 0,
                    gw::loadIconOrNone("cross.png"),
                    translate("Try to calibrate the sensor table without optimizing scaling."));
                gw::TaskDialogInfo::addButton(info.buttons, int(korr::DialogAnswer::Cancel),
                                              String());
                gw::TaskDialog dialog(this, info);
                answer = dialog.ShowModal();
            }
            // Rescale All passes on the dependent items. Do Not Optimize switches the optimisation
            // off for this run alone, since the calibration object is local and options_ stays as
            // it is. Anything else, such as a closed dialog, returns before a value is written.
            if (answer == kRescaleAll)
                calibration.setObjectsToRescale(affected);
            else if (answer == kDoNotOptimize)
                calibration.setOptimizeScaling(false);
            else
                return;
        }
    }
    SensorCalibration::Result result;
    {
        // Options, axis and values, one undo step.
        auto* s = dynamic_cast<korr::ISession*>(session());
        // The enclosing block limits the lifetime of this object, so the use has ended before the
        // settings are saved or an error box waits for the user.
        const korr::CalibrationUse use(s ? s->ecu() : nullptr, translate("Sensor Calibration"));
        result = calibration.apply();
    }
    if (result.ok) {
        // The description is stored only after the table was written, so a failed run does not
        // leave settings behind that the table does not follow. Apply stays marked in that case.
        saveSettingsToCalibration();
        showApplyState(false);
        return;
    }
    gw::showError(String(translate("Error applying sensor calibration\n\n")) + result.message, wxOK,
                  this);
}

bool SensorCalibrationView::calibrationDiffers()
{
    vellora::Table* t = sensorTable();
    vellora::ICalibration* cal = liveCalibration();
    if (!t || !cal)
        return false;
    // Prepared exactly as in apply(), but only asked and then dropped. Without a table or
    // calibration nothing can differ, and the answer is false.
    SensorCalibration calibration(t, unitsModel(), cal);
    configureCalibration(calibration, *this);
    return calibration.hasPendingChanges();
}

// ---- presets ---------------------------------------------------------------------------------

String SensorCalibrationView::currentPresetData()
{
    // The controls are saved into an empty store, the way a preset's data is made, so the text can
    // be compared directly with that of the presets.
    SensorCalibrationPresetData data;
    saveSensorCalibrationSettings(settingsList(), data);
    return data.toJson();
}

SensorCalibrationPresetPtr SensorCalibrationView::selectedPreset() const
{
    // Rows and presets_ run in parallel, so the row is the index. No selection gives null, not the
    // blank preset.
    const int row = presetSelector_->GetSelection();
    return row >= 0 && row < int(presets_.size()) ? presets_[std::size_t(row)] : nullptr;
}

void SensorCalibrationView::rebuildPresetList()
{
    // The selection is remembered as a pointer because sorting can move it and Clear forgets the
    // row. A renamed preset therefore stays selected at its new place; one that is gone gives way
    // to row 0, the blank one.
    const SensorCalibrationPresetPtr selected = selectedPreset();
    presets_ = rebuildSensorPresetList(blankPreset_, presets_);
    presetSelector_->Clear();
    for (const SensorCalibrationPresetPtr& preset : presets_)
        presetSelector_->Append(wxString(preset->name));
    const auto found = std::find(presets_.begin(), presets_.end(), selected);
    presetSelector_->SetSelection(found == presets_.end() ? 0 : int(found - presets_.begin()));
}

void SensorCalibrationView::syncPresetSelection()
{
    if (loading_ || !sensorTable())
        return;
    // When no preset has this data the match is the blank one, so editing a loaded preset moves
    // the selection to row 0. Only the selection moves; no event follows that would load the
    // preset into the controls.
    const SensorCalibrationPresetPtr match = matchSensorPreset(presets_, currentPresetData());
    const auto found = std::find(presets_.begin(), presets_.end(), match);
    if (found != presets_.end())
        presetSelector_->SetSelection(int(found - presets_.begin()));
}

void SensorCalibrationView::addPreset(const String& name)
{
    // An empty name is refused because a nameless preset would be taken for the blank one when
    // presets are matched.
    if (name.empty() || !sensorTable())
        return;
    auto preset = std::make_shared<SensorCalibrationPreset>();
    preset->name = name;
    preset->data = currentPresetData();
    addingPreset_ = true;
    // Appended last, so that on rebuilding it replaces a preset of the same name; adding under an
    // existing name is how a preset is updated.
    presets_.push_back(preset);
    rebuildPresetList();
    const auto found = std::find(presets_.begin(), presets_.end(), preset);
    if (found != presets_.end())
        presetSelector_->SetSelection(int(found - presets_.begin()));
    addingPreset_ = false;
    modified();
}

void SensorCalibrationView::removePresets(const std::vector<String>& names)
{
    std::erase_if(presets_, [&](const SensorCalibrationPresetPtr& preset) {
        // The blank preset stays even when an empty name is among those to remove.
        return preset != blankPreset_ &&
               std::find(names.begin(), names.end(), preset->name) != names.end();
    });
    rebuildPresetList();
    modified();
}

void SensorCalibrationView::renamePreset(const String& from, const String& to)
{
    if (to.empty() || to == from)
        return;
    // If the new name is already taken, the rebuild keeps the one further down the list. With A
    // before B, renaming A to B leaves the old B, because it stands later.
    for (const SensorCalibrationPresetPtr& preset : presets_)
        if (preset != blankPreset_ && preset->name == from)
            preset->name = to;
    rebuildPresetList();
    modified();
}

void SensorCalibrationView::managePresets()
{
    // There is at most one manager per view; a second request brings the open one to the front.
    if (SensorCalibrationPresetManager* open = presetManager_.get()) {
        open->Show();
        open->Raise();
        return;
    }
    auto* manager = new SensorCalibrationPresetManager(this);
    presetManager_ = manager;
    manager->Show();
}

void SensorCalibrationView::addPresetToLayout()
{
    // This runs from a posted message with no caller to report to, so every exception ends in a
    // message box here. An empty name is dropped quietly by addPreset.
    try {
        const String name = presetNameAnswer
                                ? presetNameAnswer()
                                : gw::msgbox::AppGetTextFromUser(
                                      wxString(translate("Enter a name for the preset")),
                                      wxString(translate("Preset Name")), wxICON_QUESTION, this);
        addPreset(name);
    } catch (const korr::Exception& error) {
        gw::showError(error.message(), wxOK, this);
    } catch (const std::exception& error) {
        gw::showError(String::fromUtf8(error.what()), wxOK, this);
    } catch (...) {
        gw::showError(translate("Unspecified Exception"), wxOK, this);
    }
}

void SensorCalibrationView::selectPreset(const SensorCalibrationPresetPtr& preset)
{
    // The blank preset has no data, so choosing it changes none of the controls.
    if (!preset || preset->data.empty() || !sensorTable())
        return;
    SensorCalibrationPresetData data;
    // Parsed before loading_ is set and before any control changes, so a text that is not a JSON
    // object throws with the view still as it was.
    data.fromJson(preset->data);
    loading_ = true;
    try {
        korr::SettingsPropertyList& list = settingsList();
        // Loading skips keys that are not stored, so the flag is cleared beforehand; otherwise a
        // preset without that key would inherit the tick of the previous description.
        setConvertResistance(Variant(false));
        loadSensorCalibrationSettings(list, data);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    updateInputUnitSelector();
    refreshChart();
    // A preset can equal what the calibration already holds, so the state is compared here and not
    // just set to pending.
    showApplyState(calibrationDiffers());
}

bool SensorCalibrationView::presetDiffersFromCalibration(const SensorCalibrationPreset& preset)
{
    vellora::Table* t = sensorTable();
    vellora::ICalibration* cal = liveCalibration();
    if (!t || !cal)
        return false;
    SensorCalibration calibration(t, unitsModel(), cal);
    SensorCalibrationPresetData data;
    data.fromJson(preset.data);
    // The preset is loaded into plain settings, so the controls, the chart and the selection stay
    // untouched while presets are tried one after another. The list points at this object, and
    // being declared after it is destroyed first.
    SensorCalibrationSettings settings;
    korr::SettingsPropertyList list;
    bindSensorCalibrationSettings(sensorCalibrationPrefix(t->name()), list, settings);
    loadSensorCalibrationSettings(list, data);
    configureCalibration(calibration, settings);
    return calibration.hasPendingChanges();
}

// ---- reload ----------------------------------------------------------------------------------

void SensorCalibrationView::reloadFromCalibration()
{
    vellora::Table* t = sensorTable();
    if (!t)
        return;
    // Brings the selection in line with the controls first, so that the remembered preset is the
    // one that describes what is shown.
    syncPresetSelection();
    const SensorCalibrationPresetPtr remembered = selectedPreset();
    for (const SensorCalibrationPresetPtr& preset : presets_) {
        if (preset->data.empty())
            continue;
        // A preset that cannot be read or prepared counts as different: the exception is
        // swallowed, the value stays true and the search goes on.
        bool differs = true;
        try {
            differs = presetDiffersFromCalibration(*preset);
        } catch (const korr::Exception&) {
        }
        if (!differs) {
            // Several presets can lead to the same table content. If the one selected before also
            // fits, it is kept, so that a reload does not jump to another name just because that
            // one is earlier in the list.
            const SensorCalibrationPresetPtr chosen =
                remembered && !remembered->data.empty() &&
                        !presetDiffersFromCalibration(*remembered)
                    ? remembered
                    : preset;
            const auto found = std::find(presets_.begin(), presets_.end(), chosen);
            presetSelector_->SetSelection(int(found - presets_.begin()));
            selectPreset(chosen);
            return;
        }
    }
    // No preset explains the calibration, so the description is rebuilt from the table's own
    // cells, as the Table method under the blank preset.
    vellora::ICalibration* cal = liveCalibration();
    loading_ = true;
    presetSelector_->SetSelection(0);
    typeSelector_->SetSelection(rowOfType(SensorCalibrationType::Table));
    layoutMethodControls();
    vellora::FunctionTable points;
    points.setInterpolates(true);
    vellora::Axis& axis = t->xAxis();
    const int sites = axis.siteCount(cal);
    // Each site becomes one point, with both values cut to four digits before the table is
    // simplified. A stored 2.49998 becomes 2.5, which hides small errors of the raw format.
    for (int i = 0; i < sites; ++i)
        points.append(rounded(axis.getReal(i, cal)), rounded(t->getReal(i, cal)));
    points.simplify();
    points.recomputeExtremes();
    // The ends of the points also fill the range edits, so switching to Linear or Function starts
    // with the range the table covers. An empty table leaves the edits alone.
    if (!points.empty()) {
        inputMin_->setValue(points.entries().front().raw.toDouble());
        inputMax_->setValue(points.entries().back().raw.toDouble());
    }
    tableEditor_->setTable(points);
    // Cleared before the units are set, because the box's handler sets the input selector again
    // even while loading.
    resistance_->SetValue(false);
    inputUnitSelector_->setUnit(unitsModel().resolveUnit(axis.unitsRecord(cal)));
    outputUnitSelector_->setUnit(unitsModel().resolveUnit(t->unitsRecord(cal)));
    // The flag ends before the chart is drawn and the comparison made, so that the changes above
    // count as one step and not as many edits.
    loading_ = false;
    refreshChart();
    showApplyState(calibrationDiffers());
}

// ---- the table editor dialog -----------------------------------------------------------------

korr::TableEditorDialog* SensorCalibrationView::tableDialog() const
{
    return tableDialog_.get();
}

void SensorCalibrationView::openTableEditor()
{
    vellora::Table* t = sensorTable();
    auto* s = dynamic_cast<Session*>(session());
    if (!t || !s)
        return;
    // The user is asking for the editor now, so it is no longer one that the view has to bring
    // back.
    tableDialogHiddenWithView_ = false;
    // An existing dialog belongs to the current table, since setSensorTable removes the editor of
    // any other, so it can simply be raised.
    if (tableDialog_) {
        tableDialog_->Show();
        tableDialog_->Raise();
        return;
    }
    tableDialog_ = korr::openTableEditor(this, t, s);
}

void SensorCalibrationView::showTableDialogWithView(bool on)
{
    // With no editor there is nothing to bring back, and an old note about a hidden one must not
    // outlive it.
    if (!tableDialog_) {
        tableDialogHiddenWithView_ = false;
        return;
    }
    if (!on) {
        // An editor the user closed stays closed when the view comes back.
        tableDialogHiddenWithView_ = tableDialog_->IsShown();
        if (tableDialogHiddenWithView_)
            tableDialog_->Hide();
    } else if (tableDialogHiddenWithView_) {
        // The flag is used once. An open editor is hidden with the view and sets it; when the view
        // returns the flag is cleared and the editor shown again.
        tableDialogHiddenWithView_ = false;
        tableDialog_->Show();
    }
}

// ---- AppView ---------------------------------------------------------------------------------

void SensorCalibrationView::setSession(IViewSession* s)
{
    AppViewPanel::setSession(s);
    // A session that is not a full Session has no unit model to offer, and the selectors keep the
    // one they were made with.
    if (auto* full = dynamic_cast<Session*>(s)) {
        inputUnitSelector_->model().setUnits(full->unitsModel().quantities);
        outputUnitSelector_->model().setUnits(full->unitsModel().quantities);
    }
    // The connections to the previous calibration are cut first, or its changes would go on
    // reaching this view after the switch.
    calibrationConnection_.disconnect();
    calibrationGone_.disconnect();
    if (vellora::ICalibration* cal = liveCalibration()) {
        calibrationConnection_ =
            cal->changed.connect([this](const std::vector<vellora::ChangeDetail>& changes) {
                onCalibrationChanged(changes);
            });
        // A calibration can go before the view does, and both connections are then dropped from
        // within its own signal.
        calibrationGone_ = cal->destroyed.connect([this](vellora::ICalibration*) {
            calibrationConnection_.disconnect();
            calibrationGone_.disconnect();
        });
    }
    updateLiveValues();
}

void SensorCalibrationView::refresh()
{
    refreshChart();
}

namespace {

vellora::MetaObject* findByName(IViewSession* session, const String& name,
                                bool (*wanted)(vellora::MetaObject&))
{
    auto* s = dynamic_cast<korr::ISession*>(session);
    vellora::Vdf* vdf = s ? s->vdf() : nullptr;
    if (!vdf || name.empty())
        return nullptr;
    vellora::VdfItem* item = vdf->findItem(name);
    auto* object = dynamic_cast<vellora::MetaObject*>(item);
    // A name that is unknown or belongs to the wrong kind of object gives null. The setter
    // receives that null, so entering such a name clears the binding.
    return object && wanted(*object) ? object : nullptr;
}

String nameOf(const korr::GuardedPtr<vellora::MetaObject>& object)
{
    return object ? object->name() : String();
}

} // namespace

void SensorCalibrationView::defineProperties(korr::PropertyModel& model)
{
    korr::PropertyCategory* edit = model.findOrAddCategory(String("edit"), translate("Edit"));
    // The properties can be asked after the view is gone, so each accessor holds a guarded pointer
    // and looks the view up on every call. When it finds none, getters return a default and
    // setters do nothing.
    korr::GuardedPtr<gw::Panel> self(this);
    const auto view = [self] { return dynamic_cast<SensorCalibrationView*>(self.get()); };
    // One helper serves all object properties. It shows the object's name and turns an entered
    // name back into an object, with a test of its own for each kind, and the member setter does
    // the rest.
    const auto object = [&](const char* key, const char* caption, const char* hint,
                            korr::GuardedPtr<vellora::MetaObject> SensorCalibrationView::*member,
                            void (SensorCalibrationView::*set)(vellora::MetaObject*),
                            bool (*wanted)(vellora::MetaObject&)) {
        auto property = korr::makeProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(String(key), translate(caption), translate(hint)),
            [view, member] {
                SensorCalibrationView* v = view();
                return v ? nameOf(v->*member) : String();
            },
            [view, set, wanted](const String& name) {
                if (SensorCalibrationView* v = view())
                    (v->*set)(findByName(v->session(), name, wanted));
            });
        model.addProperty(property.get(), edit);
    };
    using V = SensorCalibrationView;
    object("sensor_table", "Sensor Table", "Sets the sensor table that is calibrated by this view.",
           &V::sensorTable_, &V::setSensorTable,
           [](vellora::MetaObject& o) { return o.asTable() != nullptr; });
    object("input_a2d_option", "Input A2D Option",
           "Sets the option that selects the input to this table.  For A2Ds this may mean that "
           "the pullup value can be automatically configured when offering conversion from "
           "resistance to voltage",
           &V::inputA2dOption_, &V::setInputA2dOption,
           [](vellora::MetaObject& o) { return o.asOption() != nullptr; });
    object("output_channel", "Output Channel",
           "Indicates the output channel of this table for dependency checking purposes.",
           &V::outputChannel_, &V::setOutputChannel,
           [](vellora::MetaObject& o) { return o.asParameter() != nullptr; });
    object("output_channel2", "Output Channel 2",
           "Indicates a secondary output channel of this table for dependency checking purposes.",
           &V::outputChannel2_, &V::setOutputChannel2,
           [](vellora::MetaObject& o) { return o.asParameter() != nullptr; });
    const auto flag = [&](const char* key, const char* caption, const char* hint,
                          bool SensorCalibrationOptions::*member, bool notify) {
        auto property = korr::makeProperty(
            korr::BoolPropertyPolicy(),
            korr::describeProperty(String(key), translate(caption), translate(hint)),
            [view, member] {
                SensorCalibrationView* v = view();
                return v ? v->options_.*member : false;
            },
            [view, member, notify](const bool& on) {
                SensorCalibrationView* v = view();
                if (!v)
                    return;
                // This option has a visible effect, the resistance row, and has to go through its
                // setter; the other flags are only read when a calibration is configured.
                if (member == &SensorCalibrationOptions::showResistance)
                    v->setShowResistance(on);
                else
                    v->options_.*member = on;
                // The setters of object properties report the change themselves, whereas flags are
                // written directly, so the caller decides here.
                if (notify)
                    v->modified();
            });
        model.addProperty(property.get(), edit);
    };
    const auto text = [&](const char* key, const char* caption, const char* hint,
                          String SensorCalibrationOptions::*member) {
        auto property = korr::makeProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(String(key), translate(caption), translate(hint)),
            [view, member] {
                SensorCalibrationView* v = view();
                return v ? v->options_.*member : String();
            },
            [view, member](const String& value) {
                if (SensorCalibrationView* v = view()) {
                    v->options_.*member = value;
                    v->modified();
                }
            });
        model.addProperty(property.get(), edit);
    };
    const char* headroomHint =
        "When optimizing scaling, this provides some headroom at the %0 end of the table output "
        "values.\nIn some cases this is needed for detecting sensor errors.\nIf the value is an "
        "integer, the headroom is expressed in raw units.\nIf the value has a decimal point then "
        "this is a real value in the user defined output units for the calibration.\nIf the "
        "value has a % postfix then this is a percentage of the total possible raw range of the "
        "table.";
    const std::string lowerHint = String(headroomHint).toStdString();
    flag("interpolate_output", "Interpolate Output",
         "If set, user specified lookup table will be re-interpolated to match the site count of "
         "the underlying table.  Otherwise the sites will be entered exactly and any remaining "
         "cells in the table will be filled with the last value.",
         &SensorCalibrationOptions::interpolateOutput, true);
    flag("optimize_scaling", "Optimize Scaling",
         "If set, and the table has associated scalar/offset options for scaling its output "
         "value, then optimize the scalar/offset options to give as close to full-scale "
         "resolution on table values as possible.",
         &SensorCalibrationOptions::optimizeScaling, true);
    // One hint text serves both ends. Only the first "%0" is replaced in each copy; the lone
    // percent sign later in the text is not a placeholder and stays.
    std::string lower = lowerHint, upper = lowerHint;
    lower.replace(lower.find("%0"), 2, "lower");
    upper.replace(upper.find("%0"), 2, "upper");
    text("lower_headroom", "Lower Headroom", lower.c_str(),
         &SensorCalibrationOptions::lowerHeadroom);
    text("upper_headroom", "Upper Headroom", upper.c_str(),
         &SensorCalibrationOptions::upperHeadroom);
    flag("show_resistance", "Show Resistance Conversion",
         "For tables specified in voltage, options to convert from resistance values can be "
         "provided.",
         &SensorCalibrationOptions::showResistance, false);

    korr::PropertyCategory* tolerance = model.findOrAddCategory(
        String("conversion_error_tolerance"), translate("Conversion Error Tolerance"));
    const auto real = [&](const char* key, const char* caption, const char* hint,
                          double SensorCalibrationOptions::*member) {
        // The policy shows one decimal, and 5.0 is the answer only when the view no longer exists.
        korr::RealPropertyPolicy policy;
        policy.decimals = 1;
        auto property = korr::makeProperty(
            policy, korr::describeProperty(String(key), translate(caption), translate(hint)),
            [view, member] {
                SensorCalibrationView* v = view();
                return v ? v->options_.*member : 5.0;
            },
            [view, member](const double& value) {
                if (SensorCalibrationView* v = view()) {
                    v->options_.*member = value;
                    v->modified();
                }
            });
        model.addProperty(property.get(), tolerance);
    };
    real("acceptable_axis_error", "Acceptable Axis Error %",
         "When applying the calibration, if the real value error (set on the axis table) is "
         "larger than this percentage then an error shall be raised",
         &SensorCalibrationOptions::acceptableAxisError);
    real("acceptable_table_error", "Acceptable Table Error %",
         "When applying the calibration, if the real value error (set on the sensor table "
         "itself) is larger than this percentage then an error shall be raised",
         &SensorCalibrationOptions::acceptableTableError);
    // The base class adds its properties last, so those of this view come first in the model.
    AppViewPanel::defineProperties(model);
}

IViewScriptTemplate* SensorCalibrationView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::SensorCalibrationView);
}

void SensorCalibrationView::serialize(korr::Archive& archive)
{
    // The session must be known before anything is restored, because units, stored settings and
    // the reload at the end are read through it.
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            setSession(loading);
    AppViewPanel::serialize(archive);
    DockArchiveElement element(L"presets", archive);
    // A layout without this element ends here, and the presets stay as they are.
    if (!element)
        return;
    if (archive.loading()) {
        // Presets from before the load are dropped, but the blank object itself is kept, since the
        // rest of the view compares against that pointer.
        presets_.assign(1, blankPreset_);
        for (korr::ArchiveElementIterator it(L"preset", archive); it.next();) {
            auto preset = std::make_shared<SensorCalibrationPreset>();
            preset->serialize(archive);
            presets_.push_back(preset);
        }
        // The list and the selector rows must be complete before the reload, which searches the
        // presets for one that fits the calibration and selects its row.
        rebuildPresetList();
        reloadFromCalibration();
        // Set once more because the reload returns early without a sensor table. In that case
        // nothing can differ, and the mark on Apply is taken away.
        showApplyState(calibrationDiffers());
        return;
    }
    for (const SensorCalibrationPresetPtr& preset : presets_) {
        // The blank preset is not written; loading puts the view's own one in front again.
        if (preset == blankPreset_)
            continue;
        korr::ArchiveElement item(L"preset", archive);
        if (item)
            preset->serialize(archive);
    }
}

void SensorCalibrationView::collectObjects(ViewObjectList& list)
{
    // Only the calibrated table is reported; the A2D option and the output channels are not part
    // of this list.
    if (sensorTable_)
        list.push_back(sensorTable_.get());
}

korr::gui::wx::Icon SensorCalibrationView::icon()
{
    return gw::loadIconOrNone("sensor.png");
}

String SensorCalibrationView::defaultTitle()
{
    // The name comes from the table and the live calibration, so setSensorTable refreshes the
    // title after each change of table.
    if (vellora::Table* t = sensorTable()) {
        String caption = translate("%0 Calibration");
        caption.Replace(L"%0", t->displayName(liveCalibration()));
        return caption;
    }
    return translate("Sensor Calibration");
}

void SensorCalibrationView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                                wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    // In a locked layout only the items of the base class appear, since presets are part of the
    // layout.
    if (isLayoutLocked())
        return;
    korr::GuardedPtr<gw::Panel> self(this);
    // The action is posted and runs only after the menu event has been handled, because it may
    // open dialogs or rebuild controls. The view can be gone by then, so it is looked up through
    // the guarded pointer and the action dropped if there is none.
    const auto later = [self](void (SensorCalibrationView::*action)()) {
        return [self, action] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, action] {
                if (auto* view = dynamic_cast<SensorCalibrationView*>(self.get()))
                    (view->*action)();
            }));
        };
    };
    menu.appendItemWithIcon(translate("Add Preset to Layout"), gw::Icon(),
                            later(&SensorCalibrationView::addPresetToLayout));
    menu.appendItemWithIcon(translate("Manage Presets..."), gw::Icon(),
                            later(&SensorCalibrationView::managePresets));
    menu.appendItemWithIcon(translate("Reload from Calibration..."), gw::Icon(),
                            later(&SensorCalibrationView::reloadFromCalibration));
}

void registerSensorCalibrationView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The test makes a repeated call harmless: the second one finds the name taken and does
    // nothing.
    if (!registry.isRegistered(String("SensorCalibrationView")))
        registry.registerView<SensorCalibrationView>(String("SensorCalibrationView"));
}

} // namespace txcore
