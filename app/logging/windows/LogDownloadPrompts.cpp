/*
 * Asks the two questions of a log download and keeps their answers. The rate dialog takes its
 * starting number from the user settings or, when they give 0, from the rate object, and shows it
 * in a combo box or a number edit. Its two answer buttons set the rate first, then update the map
 * of remembered answers, and end the modal loop last. The destructor writes the rate to the
 * settings, where the next dialog for the same definition name finds it. The erase question has no
 * state of its own: its button ids are turned into an action number by eraseActionFor.
 */
#include "app/logging/windows/LogDownloadPrompts.h"

#include "app/logging/windows/OpenLogIn.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <wx/combobox.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// One map serves the whole program. It is made on first use, so it doesn't depend on the order in
// which other statics are set up. There is no lock, hence the main thread rule.
std::map<korr::String, std::int32_t>& rememberedRates()
{
    static std::map<korr::String, std::int32_t> rates;
    return rates;
}

// Without an ECU or a definition the name is empty, and such dialogs then share one remembered
// answer and one settings key.
korr::String definitionName(vellora::Ecu* ecu)
{
    vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
    return vdf ? vdf->name() : korr::String();
}

// Binds the window to its help id; the window keeps its own label.
void bindPromptHelp(const char* id, wxWindow* window)
{
    // Read before the help id is assigned, because the assignment may replace the caption. Only
    // the three types tested below get it back.
    const wxString label = window->GetLabel();
    const bool labelled = dynamic_cast<korr::gui::wx::Label*>(window) ||
                          dynamic_cast<korr::gui::wx::Button*>(window) ||
                          dynamic_cast<korr::gui::wx::CheckBox*>(window);
    // A failed binding costs the window its help but doesn't stop the dialog from being built.
    try {
        korr::assignHelpId(id, window);
    } catch (const std::exception&) {
        return;
    }
    if (labelled)
        window->SetLabel(label);
}

// A definition named "ABC" gives "TransferRateSwitchDialog/ABC/rate". lastRate reads and the
// destructor writes through this one function, so both use the same key.
korr::String rateKey(const korr::String& name)
{
    return korr::String("TransferRateSwitchDialog/%0/rate").arg(name).str();
}

// The leading decimal digits of the text, 0 without any.
std::int32_t leadingNumber(const korr::String& text)
{
    const std::string s = text.toUtf8();
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        // "500000 baud" gives 500000, while a leading space or minus sign gives 0. Capping at
        // every digit keeps the 64-bit product from overflowing however long the text is.
        value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(value);
}

// NaN and the infinities become 0, since converting them to an integer is undefined. Other values
// are cut toward zero and held in range: 9.9 gives 9, and 3e9 gives 2147483647.
std::int32_t truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

} // namespace

std::optional<std::int32_t> rememberedTransferRate(const korr::String& name)
{
    auto& rates = rememberedRates();
    auto it = rates.find(name);
    if (it == rates.end())
        return std::nullopt;
    // A remembered 0 is a real answer, "Don't Switch", and differs from the empty result, which
    // means that nothing was remembered.
    return it->second;
}

void forgetRememberedTransferRates()
{
    rememberedRates().clear();
}

// ---- BaudRateEditorTarget ----

BaudRateEditorTarget::BaudRateEditorTarget(vellora::EcuObject* rateObject, std::int32_t baseRate,
                                           vellora::Ecu* ecu)
    : object_(rateObject), ecu_(ecu)
{
    // Without an object the range and value stay 0, text() is empty and setText does nothing.
    if (!object_)
        return;
    minimum_ = object_->minimum(ecu_).toDouble();
    maximum_ = object_->maximum(ecu_).toDouble();
    // Both comparisons are strict. With a range of 9600 to 1000000, a base rate of 500000 raises
    // the minimum to 500000; a base of 1000000 or more changes nothing, so the range can't
    // collapse or turn over.
    if (baseRate > minimum_ && baseRate < maximum_)
        minimum_ = baseRate;
    value_ = object_->peekRaw(0, ecu_).toDouble();
}

void BaudRateEditorTarget::setText(const korr::String& text)
{
    if (!object_)
        return;
    bool ok = false;
    // The rate object does the conversion. Text it can't convert leaves the value as it was.
    const vellora::Var raw = object_->textToRaw(text, ok, ecu_);
    if (ok)
        setValue(raw.toDouble());
}

void BaudRateEditorTarget::setPosition(double position)
{
    // Position 0 is the minimum and 1 the maximum: 0.25 in a range of 500000 to 1000000 gives
    // 625000. Positions outside 0 to 1 end at the nearer limit through setValue.
    setValue(minimum_ + (maximum_ - minimum_) * position);
}

void BaudRateEditorTarget::setValue(double value)
{
    // std::clamp needs a lower bound that isn't above the upper one, so an empty or reversed range
    // applies no limit.
    if (maximum_ > minimum_)
        value = std::clamp(value, minimum_, maximum_);
    value_ = value;
}

korr::String BaudRateEditorTarget::text() const
{
    if (!object_)
        return korr::String();
    // The fraction is dropped for the text only; value_ keeps it.
    return object_->rawToText(vellora::Var::ofInt64(static_cast<std::int64_t>(value_)), ecu_);
}

double BaudRateEditorTarget::position() const
{
    // An empty range reports 0 instead of dividing by zero.
    return maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0.0;
}

void BaudRateEditorTarget::step(int n)
{
    setValue(value_ + n);
}

// ---- TransferRateSwitchDialog ----

TransferRateSwitchDialog::TransferRateSwitchDialog(wxWindow* parent,
                                                   const TransferRateRequest& request,
                                                   vellora::Ecu* ecu)
    : gw::Dialog(parent, applicationDisplayName(), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                 wxID_ANY, "TransferRateSwitchDialog"),
      request_(request)
{
    // Must stay ahead of the code below, which uses the object without another test.
    if (!request_.baudObject)
        throw korr::Exception(korr::String("No rate channel provided."));
    name_ = definitionName(ecu);
    initialRate_ = lastRate(name_);
    if (initialRate_ == 0)
        initialRate_ = truncated(request_.baudObject->peekRaw(0, ecu).toDouble());
    std::vector<korr::String> choices;
    // No enumeration leaves the list empty, which leads to the number edit below.
    if (vellora::Enumeration* e = request_.baudObject->enumeration(ecu))
        for (int i = 0; i < e->count(); ++i)
            choices.push_back(e->text(i));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* main = new gw::Label(this, korr::String("Switch Data Transfer Rate?"));
    bindPromptHelp("TransferRateSwitchDialog/mainLabel", main);
    main->SetFont(gw::headingFont(this));
    main->SetForegroundColour(gw::headingColourFor(*this));
    sizer->Add(main, 0, wxALL | wxEXPAND, FromDIP(10));
    auto* content = new gw::Label(
        this,
        korr::String("The ECU support switching to a higher data transfer rate.  Switching to "
                     "a higher speed may reduce transfer time but may also result in "
                     "excessive comms errors."));
    content->setWrap(true);
    bindPromptHelp("TransferRateSwitchDialog/contentLabel", content);
    sizer->Add(content, 0, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(10));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* rateLabel = new gw::Label(this, korr::String("Rate"));
    bindPromptHelp("TransferRateSwitchDialog/rateLabel", rateLabel);
    row->Add(rateLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    if (choices.size() < 2) {
        // The target only supplies the limits here. What the user types stays in the edit, and
        // onSwitch reads it from there.
        target_ = new BaudRateEditorTarget(request_.baudObject,
                                           static_cast<std::int32_t>(request_.rate), ecu);
        edit_ = new gw::SpinBox(
            this, truncated(target_->minimum()),
            std::max(truncated(target_->maximum()), truncated(target_->minimum())), initialRate_);
        bindPromptHelp("TransferRateSwitchDialog/rateEdit", edit_);
        row->Add(edit_, 1, wxEXPAND);
    } else {
        // The box isn't read-only, so a rate outside the list can be typed; that is why onSwitch
        // parses the text instead of using the selection.
        combo_ = new wxComboBox(this, wxID_ANY);
        const korr::String wanted(std::to_string(initialRate_));
        for (const korr::String& text : choices)
            combo_->Append(text);
        // The match is on the exact text: 500000 selects "500000" but not "500000 baud". Without a
        // match nothing is selected.
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == wanted)
                combo_->SetSelection(static_cast<int>(i));
        bindPromptHelp("TransferRateSwitchDialog/rateCombo", combo_);
        row->Add(combo_, 1, wxEXPAND);
    }
    sizer->Add(row, 0, wxALL | wxEXPAND, FromDIP(10));
    remember_ =
        new gw::CheckBox(this, korr::String("Remember this choice for %0 until %1 is restarted")
                                   .arg(name_)
                                   .arg(applicationDisplayName())
                                   .str());
    bindPromptHelp("TransferRateSwitchDialog/useUntilRestart", remember_);
    sizer->Add(remember_, 0, wxLEFT | wxRIGHT | wxEXPAND, FromDIP(10));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    switch_ = new gw::Button(this, korr::String("Switch"), 0, wxID_OK);
    dontSwitch_ = new gw::Button(this, gw::loadIcon("skip.png"), korr::String("Don't Switch"));
    auto* cancel = new gw::Button(this, korr::String("Cancel"), 0, wxID_CANCEL);
    bindPromptHelp("TransferRateSwitchDialog/okButton", switch_);
    bindPromptHelp("TransferRateSwitchDialog/dontSwitch", dontSwitch_);
    bindPromptHelp("TransferRateSwitchDialog/cancelButton", cancel);
    for (wxWindow* b : {static_cast<wxWindow*>(switch_), static_cast<wxWindow*>(dontSwitch_),
                        static_cast<wxWindow*>(cancel)})
        buttons->Add(b, 0, wxLEFT, FromDIP(6));
    sizer->Add(buttons, 0, wxALL | wxEXPAND, FromDIP(10));
    SetSizerAndFit(sizer);
    switch_->SetDefault();
    // The OK button's own binding would end the dialog before the rate is
    // read: its click is taken here.
    switch_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onSwitch(); });
    dontSwitch_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDontSwitch(); });
    SetMinSize(wxSize(FromDIP(380), GetBestSize().y));
    // 360 plus the 10 on either side makes the minimum width of 380. Wrapping changes the height
    // of the text, so the window is fitted again afterwards.
    content->Wrap(FromDIP(360));
    Fit();
    // Loaded after Fit, which would otherwise undo a restored size. Centring comes last and
    // decides the position.
    if (korr::ISettings* user = korr::installedUserSettings()) {
        auto geometry =
            gw::GeometrySetting(korr::String("TransferRateSwitchDialog/geometry"), this);
        geometry->load(*user);
    }
    CentreOnParent();
}

TransferRateSwitchDialog::~TransferRateSwitchDialog()
{
    // The window still exists at this point, so its geometry can be read.
    if (korr::ISettings* user = korr::installedUserSettings()) {
        gw::GeometrySetting(korr::String("TransferRateSwitchDialog/geometry"), this)->save(*user);
        user->setValue(rateKey(name_), korr::Variant(static_cast<int>(rate_)));
    }
}

int TransferRateSwitchDialog::ShowModal()
{
    // The lambda names the base class's ShowModal; a plain call would come back to this override
    // without end.
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

std::optional<std::int32_t> TransferRateSwitchDialog::rememberedRate(vellora::Ecu* ecu)
{
    return rememberedTransferRate(definitionName(ecu));
}

std::int32_t TransferRateSwitchDialog::lastRate(const korr::String& name)
{
    korr::ISettings* user = korr::installedUserSettings();
    if (!user)
        return 0;
    bool ok = false;
    const int value = user->value(rateKey(name)).toInt(&ok);
    return ok ? value : 0;
}

// Exactly one of the two edits exists. The rate is set before the loop ends, so the caller can
// read it as soon as ShowModal returns. Combo text without leading digits gives 0, the same as not
// switching.
void TransferRateSwitchDialog::onSwitch()
{
    if (combo_)
        rate_ = leadingNumber(korr::String(combo_->GetValue()));
    else
        rate_ = edit_ ? edit_->value() : 0;
    rememberChoice();
    endModal(wxID_OK);
}

// Ending with OK tells this answer apart from Cancel, which passes through neither handler and so
// leaves the remembered answers untouched.
void TransferRateSwitchDialog::onDontSwitch()
{
    rate_ = 0;
    rememberChoice();
    endModal(wxID_OK);
}

void TransferRateSwitchDialog::rememberChoice()
{
    // An unticked box also removes an earlier answer for this definition, and a ticked one keeps a
    // 0 as well.
    if (remember_->GetValue())
        rememberedRates()[name_] = rate_;
    else
        rememberedRates().erase(name_);
}

// ---- LogDownloadEraseDialog ----

namespace {

// The ids given here are the ones eraseActionFor tests. A further choice needs a case there too,
// or it counts as cancel.
gw::TaskDialogInfo eraseInfo()
{
    gw::TaskDialogInfo info;
    info.title = korr::String("Erase Log?");
    info.heading = korr::String("Erase the logged data in the ECU?");
    info.icon = gw::loadIcon("delete.48x48.png");
    gw::TaskDialogInfo::addButton(info.commandLinks, wxID_DEFAULT, korr::String("Don't Erase"),
                                  gw::ButtonDescription::kDefault, 0, gw::loadIcon("skip.png"),
                                  korr::String("Log file will be retained by the ECU."));
    gw::TaskDialogInfo::addButton(info.commandLinks, wxID_DELETE, korr::String("Erase ECU"), 0, 0,
                                  gw::loadIcon("delete.png"),
                                  korr::String("Log will erased from the ECU."));
    gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
    return info;
}

} // namespace

LogDownloadEraseDialog::LogDownloadEraseDialog(wxWindow* parent)
    : gw::TaskDialog(parent, eraseInfo())
{}

int eraseActionFor(int endId)
{
    if (endId == wxID_DELETE)
        return 1;
    if (endId == wxID_DEFAULT)
        return 0;
    // Closing the window or an unknown id lands here, so only the explicit erase button can lead
    // to erasing.
    return 2;
}

} // namespace txcore
