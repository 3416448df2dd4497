/*
 * Builds the tachometer's configuration dialog, whose edits go to the view as they are made.
 * TachoConfigDialog::refresh carries state from the view to the controls, and signal handlers
 * carry edits back to the view's renderer and style. The flags loading_ (General page) and
 * refreshing_ (dialog) are set while controls are being filled, so that the handlers don't store
 * what was just shown. The two style pages show a style's own properties in a grid and can be
 * switched to the parent style, while the General and thresholds pages work on the view alone. The
 * view may go away first, so view_ is tested before use.
 */
#include "app/dashboard/gauges/TachoConfigDialog.h"

#include "app/calmodel/ModelManager.h"
#include "app/dashboard/gauges/GaugeThresholdsPanel.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/session/Session.h"
#include "app/value_editors/VarEdit.h"
#include "app/views/IViewSession.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/DragValueController.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/TabControl.h"

#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// Limit for spins that accept any number; the tick rows are bounded by boundedCount when they are
// stored.
constexpr double kAnyValue = DBL_MAX;
// The shown value of a decimals row whose "Auto" is checked.
constexpr double kAutoDecimalsShown = 2;

// The parent window owns the spin, as with any wxWidgets child, so callers keep plain pointers.
gw::SpinBoxDouble* makeSpin(wxWindow* parent, double minimum, double maximum)
{
    auto* spin = new gw::SpinBoxDouble(parent, minimum, maximum, 0, 1);
    spin->SetMinSize(wxSize(gw::scaleByDpiValue(parent, 90), -1));
    return spin;
}

TachoSetting settingOf(int slot)
{
    return static_cast<TachoSetting>(slot);
}

// A real count held to the bounds the style keeps before it becomes an
// integer (a double beyond int's range has no integer).
int boundedCount(double value, int minimum, int maximum)
{
    // NaN has to be caught first: std::clamp would hand it back and its conversion to int is
    // undefined. Other values are clamped, then truncated: with bounds 0 and 100, 250.7 gives 100
    // and 7.9 gives 7.
    if (std::isnan(value))
        return minimum;
    return static_cast<int>(std::clamp(value, double(minimum), double(maximum)));
}

} // namespace

// Property keys of the Colours page, in row order. Each has to match a property name of
// TachoStyle, since showStyle skips a key the style doesn't know without any message.
const std::vector<const char*>& tachoColourPageKeys()
{
    static const std::vector<const char*> keys = {
        "background_colour",     "armature_colour",     "armature_opacity",
        "armature_glow_colour",  "armature_glow_opacity", "label_colour",
        "label_opacity",         "inner_label_colour",  "inner_label_opacity",
        "tick_colour",           "tick_opacity",        "gloss_colour",
        "gloss_opacity",         "value_colour",        "value_opacity",
        "face_gradient",         "arm_base_bevel_gradient", "arm_base_gradient",
        "bezel_gradient",        "bezel_inner_gradient"};
    return keys;
}

// Property keys of the Appearance page, under the same rules as the colour keys: the order is the
// row order and an unknown key gives no row.
const std::vector<const char*>& tachoAppearancePageKeys()
{
    static const std::vector<const char*> keys = {
        "show_value",         "major_ticks",        "minor_ticks",
        "font_size",          "inner_font_size",    "value_font_size",
        "tick_decimal_places", "value_decimal_places", "label_x",
        "label_y",            "scale_x",            "scale_y",
        "value_x",            "value_y",            "center_x",
        "center_y",           "arm_length",         "start_angle",
        "end_angle",          "tick_radius",        "tick_radius_minor",
        "tick_radius_major",  "thold_radius_inner", "thold_radius_outer",
        "bezel_width_outer",  "bezel_width_inner"};
    return keys;
}

// ---- style pages ----------------------------------------------------------

TachoStylePage::TachoStylePage(wxWindow* parent, const wxString& name,
                               const std::vector<const char*>& keys, TachoStyle* style)
    : gw::Panel(parent), keys_(keys), model_(std::make_unique<korr::PropertyModel>())
{
    SetName(name);
    grid_ = new gw::PropertyGrid(this);
    // The grid must exist by now, because showStyle detaches and attaches its model.
    showStyle(style);
    // The renderer is given the model's address. That stays valid when the style is switched,
    // because showStyle refills the same model and never replaces it.
    grid_->setCellRenderer(new korr::PropertyGridCellRenderer(model_.get()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    // 180 pixels at 100 percent scaling, so 270 at 150 percent.
    grid_->setNameWidth(180 * gw::dpiPercent(this) / 100);
}

TachoStylePage::~TachoStylePage()
{
    // model_ is destroyed with this class's members, before the base window destroys its children,
    // so the grid lives a little longer than its model and must let go of it here.
    grid_->setModel(nullptr);
}

void TachoStylePage::showStyle(TachoStyle* style)
{
    style_ = style;
    // The grid is detached while the rows change, so it never works on a half-filled model and
    // takes up the result once, at the end. A null style leaves the page empty.
    grid_->setModel(nullptr);
    model_->clear();
    if (style)
        for (const char* key : keys_)
            if (korr::Property* property = style->property(String(key)))
                model_->addProperty(property);
    grid_->setModel(model_.get());
}

void TachoStylePage::reload()
{
    // The rows stay the same property objects; only a reset is announced, so that the grid shows
    // their present values.
    model_->emitReset();
}

// ---- General --------------------------------------------------------------

TachoConfigGeneral::TachoConfigGeneral(wxWindow* parent, TachoView* view)
    : gw::Panel(parent), view_(view)
{
    SetName("TachoConfigGeneral");
    // The rows scroll when the page is shorter than they are.
    auto* rows = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxVSCROLL | wxTAB_TRAVERSAL);
    rows->SetScrollRate(0, gw::scaleByDpiValue(this, 10));
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    pageSizer->Add(rows, 1, wxEXPAND);
    SetSizer(pageSizer);
    wxWindow* parentOfRows = rows;
    auto* selector = new korr::MetaObjectSelector(parentOfRows);
    input_ = selector;
    // Without a view, with a session of another class or with no model manager, the selector
    // simply gets no list and the rest of the page is still built.
    if (auto* session = dynamic_cast<Session*>(view ? view->session() : nullptr))
        if (korr::ModelManager* models = session->modelManager())
            input_->setList(models->parameterModel());
    innerLabel_ = new gw::TextEdit(parentOfRows, String());
    vellora::VarEditOptions limits;
    limits.emptyText = translate(String("Not Set"));
    minimum_ = new vellora::VarEdit(parentOfRows, limits);
    maximum_ = new vellora::VarEdit(parentOfRows, limits);
    for (vellora::VarEdit* edit : {minimum_, maximum_})
        edit->SetMinSize(wxSize(gw::scaleByDpiValue(this, 180), -1));
    multiplier_ = makeSpin(parentOfRows, -kAnyValue, kAnyValue);
    multiplier_->setLogarithmic(true);
    showValue_ = new gw::CheckBox(parentOfRows, translate(String("Show value text")));
    majorTicks_ = makeSpin(parentOfRows, -kAnyValue, kAnyValue);
    minorTicks_ = makeSpin(parentOfRows, -kAnyValue, kAnyValue);
    fontSize_ = makeSpin(parentOfRows, 0, 120);
    innerFontSize_ = makeSpin(parentOfRows, -kAnyValue, kAnyValue);
    innerUsesFont_ = new gw::CheckBox(parentOfRows, translate(String("Use 'Font size'")));
    valueFontSize_ = makeSpin(parentOfRows, 0, 120);
    valueUsesFont_ = new gw::CheckBox(parentOfRows, translate(String("Use 'Font size'")));
    labelDecimals_ = makeSpin(parentOfRows, 0, 8);
    labelAuto_ = new gw::CheckBox(parentOfRows, translate(String("Auto")));
    valueDecimals_ = makeSpin(parentOfRows, 0, 8);
    valueAuto_ = new gw::CheckBox(parentOfRows, translate(String("Auto")));

    const int border = gw::defaultBorder();
    // A titled group of rows: label, control (stretching), an optional box.
    const auto group = [&](const char* title) {
        auto* div = new gw::DivBoxSizer(parentOfRows, translate(String(title)));
        auto* grid = new wxFlexGridSizer(3, border, border);
        grid->AddGrowableCol(1, 1);
        div->Add(grid, 0, wxEXPAND);
        return std::make_pair(div, grid);
    };
    const auto row = [&](wxFlexGridSizer* grid, const char* label, wxWindow* control,
                         wxWindow* extra = nullptr) {
        auto* text = new wxStaticText(parentOfRows, wxID_ANY, translate(String(label)));
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
        // Every row has to fill all three cells of the grid, otherwise the next row's label would
        // slide into the third column.
        if (extra)
            grid->Add(extra, 0, wxALIGN_CENTER_VERTICAL);
        else
            grid->AddSpacer(0);
        // The label is returned so that a drag controller can be attached to it; only the Minimum
        // and Maximum rows use this.
        return text;
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto [general, generalGrid] = group("General");
    row(generalGrid, "Input Value", selector);
    row(generalGrid, "Inner label", innerLabel_);
    auto [value, valueGrid] = group("Value");
    wxStaticText* minimumLabel = row(valueGrid, "Minimum", minimum_);
    wxStaticText* maximumLabel = row(valueGrid, "Maximum", maximum_);
    row(valueGrid, "Multiplier", multiplier_);
    auto [look, lookGrid] = group("Appearance");
    // The check box carries its own text, so it takes the label cell and two spacers complete the
    // row.
    lookGrid->Add(showValue_, 0, wxALIGN_CENTER_VERTICAL);
    lookGrid->AddSpacer(0);
    lookGrid->AddSpacer(0);
    row(lookGrid, "Major ticks", majorTicks_);
    row(lookGrid, "Minor ticks", minorTicks_);
    row(lookGrid, "Font size", fontSize_);
    row(lookGrid, "Inner font size", innerFontSize_, innerUsesFont_);
    row(lookGrid, "Value font size", valueFontSize_, valueUsesFont_);
    row(lookGrid, "Label decimals", labelDecimals_, labelAuto_);
    row(lookGrid, "Value decimals", valueDecimals_, valueAuto_);
    for (wxSizer* div : {static_cast<wxSizer*>(general), static_cast<wxSizer*>(value),
                         static_cast<wxSizer*>(look)})
        column->Add(div, 0, wxEXPAND | wxALL, border);
    rows->SetSizer(column);
    // Sets the scrolled window's virtual size from the sizer, so it must follow the adding of all
    // the groups; the scroll range depends on it.
    rows->FitInside();
    // The page asks for the rows' width; its height is what the dialog gives.
    SetMinSize(wxSize(column->GetMinSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X),
                      gw::scaleByDpiValue(this, 120)));

    // Dragging over the limit labels adjusts their edits.
    (new gw::DragValueController(minimumLabel))->setTarget(minimum_);
    (new gw::DragValueController(maximumLabel))->setTarget(maximum_);
    // Comes last because the handlers use the controls created above. The values themselves are
    // filled in by load(), which the dialog calls through refresh().
    connectEdits();
}

// The gate for every handler that writes to the view: closed while load() or a follower row sets
// controls in code, and closed for good once the view is gone.
bool TachoConfigGeneral::editable() const
{
    return !loading_ && view_;
}

void TachoConfigGeneral::connectEdits()
{
    // The cast gives null for an object that isn't a Parameter and for an empty selection, and
    // that null is passed on as the new input.
    input_->objectSelected.connect(this, [this](vellora::MetaObject* object) {
        if (editable())
            view_->setInputObject(dynamic_cast<vellora::Parameter*>(object));
    });
    innerLabel_->textChanged.connect(this, [this](const String& text) {
        if (editable())
            view_->renderer().setInnerLabel(text);
    });
    minimum_->valueChanged().connect(this, [this](vellora::Var v) {
        if (editable())
            view_->renderer().setMinimum(v);
    });
    maximum_->valueChanged().connect(this, [this](vellora::Var v) {
        if (editable())
            view_->renderer().setMaximum(v);
    });
    multiplier_->valueChanged.connect(this, [this](double v) {
        if (editable())
            view_->renderer().setMultiplier(v);
    });
    showValue_->changed.connect(this, [this](bool on) {
        if (editable())
            view_->renderer().style().setFlag(TachoSetting::ShowValue, on);
    });
    majorTicks_->valueChanged.connect(this, [this](double v) {
        // The spin itself has no useful limit, so the bound is applied on storing: 250 typed here
        // stores 100.
        if (editable())
            view_->renderer().style().setInteger(TachoSetting::MajorTicks, boundedCount(v, 0, 100));
    });
    minorTicks_->valueChanged.connect(this, [this](double v) {
        if (editable())
            view_->renderer().style().setInteger(TachoSetting::MinorTicks, boundedCount(v, 0, 50));
    });
    fontSize_->valueChanged.connect(this, [this](double v) {
        if (!editable())
            return;
        // Storing the size can run other code that reacts to the style, and that code might
        // destroy this page. The guard tells whether the members below may still be touched.
        korr::GuardedPtr<TachoConfigGeneral> self(this);
        view_->renderer().style().setReal(TachoSetting::FontSize, v);
        if (!self)
            return;
        // The rows that follow the font size show it, and store nothing.
        loading_ = true;
        // A checked box means the style already holds -1 for that row, so only the number on
        // display has to follow.
        if (innerUsesFont_->GetValue())
            innerFontSize_->setValue(v);
        if (valueUsesFont_->GetValue())
            valueFontSize_->setValue(v);
        loading_ = false;
    });
    // Being constexpr, these can be used in the lambdas below without being captured.
    constexpr int inner = static_cast<int>(TachoSetting::InnerFontSize);
    constexpr int valueFont = static_cast<int>(TachoSetting::ValueFontSize);
    constexpr int tick = static_cast<int>(TachoSetting::TickDecimalPlaces);
    constexpr int valueDecimals = static_cast<int>(TachoSetting::ValueDecimalPlaces);
    // The box and the spin of a row share one handler, which ignores the signal's argument and
    // reads both controls, so the stored value depends on their state and not on which of them
    // changed.
    innerUsesFont_->changed.connect(
        this, [this](bool) { applyFontRow(inner, innerUsesFont_, innerFontSize_); });
    innerFontSize_->valueChanged.connect(
        this, [this](double) { applyFontRow(inner, innerUsesFont_, innerFontSize_); });
    valueUsesFont_->changed.connect(
        this, [this](bool) { applyFontRow(valueFont, valueUsesFont_, valueFontSize_); });
    valueFontSize_->valueChanged.connect(
        this, [this](double) { applyFontRow(valueFont, valueUsesFont_, valueFontSize_); });
    labelAuto_->changed.connect(
        this, [this](bool) { applyDecimalsRow(tick, labelAuto_, labelDecimals_); });
    labelDecimals_->valueChanged.connect(
        this, [this](double) { applyDecimalsRow(tick, labelAuto_, labelDecimals_); });
    valueAuto_->changed.connect(
        this, [this](bool) { applyDecimalsRow(valueDecimals, valueAuto_, valueDecimals_); });
    valueDecimals_->valueChanged.connect(
        this, [this](double) { applyDecimalsRow(valueDecimals, valueAuto_, valueDecimals_); });
}

// Stores a font row. A checked box is stored as -1, meaning the row follows the main font size.
// With a main size of 14, checking shows a disabled 14 and stores -1; unchecking enables the spin
// and stores the 14 it still shows.
void TachoConfigGeneral::applyFontRow(int setting, gw::CheckBox* box, gw::SpinBoxDouble* spin)
{
    if (!editable())
        return;
    TachoStyle& style = view_->renderer().style();
    if (box->GetValue()) {
        // The spin's own valueChanged is connected to this method, so without the flag setting it
        // here could call the method again from inside itself.
        loading_ = true;
        spin->setValue(fontSize_->value());
        loading_ = false;
        spin->Enable(false);
        // The style is written last, as in the other branch, so no member of the page is used
        // after code that reacts to the change.
        style.setReal(settingOf(setting), -1.0);
    } else {
        spin->Enable(true);
        style.setReal(settingOf(setting), spin->value());
    }
}

// Stores a decimals row, with -1 for "Auto". The spin keeps its number while disabled: 3, then
// "Auto" stores -1, and unchecking stores 3 again, unless a load in between has put
// kAutoDecimalsShown into the spin.
void TachoConfigGeneral::applyDecimalsRow(int setting, gw::CheckBox* box, gw::SpinBoxDouble* spin)
{
    if (!editable())
        return;
    TachoStyle& style = view_->renderer().style();
    if (box->GetValue()) {
        spin->Enable(false);
        style.setInteger(settingOf(setting), -1);
    } else {
        spin->Enable(true);
        // Truncates as well as bounds, so 2.6 is stored as 2.
        style.setInteger(settingOf(setting), boundedCount(spin->value(), 0, 8));
    }
}

// Shows a font row; the inverse of applyFontRow. Any negative stored value counts as following,
// not just -1. The caller must have checked view_, set loading_ and filled fontSize_ already,
// since a following row copies its number from there.
void TachoConfigGeneral::loadFontRow(int setting, gw::CheckBox* box, gw::SpinBoxDouble* spin)
{
    const double v = view_->renderer().style().real(settingOf(setting));
    const bool follows = v < 0;
    box->SetValue(follows);
    spin->setValue(follows ? fontSize_->value() : v);
    spin->Enable(!follows);
}

// Shows a decimals row: a stored -1 gives a checked box and a disabled spin showing 2, a stored 3
// an unchecked box and an enabled spin showing 3. As with the font rows, loading_ must be set by
// the caller.
void TachoConfigGeneral::loadDecimalsRow(int setting, gw::CheckBox* box, gw::SpinBoxDouble* spin)
{
    const int d = view_->renderer().style().integer(settingOf(setting));
    const bool automatic = d < 0;
    box->SetValue(automatic);
    spin->setValue(automatic ? kAutoDecimalsShown : d);
    spin->Enable(!automatic);
}

void TachoConfigGeneral::load()
{
    TachoView* view = view_.get();
    if (!view)
        return;
    // Closes editable() until the end of the method, so signals raised by the setters below store
    // nothing in the view.
    loading_ = true;
    TachoRenderer& renderer = view->renderer();
    const TachoStyle& style = renderer.style();
    input_->setObject(view->input().object());
    minimum_->setValue(renderer.minimum());
    maximum_->setValue(renderer.maximum());
    multiplier_->setValue(renderer.multiplier());
    // An equal text is left alone, so a load that happens while the user is typing here doesn't
    // disturb the caret.
    if (String(innerLabel_->GetValue()) != renderer.innerLabel())
        innerLabel_->setText(renderer.innerLabel());
    showValue_->SetValue(style.flag(TachoSetting::ShowValue));
    majorTicks_->setValue(style.integer(TachoSetting::MajorTicks));
    minorTicks_->setValue(style.integer(TachoSetting::MinorTicks));
    // Has to come before the two font rows, which read this spin when they follow the main size.
    fontSize_->setValue(style.real(TachoSetting::FontSize));
    loadFontRow(static_cast<int>(TachoSetting::InnerFontSize), innerUsesFont_, innerFontSize_);
    loadFontRow(static_cast<int>(TachoSetting::ValueFontSize), valueUsesFont_, valueFontSize_);
    loadDecimalsRow(static_cast<int>(TachoSetting::TickDecimalPlaces), labelAuto_,
                    labelDecimals_);
    loadDecimalsRow(static_cast<int>(TachoSetting::ValueDecimalPlaces), valueAuto_,
                    valueDecimals_);
    loading_ = false;
}

// ---- the dialog -----------------------------------------------------------

TachoConfigDialog::TachoConfigDialog(TachoView* view)
    : gw::Dialog(view ? wxGetTopLevelParent(view) : nullptr,
                 translate(String("Tachometer Configuration")),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      view_(view)
{
    SetName("TachoConfigDialog");
    destroyOnClose = true;
    titleEdit_ = new gw::TextEdit(this, view ? view->title() : String());
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip);
    wxWindow* pages = tabs_->contentPanel();
    // Null without a view; the style pages then start empty and the global box stays disabled.
    TachoStyle* own = view ? &view->renderer().style() : nullptr;
    general_ = new TachoConfigGeneral(pages, view);
    thresholdsPage_ = new gw::Panel(pages);
    thresholdsPage_->SetName("TachoConfigThresholds");
    thresholds_ = new GaugeThresholdsPanel(thresholdsPage_);
    auto* thresholdSizer = new wxBoxSizer(wxVERTICAL);
    thresholdSizer->Add(thresholds_, 1, wxEXPAND);
    thresholdsPage_->SetSizer(thresholdSizer);
    colours_ = new TachoStylePage(pages, "TachoConfigColours", tachoColourPageKeys(), own);
    appearance_ =
        new TachoStylePage(pages, "TachoConfigAppearance", tachoAppearancePageKeys(), own);
    tabs_->addPage(general_, gw::ClientTabInfo(translate(String("General"))));
    // The tab's caption as it has always been spelt.
    tabs_->addPage(thresholdsPage_, gw::ClientTabInfo(translate(String("Thesholds"))));
    tabs_->addPage(colours_, gw::ClientTabInfo(translate(String("Colours"))));
    tabs_->addPage(appearance_, gw::ClientTabInfo(translate(String("Appearance"))));
    // Called after the last addPage, so that all four pages count.
    tabs_->fitToPages();

    editGlobal_ = new gw::CheckBox(this, translate(String("Edit Global Settings")));
    // Global settings are the parent of the view's own style, so a style without a parent has
    // nothing to switch to.
    editGlobal_->Enable(own && own->parent());
    okButton_ = gw::makeOkButton(this);
    const auto& ids = korr::helpIdRegistry.TachoConfigDialog;
    korr::AssignHelpId(*ids.title, titleEdit_);
    korr::AssignHelpId(*ids.tabs, tabs_);
    korr::AssignHelpId(*ids.pageGeneral, general_);
    korr::AssignHelpId(*ids.pageThresholds, thresholdsPage_);
    korr::AssignHelpId(*ids.pageColours, colours_);
    korr::AssignHelpId(*ids.pageAppearance, appearance_);
    korr::AssignHelpId(*ids.editGlobal, editGlobal_);
    korr::AssignHelpId(*ids.okButton, okButton_);

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(titleEdit_, 0, wxEXPAND | wxBOTTOM, border);
    column->Add(tabs_, 1, wxEXPAND | wxBOTTOM, border);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(editGlobal_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer(1);
    bottom->Add(okButton_, 0);
    column->Add(bottom, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, border);
    SetSizer(outer);
    // The default size. It is set before the user settings are loaded further down, so a stored
    // geometry can replace it.
    SetSize(gw::scaleByDpi(this, 380, 500));

    korr::GuardedPtr<TachoConfigDialog> self(this);
    // This handler and the view's titleChanged handler below feed each other. Each compares before
    // it writes, which ends the round trip: a title typed here is set on the view, and the echo
    // finds the edit already equal.
    titleEdit_->textChanged.connect(this, [this](const String& text) {
        if (refreshing_)
            return;
        if (TachoView* v = view_.get())
            if (v->title() != text)
                v->setTitle(text);
    });
    // This signal belongs to the view, which can outlive the dialog. The connection is therefore
    // kept for the destructor to cut, and the lambda goes through a guarded pointer instead of
    // this.
    if (view)
        titleConnection_ = view->titleChanged().connect([self](const String& title) {
            if (self && String(self->titleEdit_->GetValue()) != title)
                self->titleEdit_->setText(title);
        });
    editGlobal_->changed.connect(this, [this](bool on) { setEditGlobal(on); });
    thresholds_->changed.connect(this, [this] {
        if (refreshing_)
            return;
        if (TachoView* v = view_.get()) {
            GaugeThresholdList list;
            // The panel's complete list is read and replaces the renderer's, whichever threshold
            // was changed.
            thresholds_->thresholds(list);
            v->renderer().setThresholds(list);
        }
    });
    // There is nothing left to commit at this point, because each edit was stored when it was
    // made.
    okButton_->clicked.connect(this, [this] { accept(); });

    // The settings entries refer to this window and to the grids of the style pages, so the pages
    // must exist before they are made.
    settings_.push_back(gw::GeometrySetting(String("TachoConfigDialog/geometry"), this));
    settings_.push_back(
        gw::GridColumnsSetting(*colours_->grid(), String("TachoConfigDialog/colours/columns")));
    settings_.push_back(gw::GridColumnsSetting(*appearance_->grid(),
                                               String("TachoConfigDialog/appearance/columns")));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
    closed.connect(this, [this] { saveSettings(); });
    refresh();
    // The first fill isn't counted, so refreshes_ holds only the refreshes after construction.
    refreshes_ = 0;
}

TachoConfigDialog::~TachoConfigDialog()
{
    titleConnection_.disconnect();
    // Covers a dialog destroyed without a closed signal; after a normal close the call returns at
    // once.
    saveSettings();
    // The entries refer to the dialog and its grids, so they are dropped while those windows still
    // exist.
    settings_.clear();
}

void TachoConfigDialog::saveSettings()
{
    if (saved_)
        return;
    // Set even when no user settings are installed, so only the first call can save: the state at
    // closing is kept and the destructor doesn't write it again.
    saved_ = true;
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

void TachoConfigDialog::refresh()
{
    // A refresh asked for while one is running is dropped, which stops a control's signal from
    // leading back in here.
    if (refreshing_)
        return;
    TachoView* view = view_.get();
    // Once the view is gone the controls keep what they last showed.
    if (!view)
        return;
    refreshing_ = true;
    ++refreshes_;
    general_->load();
    thresholds_->setThresholds(view->renderer().thresholds());
    // The style pages reread whichever style they show at the moment, own or global; a refresh
    // doesn't change that choice.
    colours_->reload();
    appearance_->reload();
    if (String(titleEdit_->GetValue()) != view->title())
        titleEdit_->setText(view->title());
    refreshing_ = false;
}

void TachoConfigDialog::setEditGlobal(bool on)
{
    TachoView* view = view_.get();
    TachoStyle* own = view ? &view->renderer().style() : nullptr;
    TachoStyle* global = own ? own->parent() : nullptr;
    // Both conditions count: a checked box without a parent style leaves everything on the view's
    // own style.
    const bool global_shown = on && global;
    // These two pages write to the view's own renderer and style whatever the box says, so they
    // are disabled while the global style is shown.
    general_->Enable(!global_shown);
    thresholdsPage_->Enable(!global_shown);
    TachoStyle* shown = global_shown ? global : own;
    // With the view gone this passes null, which empties both grids.
    colours_->showStyle(shown);
    appearance_->showStyle(shown);
}

} // namespace txcore
