/*
 * Shows the ECU's outputs in a two-page dialog and writes edits straight into calibration options.
 * setSession and the ECU's reset signals lead to scheduleReload, which empties the dialog and
 * posts reload; that parses the definition's text through loadPinConfig and fills the lists.
 * onOutputSelected then looks up the options of the chosen output by name and rebuilds the widgets
 * around them, while changes in the calibration come back through onCalibrationChanged. config_
 * owns the pins, conditions and functions; model rows point into it, and conditionRows_ and
 * functionStatus_ run parallel to its lists. So the model has to be emptied before config_ is
 * replaced, and the parallel lists rebuilt after it.
 */
#include "app/mediator/windows/OutputConfigDialog.h"

#include "app/calmodel/ISession.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/EnumerationCombo.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/TabControl.h"

#include <wx/checklst.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <exception>
#include <string>

namespace txcore {

using korr::String;
using vellora::MetaObject;
namespace gw = korr::gui::wx;

namespace {

// Shared by the handlers that write options directly: onEnableToggled, onHiButton and
// onFunctionChecked.
constexpr std::uint8_t kWriteFlags = 2;

String tr(const char* text)
{
    return korr::translate(String(text));
}

// Prefixes the id with the dialog's name, so "tabs" is registered as "OutputConfigDialog/tabs".
void assignHelp(const char* id, wxWindow* window)
{
    const std::string name = std::string("OutputConfigDialog/") + id;
    korr::AssignHelpId(korr::defineHelpId(name.c_str()), window);
}

// The model field's draw function. It returns true even when there is no device context and
// nothing is drawn. params.info is dereferenced unchecked, so it must be set.
bool drawNode(const OutputPinModelNode& node, korr::FieldTraitsDrawParams& params)
{
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(*params.info);
    if (!info.dc)
        return true;
    info.ensureColours();
    paintOutputPinCell(*info.dc, info.cellRect, info.background, info.textColour, node);
    return true;
}

// The list's rows and the combo's face (the dark theme paints it through
// the renderer's content step) both draw the output as the list does.
class OutputPinRenderer : public korr::ModelTraitsRenderer<OutputPinModel>
{
public:
    using ModelTraitsRenderer::ModelTraitsRenderer;

    // Falls back to the inherited drawing when there is no model or device context, when the text
    // part is not asked for, or when the row is not valid. The row test has to come before
    // at(row), because the face can be drawn with nothing selected.
    void drawContent(korr::ui::GridCellRenderInfo& context, int parts) override
    {
        OutputPinModel* shown = model();
        gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
        const int row = info.row;
        if (!shown || !info.dc || !(parts & korr::ui::kCellPartText) || !shown->isValidRow(row)) {
            ModelTraitsRenderer::drawContent(context, parts);
            return;
        }
        // The background and text colours are read in the next call, so they are filled in first.
        info.ensureColours();
        paintOutputPinCell(*info.dc, info.cellRect, info.background, info.textColour,
                           shown->at(row));
    }
};

} // namespace

// Declares the model's single column. The display text function gives the plain text, while
// drawNode paints the cell with the used-by text as well.
OutputPinModelNodeTraits::OutputPinModelNodeTraits()
{
    auto& field = addField(tr("Output"));
    field.displayTextFunction = [](const OutputPinModelNode& node) { return node.displayText; };
    field.drawFunction = &drawNode;
}

// Pure arithmetic, so it can be checked without a window. For a cell at 0,0 of 200 by 20,
// character height 14, display width 60 and used-by width 80: textY is (20 - 14) / 2 = 3, displayX
// is 5, and usedByX is max(200 - 6 - 80, 0 + 60 + 10) = 114.
OutputPinCellLayout outputPinCellLayout(const wxRect& cell, int charHeight, int displayWidth,
                                        int usedByWidth)
{
    OutputPinCellLayout layout;
    layout.textY = cell.y + (cell.height - charHeight) / 2;
    layout.displayX = cell.x + 5;
    const int right = cell.x + cell.width;
    // The second operand wins when both texts do not fit. With a cell 200 wide at x 0, display
    // width 60 and used-by width 150, it is max(44, 70) = 70: a gap of 5 pixels after the display
    // text, which ends at 65, while the used-by text runs past the right edge.
    layout.usedByX = std::max(right - 6 - usedByWidth, cell.x + displayWidth + 10);
    return layout;
}

void paintOutputPinCell(wxDC& dc, const wxRect& cell, const wxColour& background,
                        const wxColour& text, const OutputPinModelNode& node)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(cell);
    const wxFont plain = dc.GetFont();
    const int displayWidth = dc.GetTextExtent(node.displayText).GetWidth();
    int usedByWidth = 0;
    // wxFont shares its data by reference count and detaches on modification, so SetWeight on this
    // copy leaves the plain font as it was.
    wxFont bold = plain;
    if (!node.usedByText.empty()) {
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        // The used-by text is drawn in bold, so its width must be measured in bold too, or the
        // right alignment would be off. The plain font goes back at once because the character
        // height below is taken from the font that is current then.
        dc.SetFont(bold);
        usedByWidth = dc.GetTextExtent(node.usedByText).GetWidth();
        dc.SetFont(plain);
    }
    const OutputPinCellLayout layout =
        outputPinCellLayout(cell, dc.GetCharHeight(), displayWidth, usedByWidth);
    dc.SetTextForeground(text);
    dc.DrawText(node.displayText, layout.displayX, layout.textY);
    if (!node.usedByText.empty()) {
        dc.SetFont(bold);
        dc.SetTextForeground(*wxRED);
        dc.DrawText(node.usedByText, layout.usedByX, layout.textY);
        // Gives the caller its own font back, since the same device context may go on to paint
        // other cells. Pen, brush and text colour are not restored.
        dc.SetFont(plain);
    }
}

// Builds the two pages and the button row, connects the signals once all widgets exist, and ends
// with onOutputSelected, which puts the page into its state for no selection. No ECU is attached
// until setSession is called.
OutputConfigDialog::OutputConfigDialog(wxWindow* parent)
    : Dialog(parent, tr("Configure Outputs"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(std::make_unique<OutputPinModel>())
{
    const int border = gw::defaultBorder();
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip);
    pageOutputs_ = new gw::Panel(tabs_);
    pageFunctions_ = new gw::Panel(tabs_);

    // ---- Outputs ----
    outputSelect_ = new gw::ModelComboBox(pageOutputs_, wxCB_READONLY);
    outputSelect_->setModel(model_.get());
    outputSelect_->setCellRenderer(new OutputPinRenderer(model_.get()));
    outputSelect_->SetPopupMaxHeight(180);
    // The callback is a plain function plus a context pointer, so the lambda captures nothing and
    // gets the dialog as self. With no valid selection it returns without drawing. The destructor
    // has to unset it because it reads model_.
    outputSelect_->setPaintCallback(this, [](void* self, wxDC& dc, const wxRect& rect) {
        auto* dialog = static_cast<OutputConfigDialog*>(self);
        const korr::ModelIndex index = dialog->outputSelect_->currentIndex();
        if (!dialog->model_->isValidRow(index.row()))
            return;
        dc.SetFont(dialog->outputSelect_->GetFont());
        paintOutputPinCell(dc, rect, dialog->outputSelect_->GetBackgroundColour(),
                           dialog->outputSelect_->GetForegroundColour(),
                           dialog->model_->at(index.row()));
    });
    nameEdit_ = new gw::TextEdit(pageOutputs_, String());
    conditionsEnable_ = new gw::CheckBox(pageOutputs_, tr("Active"));
    conditionsPanel_ = new gw::Panel(pageOutputs_);
    // Four columns per condition: name, direction button, editor and units. The editor's column,
    // index 2, takes the spare width. rebuildConditions must add exactly four items per row to
    // keep the columns aligned.
    conditionsGrid_ = new wxFlexGridSizer(4, 5, 5);
    conditionsGrid_->AddGrowableCol(2);
    conditionsPanel_->SetSizer(conditionsGrid_);
    switchedInputEnable_ = new gw::CheckBox(pageOutputs_, tr("Switched Input"));
    switchedInput_ = new gw::TEnumerationCombo<gw::ComboBox>(pageOutputs_);
    functionsEnable_ = new gw::CheckBox(pageOutputs_, tr("Functions"));
    functionsCheckList_ =
        new wxCheckListBox(pageOutputs_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                           wxDefaultValidator, wxT("listBox"));
    functionsCheckList_->SetMinSize(gw::scaleByDpi(this, 150, 150));

    auto* outputBox = new gw::DivBoxSizer(pageOutputs_, tr("Output"));
    auto* outputGrid = new wxFlexGridSizer(2, 5, 5);
    outputGrid->AddGrowableCol(1);
    outputGrid->Add(new gw::Label(pageOutputs_, tr("Output")), 0, wxALIGN_CENTER_VERTICAL);
    outputGrid->Add(outputSelect_, 1, wxEXPAND);
    outputGrid->Add(new gw::Label(pageOutputs_, tr("Name")), 0, wxALIGN_CENTER_VERTICAL);
    outputGrid->Add(nameEdit_, 1, wxEXPAND);
    outputBox->Add(outputGrid, 0, wxEXPAND | wxLEFT, border);
    auto* conditionsBox = new gw::DivBoxSizer(pageOutputs_, tr("Conditions"));
    conditionsBox->Add(conditionsEnable_, 0, wxLEFT | wxBOTTOM, border);
    conditionsBox->Add(conditionsPanel_, 0, wxEXPAND | wxLEFT, border);
    auto* switchRow = new wxBoxSizer(wxHORIZONTAL);
    switchRow->Add(switchedInputEnable_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    switchRow->Add(switchedInput_, 1, wxEXPAND);
    conditionsBox->Add(switchRow, 0, wxEXPAND | wxLEFT | wxTOP, border);
    conditionsBox->Add(functionsEnable_, 0, wxLEFT | wxTOP, border);
    conditionsBox->Add(functionsCheckList_, 1, wxEXPAND | wxLEFT | wxTOP, border);
    auto* outputsSizer = new wxBoxSizer(wxVERTICAL);
    outputsSizer->Add(outputBox, 0, wxEXPAND | wxALL, border);
    outputsSizer->Add(conditionsBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    pageOutputs_->SetSizer(outputsSizer);

    // ---- Functions ----
    functionSelect_ = new gw::ComboBox(pageFunctions_, wxCB_READONLY);
    functionSubPanel_ = new gw::Panel(pageFunctions_);
    // Three columns per option: name, editor and units, with the editor's column, index 1, taking
    // the spare width.
    functionGrid_ = new wxFlexGridSizer(3, 5, 5);
    functionGrid_->AddGrowableCol(1);
    functionSubPanel_->SetSizer(functionGrid_);
    auto* functionBox = new gw::DivBoxSizer(pageFunctions_, tr("Function"));
    functionBox->Add(functionSelect_, 0, wxEXPAND | wxLEFT, border);
    auto* configurationBox = new gw::DivBoxSizer(pageFunctions_, tr("Configuration"));
    configurationBox->Add(functionSubPanel_, 1, wxEXPAND | wxLEFT, border);
    auto* functionsSizer = new wxBoxSizer(wxVERTICAL);
    functionsSizer->Add(functionBox, 0, wxEXPAND | wxALL, border);
    functionsSizer->Add(configurationBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    pageFunctions_->SetSizer(functionsSizer);

    tabs_->addPage(pageOutputs_, gw::ClientTabInfo(tr("Outputs")));
    tabs_->addPage(pageFunctions_, gw::ClientTabInfo(tr("Functions")));

    summaryButton_ = new gw::Button(this, tr("&Summary"));
    okButton_ = new gw::Button(this, tr("&Ok"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(summaryButton_, 0, wxRIGHT, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(okButton_, 0);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(tabs_, 1, wxEXPAND);
    all->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(all);

    assignHelp("tabs", tabs_);
    assignHelp("pageOutputs", pageOutputs_);
    assignHelp("pageFunctions", pageFunctions_);
    assignHelp("outputSelect", outputSelect_);
    assignHelp("nameEdit", nameEdit_);
    assignHelp("conditionsEnable", conditionsEnable_);
    assignHelp("conditionsPanel", conditionsPanel_);
    assignHelp("switchedInputEnable", switchedInputEnable_);
    assignHelp("switchedInput", switchedInput_);
    assignHelp("functionsEnable", functionsEnable_);
    assignHelp("functionsCheckList", functionsCheckList_);
    assignHelp("functionSelect", functionSelect_);
    assignHelp("functionSubPanel", functionSubPanel_);
    assignHelp("summaryButton", summaryButton_);
    assignHelp("okButton", okButton_);

    okButton_->clicked.connect(this, [this] { accept(); });
    summaryButton_->clicked.connect(this, [this] { showSummary(); });
    outputSelect_->currentChanged.connect(this, [this](korr::ModelIndex) { onOutputSelected(); });
    // The three boxes share one handler, which writes the state of all of them whichever was
    // clicked.
    for (gw::CheckBox* box : {conditionsEnable_, switchedInputEnable_, functionsEnable_})
        box->toggled.connect(this, [this](bool) { onEnableToggled(); });
    functionSelect_->selectionChanged.connect(this, [this](int) { rebuildFunctionPanel(); });
    nameEdit_->textEdited.connect(this, [this](const String& text) { onNameEdited(text); });
    functionsCheckList_->Bind(wxEVT_CHECKLISTBOX,
                              [this](wxCommandEvent& event) { onFunctionChecked(event.GetInt()); });
    // scheduleReload posts this signal to the main thread's queue, so reload runs after the
    // notification that asked for it has returned.
    reloadSignal_.connect(this, [this] { reload(); });

    SetMinSize(gw::scaleByDpi(this, 360, 300));
    Fit();
    onOutputSelected();
}

OutputConfigDialog::~OutputConfigDialog()
{
    // The ECU can outlive the dialog, and its signals hold handlers that capture this. The model
    // is cut off from the combo by hand because members such as model_ are destroyed before the wx
    // base class deletes the child windows.
    disconnectEcu();
    // The combo's face callback and popup read the model: both go first.
    outputSelect_->setPaintCallback(nullptr, nullptr);
    outputSelect_->setModel(nullptr);
}

vellora::Ecu* OutputConfigDialog::ecu() const
{
    return ecu_.get();
}

// Null both without an ECU and with an ECU that has no calibration; callers treat the two alike.
vellora::ICalibration* OutputConfigDialog::image() const
{
    vellora::Ecu* e = ecu();
    return e ? e->calibration() : nullptr;
}

// Null means that the definition has no such option, or that there is no definition or no name.
// Callers build the name from the pin's base, untrimmed, and a suffix: a base of "A " gives "A
// Alt" here, whereas the key for the user's name is the trimmed "A".
MetaObject* OutputConfigDialog::find(const String& name) const
{
    vellora::Vdf* definition = vdf_.get();
    return definition && !name.empty() ? definition->findOption(name, true, false) : nullptr;
}

// Reads an option as a switch: 0 is off, any other value such as 1 or 255 is on. A null option or
// a missing ECU counts as off, so callers for which a missing option means on have to test for
// null first.
bool OutputConfigDialog::nonZero(MetaObject* option) const
{
    vellora::Ecu* e = ecu();
    return option && e && option->readScaled(vellora::SiteIndex{}, e).toDouble() != 0.0;
}

void OutputConfigDialog::disconnectEcu()
{
    if (vellora::Ecu* old = ecu_.get()) {
        old->calChanged.disconnect(this);
        old->definitionReset.disconnect(this);
        old->calibrationReset.disconnect(this);
    }
    // A later successful reload may connect calChanged again only after this is reset, because
    // reload uses the flag to avoid connecting the handler twice.
    changesConnected_ = false;
}

// The old ECU is disconnected before ecu_ changes, as disconnectEcu reaches it through ecu_.
// calChanged is not connected here; that waits for a successful load in reload.
void OutputConfigDialog::setSession(korr::ISession* session)
{
    disconnectEcu();
    ecu_ = session ? session->ecu() : nullptr;
    if (vellora::Ecu* now = ecu_.get()) {
        now->definitionReset.connect(this, [this] { scheduleReload(); });
        now->calibrationReset.connect(this, [this] { scheduleReload(); });
    }
    scheduleReload();
    Refresh();
}

void OutputConfigDialog::scheduleReload()
{
    // Clearing happens on every call, even with a reload already queued, since the options that
    // the widgets show may be about to go away.
    clear();
    if (reloadPending_)
        return;
    reloadPending_ = true;
    korr::postSignalToMainThread(reloadSignal_);
}

void OutputConfigDialog::reload()
{
    // Reset before the work starts, so a notification that arrives during the reload can queue
    // another one.
    reloadPending_ = false;
    ++reloads_;
    vellora::Ecu* e = ecu();
    // Without an ECU or definition the dialog stays open and empty, waiting for the next session
    // or reset signal.
    if (!e || !e->vdf())
        return;
    vdf_ = e->vdf();
    // Three outcomes follow. A text that loads restores the selection and returns; a text with an
    // error shows the message and falls through to the closing code; an empty text goes there
    // without a message.
    const String text = vdf_->pinConfig();
    String error;
    if (!text.empty()) {
        try {
            error = loadPinConfig(text);
        } catch (const std::exception& failure) {
            error = String::fromUtf8(failure.what());
            // An empty error text means success further down, so an exception without a message
            // needs some text to count as a failure.
            if (error.empty())
                error = String("?");
        }
    }
    if (!error.empty()) {
        gw::showError(tr("Invalid output pin configuration XML data in ECU definition file: ") +
                          error,
                      wxOK, this);
    } else if (!text.empty()) {
        // Reloads for the same ECU come through here repeatedly; the flag keeps one connection, so
        // each change is handled once.
        if (!changesConnected_) {
            e->calChanged.connect(this, [this](const std::vector<vellora::ChangeDetail>& changes) {
                onCalibrationChanged(changes);
            });
            changesConnected_ = true;
        }
        if (!lastOutput_.empty()) {
            for (int row = 0; row < model_->count(); ++row)
                if (model_->at(row).displayText == lastOutput_) {
                    outputSelect_->setCurrentIndex(model_->index(row, 0));
                    // Called explicitly, so the page follows the new selection whether or not
                    // setCurrentIndex raises currentChanged.
                    onOutputSelected();
                    break;
                }
        }
        if (!lastFunction_.empty()) {
            for (int n = 0; n < functionSelect_->count(); ++n)
                if (functionSelect_->itemText(n) == lastFunction_) {
                    functionSelect_->setSelection(n);
                    rebuildFunctionPanel();
                    break;
                }
        }
        return;
    }
    clear();
    ecu_ = nullptr;
    vdf_ = nullptr;
    Close();
}

// Empties the lists and drops the option pointers without touching the calibration or the session.
// The remembered texts let reload restore the selection.
void OutputConfigDialog::clear()
{
    wxWindowUpdateLocker frozen(this);
    // Several clears can come before one reload. From the second on the model is already empty,
    // and without this test the remembered texts would be overwritten with empty ones.
    if (model_->count() > 0) {
        lastOutput_ = outputSelect_->text();
        lastFunction_ = functionSelect_->text();
    }
    alt_ = altSwitched_ = switch_ = functionStatusOption_ = nullptr;
    outputSelect_->setCurrentIndex(korr::ModelIndex());
    model_->clear();
    switchedInput_->bind({});
    functionsCheckList_->Clear();
    functionSelect_->clear();
    config_ = OutputPinConfig();
    usage_.clear();
    conditionRows_.clear();
    functionStatus_.clear();
    watched_.clear();
    // Runs after the lists are emptied, so the rebuild methods it calls find no conditions or
    // functions and destroy the old editors and labels without making new ones.
    onOutputSelected();
    switchedInput_->SetValue(wxString());
    functionSelect_->setText(String());
}

// Replaces config_ and the set of watched options, and returns the parser's error. The empty text
// also comes back when the ECU, calibration or definition is missing; config_ is then empty and
// the caller sees a successful load with no outputs.
String OutputConfigDialog::parsePinConfig(const String& xml)
{
    // Nothing shown may point into the lists about to be read again.
    outputSelect_->setCurrentIndex(korr::ModelIndex());
    model_->clear();
    functionSelect_->clear();
    config_ = OutputPinConfig();
    watched_.clear();
    vellora::Ecu* e = ecu();
    vellora::Vdf* definition = vdf_.get();
    if (!e || !e->calibration() || !definition)
        return String();
    const String error = config_.parse(xml, *definition);
    // The watched options decide in onCalibrationChanged whether the output list must be
    // refreshed.
    for (MetaObject* option : config_.watched)
        watched_.addObject(*option);
    return error;
}

String OutputConfigDialog::loadPinConfig(const String& xml)
{
    const String error = parsePinConfig(xml);
    if (!error.empty())
        return error;
    model_->clear();
    for (OutputPin& pin : config_.pins) {
        OutputPinModelNode node;
        node.displayText = pin.name;
        // Points into config_.pins, so that list must not grow, shrink or be replaced while the
        // model has rows.
        node.pin = &pin;
        model_->append(node);
    }
    // The rows must exist before this call, which fills in their user names and used-by texts. The
    // combo then starts with no output selected; reload picks the earlier one afterwards.
    refreshOutputs();
    rebuildConditions();
    fillFunctionSelect();
    outputSelect_->setCurrentIndex(korr::ModelIndex());
    onOutputSelected();
    return String();
}

// usage_ is indexed by pin number, and a null entry means that no option uses the pin. This does
// not touch the model rows, whose used-by texts change in refreshOutputs.
void OutputConfigDialog::updateUsage()
{
    usage_ = config_.usage(ecu());
    outputSelect_->Refresh();
}

void OutputConfigDialog::refreshOutputs()
{
    vellora::ICalibration* cal = image();
    if (!cal)
        return;
    updateUsage();
    for (int row = 0; row < model_->count(); ++row) {
        OutputPinModelNode& node = model_->at(row);
        OutputPin& pin = *node.pin;
        try {
            // The user's name is stored in the calibration under the trimmed base, the same key
            // that onNameEdited writes. A read that throws leaves the name empty and the loop goes
            // on to the next output.
            pin.userName = cal->valueForKey(pin.base.trimmed()).toString();
        } catch (const std::exception&) {
            pin.userName = String();
        }
        node.displayText = OutputPinConfig::displayText(pin);
        // The pin number comes from the parsed text and may be negative or beyond the table. With
        // 8 entries, pin 3 reads usage_[3], while -1 and 8 give null, as for an unused pin.
        MetaObject* user =
            pin.pin >= 0 && std::size_t(pin.pin) < usage_.size() ? usage_[pin.pin] : nullptr;
        node.usedByText = OutputPinConfig::usedByText(user);
        node.usingOption = user;
    }
    // The nodes were changed in place, which the model cannot notice, so its views have to be
    // told.
    model_->emitStructureReset();
    outputSelect_->refreshText();
}

// Null when nothing is selected. The pointer goes into config_.pins and holds until the next clear
// or parse, so fetch it afresh rather than storing it.
OutputConfigDialog::OutputPin* OutputConfigDialog::selectedPin() const
{
    const int row = outputSelect_->currentIndex().row();
    return model_->isValidRow(row) ? model_->at(row).pin : nullptr;
}

// Brings both pages in line with the selected output, or with none. The rebuild methods fetch the
// selection themselves; the enable options are looked up afterwards and must be in place before
// syncEnableBoxes reads them.
void OutputConfigDialog::onOutputSelected()
{
    OutputPin* pin = selectedPin();
    // In wx, ChangeValue sets the text without sending a text event, so showing a name is not
    // taken for the user editing it.
    nameEdit_->ChangeValue(pin ? wxString(pin->userName) : wxString());
    conditionsEnable_->Enable(true);
    rebuildConditions();
    bindSwitchedInput();
    rebuildFunctionList();
    rebuildFunctionPanel();
    alt_ = altSwitched_ = switch_ = functionStatusOption_ = nullptr;
    if (vdf_.get()) {
        const String base = pin ? pin->base : String();
        alt_ = find(base + String("Alt"));
        altSwitched_ = find(base + String("AltSwt"));
        functionStatusOption_ = find(base + String("Func Status"));
    }
    syncEnableBoxes();
}

// Calibration to widgets. An output without the option cannot be switched off, so its box is shown
// checked: a missing option or the value 1 gives checked, the value 0 unchecked.
void OutputConfigDialog::syncEnableBoxes()
{
    conditionsEnable_->SetValue(!alt_ || nonZero(alt_));
    switchedInputEnable_->SetValue(!altSwitched_ || nonZero(altSwitched_));
    functionsEnable_->SetValue(!functionStatusOption_ || nonZero(functionStatusOption_));
    syncFunctionChecks();
    updateEnables();
}

// Greys out controls in steps. An output used by an option loses everything from the Active box
// down; otherwise an unchecked Active box disables the rest, and the switched input and function
// list also depend on their own boxes. The name field stays as it is.
void OutputConfigDialog::updateEnables()
{
    updateUsage();
    bool free = true;
    if (OutputPin* pin = selectedPin())
        if (pin->pin >= 0 && std::size_t(pin->pin) < usage_.size() && usage_[pin->pin])
            free = false;
    conditionsEnable_->Enable(free);
    const bool active = conditionsEnable_->GetValue() && free;
    conditionsPanel_->Enable(active);
    switchedInputEnable_->Enable(active);
    functionsEnable_->Enable(active);
    switchedInput_->Enable(active && switchedInputEnable_->GetValue());
    functionsCheckList_->Enable(active && functionsEnable_->GetValue());
}

// Widgets to calibration, the reverse of syncEnableBoxes. It writes all three boxes, not just the
// one clicked, so the others must already match their options. Options that the definition lacks
// are skipped.
void OutputConfigDialog::onEnableToggled()
{
    vellora::Ecu* e = ecu();
    const auto write = [e](MetaObject* option, bool on) {
        if (option && e)
            (void)option->writeScaled(vellora::Var::ofDouble(on ? 1.0 : 0.0), {}, kWriteFlags, e);
    };
    write(alt_, conditionsEnable_->GetValue());
    write(altSwitched_, switchedInputEnable_->GetValue());
    write(functionStatusOption_, functionsEnable_->GetValue());
    updateEnables();
}

void OutputConfigDialog::relabel(std::size_t index)
{
    ConditionRow& row = conditionRows_[index];
    if (!row.button)
        return;
    // The direction comes from the output's own Hi option if there is one, else from the default
    // in the parsed text. On reads as ">=", off as "<".
    const bool hi = row.hi ? nonZero(row.hi) : config_.conditions[index].defaultHi;
    row.button->SetLabel(hi ? wxT(">=") : wxT("<"));
}

void OutputConfigDialog::rebuildConditions()
{
    wxWindowUpdateLocker frozenPage(pageOutputs_);
    wxWindowUpdateLocker frozenPanel(conditionsPanel_);
    // Passing true also destroys the child windows, which leaves the button pointers in
    // conditionRows_ dangling; the next line replaces them before anything can use them.
    conditionsGrid_->Clear(true);
    conditionRows_.assign(config_.conditions.size(), ConditionRow{});
    OutputPin* pin = selectedPin();
    vellora::Ecu* e = ecu();
    if (pin && e) {
        for (std::size_t i = 0; i < config_.conditions.size(); ++i) {
            const AltCondition& condition = config_.conditions[i];
            ConditionRow& row = conditionRows_[i];
            row.threshold = find(pin->base + condition.base);
            row.hi = find(pin->base + condition.base + String(" Hi"));
            // A condition without a threshold option gets no widgets, but its entry stays with a
            // null button. Indexes into conditionRows_ and config_.conditions therefore keep
            // matching, and the click handler can rely on i.
            if (!row.threshold)
                continue;
            conditionsGrid_->Add(new gw::Label(conditionsPanel_, condition.name), 0,
                                 wxALIGN_CENTER_VERTICAL);
            row.button = new gw::Button(conditionsPanel_, String("<"));
            row.button->SetMinSize(gw::scaleByDpi(this, 22, 22));
            // Without a Hi option there is nothing to write, so the button merely shows the
            // default direction.
            row.button->Enable(row.hi != nullptr);
            row.button->clicked.connect(this, [this, i] { onHiButton(i); });
            conditionsGrid_->Add(row.button, 0, wxALIGN_CENTER_VERTICAL);
            wxWindow* editor = nullptr;
            if (auto* value = dynamic_cast<vellora::ComType*>(row.threshold))
                editor = korr::CreateComTypeEditor(value, conditionsPanel_, vellora::SiteIndex{},
                                                   nullptr, 0, String(), 0, e);
            if (editor) {
                editor->SetBackgroundColour(tabs_->GetBackgroundColour());
                editor->SetMinSize(wxSize(gw::scaleByDpiValue(this, 140), -1));
                conditionsGrid_->Add(editor, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
            } else {
                // Fills the editor's cell when there is no editor. Without it the units would
                // slide into column 2 and shift all the following rows.
                conditionsGrid_->AddStretchSpacer(1);
            }
            auto* units = new gw::Label(conditionsPanel_, row.threshold->units(e));
            // Reserves the width of four digits, so the units columns line up whatever the text
            // is.
            units->SetMinSize(wxSize(units->GetTextExtent(wxT("8888")).GetWidth(), -1));
            conditionsGrid_->Add(units, 0, wxALIGN_CENTER_VERTICAL);
            relabel(i);
        }
    }
    conditionsPanel_->Layout();
    pageOutputs_->Layout();
    Fit();
}

gw::Button* OutputConfigDialog::directionButton(std::size_t index) const
{
    return index < conditionRows_.size() ? conditionRows_[index].button : nullptr;
}

void OutputConfigDialog::onHiButton(std::size_t index)
{
    if (index >= conditionRows_.size())
        return;
    MetaObject* hi = conditionRows_[index].hi;
    vellora::Ecu* e = ecu();
    if (!hi || !e)
        return;
    // Switching on writes the option's own maximum, switching off writes 0. With a maximum of 1
    // the value goes 0, 1, 0; with 255 it goes 0, 255, 0.
    const vellora::Var value = nonZero(hi) ? vellora::Var::ofDouble(0.0) : hi->maximum(e);
    (void)hi->writeScaled(value, {}, kWriteFlags, e);
    // Reads the option back instead of assuming success, so a write that did not take effect
    // leaves the old direction on the button.
    relabel(index);
}

// Attaches the combo to the selected output's "Switch" option. If the option is missing or is not
// an EcuObject the cast gives null, and the combo is bound to neither object nor calibration.
void OutputConfigDialog::bindSwitchedInput()
{
    OutputPin* pin = selectedPin();
    switch_ = pin && vdf_.get() ? find(pin->base + String("Switch")) : nullptr;
    gw::EnumerationBinding binding;
    binding.object = dynamic_cast<vellora::EcuObject*>(switch_);
    binding.calibration = binding.object ? ecu() : nullptr;
    switchedInput_->bind(binding);
}

// List items, functionStatus_ and config_.functions share one order, so an item's number works as
// the index in all three. A function whose option is missing stays in the list with a null status
// and shows unchecked.
void OutputConfigDialog::rebuildFunctionList()
{
    functionsCheckList_->Clear();
    functionStatus_.assign(config_.functions.size(), nullptr);
    if (!vdf_.get())
        return;
    OutputPin* pin = selectedPin();
    const String base = pin ? pin->base : String();
    wxArrayString names;
    for (std::size_t i = 0; i < config_.functions.size(); ++i) {
        names.Add(config_.functions[i].name);
        functionStatus_[i] = find(base + config_.functions[i].optionPostfix);
    }
    functionsCheckList_->Append(names);
    syncFunctionChecks();
}

void OutputConfigDialog::syncFunctionChecks()
{
    const unsigned count = functionsCheckList_->GetCount();
    // Both limits are needed: without a definition, rebuildFunctionList leaves the list box empty
    // while functionStatus_ has one entry per function. Check sends no wxEVT_CHECKLISTBOX, so this
    // does not write anything back.
    for (unsigned i = 0; i < count && i < functionStatus_.size(); ++i)
        functionsCheckList_->Check(i, nonZero(functionStatus_[i]));
}

void OutputConfigDialog::onFunctionChecked(int item)
{
    if (item < 0 || std::size_t(item) >= functionStatus_.size())
        return;
    MetaObject* status = functionStatus_[std::size_t(item)];
    vellora::Ecu* e = ecu();
    if (!status || !e)
        return;
    // The list box has already toggled the item when the event arrives, so IsChecked gives the new
    // state. Checked writes the option's maximum, unchecked writes 0.
    const vellora::Var value = functionsCheckList_->IsChecked(unsigned(item))
                                   ? status->maximum(e)
                                   : vellora::Var::ofDouble(0.0);
    (void)status->writeScaled(value, {}, kWriteFlags, e);
}

// Keeps the order of config_.functions, because rebuildFunctionPanel uses the selection as an
// index into it. The first function is preselected; reload may then switch to the remembered one.
void OutputConfigDialog::fillFunctionSelect()
{
    functionSelect_->clear();
    for (OutputFunction& function : config_.functions)
        functionSelect_->append(function.name, nullptr);
    if (functionSelect_->count() > 0)
        functionSelect_->setSelection(0);
    rebuildFunctionPanel();
}

// Shows one editor row for each editable option of the chosen function. The content does not
// depend on the selected output, but onOutputSelected calls this too, which is how clear gets rid
// of the old editors.
void OutputConfigDialog::rebuildFunctionPanel()
{
    wxWindowUpdateLocker frozen(functionSubPanel_);
    functionGrid_->Clear(true);
    // The combo lists the functions in their order.
    const int selected = functionSelect_->selection();
    OutputFunction* function = selected >= 0 && std::size_t(selected) < config_.functions.size()
                                   ? &config_.functions[std::size_t(selected)]
                                   : nullptr;
    vellora::Ecu* e = ecu();
    if (function && e) {
        for (MetaObject* option : function->options) {
            auto* value = dynamic_cast<vellora::ComType*>(option);
            wxWindow* editor =
                value ? korr::CreateComTypeEditor(value, functionSubPanel_, vellora::SiteIndex{},
                                                  nullptr, 0, String(), 0, e)
                      : nullptr;
            // Tested before the labels are made, so an option without an editor leaves out its
            // whole row and the three columns stay aligned.
            if (!editor)
                continue;
            auto* name = new gw::Label(functionSubPanel_, option->name());
            name->SetMinSize(
                wxSize(name->GetTextExtent(wxT("88888888888888888888")).GetWidth(), -1));
            functionGrid_->Add(name, 0, wxALIGN_CENTER_VERTICAL);
            editor->SetBackgroundColour(tabs_->GetBackgroundColour());
            editor->SetMinSize(wxSize(gw::scaleByDpiValue(this, 140), -1));
            functionGrid_->Add(editor, 1, wxEXPAND);
            auto* units = new gw::Label(functionSubPanel_, option->units(e));
            units->SetMinSize(wxSize(units->GetTextExtent(wxT("8888")).GetWidth(), -1));
            functionGrid_->Add(units, 0, wxALIGN_CENTER_VERTICAL);
        }
    }
    functionSubPanel_->Layout();
    pageFunctions_->Layout();
    Fit();
}

// Updates the pin and its row first and the calibration last, so the list shows the new name even
// if storing it throws.
void OutputConfigDialog::onNameEdited(const String& text)
{
    const int row = outputSelect_->currentIndex().row();
    if (!model_->isValidRow(row))
        return;
    OutputPinModelNode& node = model_->at(row);
    node.pin->userName = text;
    node.displayText = OutputPinConfig::displayText(*node.pin);
    model_->emitStructureReset();
    outputSelect_->refreshText();
    outputSelect_->Refresh();
    vellora::ICalibration* cal = image();
    if (!cal)
        return;
    const String key = node.pin->base.trimmed();
    try {
        // An emptied field removes the entry instead of storing an empty text; refreshOutputs then
        // decides what name, if any, the calibration still gives.
        if (text.empty())
            cal->clearValueForKey(key);
        else
            (void)cal->setValueForKey(key, korr::Variant(text));
    } catch (const std::exception&) {
        // A calibration that keeps no named texts keeps the name in the list only.
    }
}

// An empty change list is taken to mean that anything may have changed. Otherwise a direction
// button is relabelled if the change touches its Hi option, and the output list is refreshed if it
// touches a watched option. The enable boxes are read again in either case.
void OutputConfigDialog::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    for (std::size_t i = 0; i < conditionRows_.size(); ++i) {
        const ConditionRow& row = conditionRows_[i];
        if (!row.button || !row.hi)
            continue;
        vellora::DataRangeList ranges;
        ranges.addObject(*row.hi);
        if (changes.empty() || ranges.touches(changes))
            relabel(i);
    }
    syncEnableBoxes();
    if (changes.empty() || watched_.touches(changes))
        refreshOutputs();
}

// Gives the empty text without a definition. The ECU is passed on even when it is null.
String OutputConfigDialog::buildSummaryHtml()
{
    vellora::Vdf* definition = vdf_.get();
    if (!definition)
        return String();
    return config_.summaryHtml(*definition, ecu());
}

void OutputConfigDialog::showSummary()
{
    wxBusyCursor busy;
    const String html = buildSummaryHtml();
    // Shown without blocking, so the frame outlives this call and is created with new; the dialog
    // is its parent. The page is a snapshot, and later edits do not change it.
    auto* frame = new gw::HtmlPrintFrame(
        this, String(tr("Output Pin Configuration - %1")).arg(String(korr::appName)));
    frame->setPage(html);
    frame->Show();
}

} // namespace txcore
