#include "app/dashboard/controls/SignalGenView.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/dashboard/controls/ControlScript.h"
#include "app/dashboard/controls/ScriptPropertyPolicy.h"
#include "app/docking/model/DockArchive.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/GridPanels.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/scripting/ViewScript.h"
#include "app/scripting/WindowScript.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/foundation/ui/SmartColour.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/EncoderKnobRenderer.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SpinBox.h"
#include "gui/windows/AppMessageBox.h"

#include <cmath>

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;
namespace audio = korr::platform::audio;

const wchar_t* const SignalGenView::kDefaultScript =
    L"function onFrequencyChanged() {\n    trace(view.frequency);\n}\n";

const std::vector<unsigned> SignalGenView::kCandidateRates = {22050, 44100,  48000, 88200,
                                                              96000, 176400, 192000};

namespace {

// The waveform's cells lie in a region sized for the most cells at once, so
// that the table's memory is kept when the size goes down and up again.
constexpr std::uint32_t kCellBytes = 4;
constexpr std::uint32_t kWaveformBase = 0;
constexpr std::uint32_t kValueRate = 100;
// Float, least significant byte first.
constexpr std::uint32_t kFloatType = 1;
// Right-aligned text (wxTE_RIGHT).
constexpr long kFrequencyEditStyle = 0x200;

String deviceText(const audio::DeviceInfo& device)
{
    return String("[%1] (I:%3 O:%4) %2")
        .arg(String::fromUtf8(device.hostApi))
        .arg(String::fromUtf8(device.name))
        .arg(device.maxInputChannels)
        .arg(device.maxOutputChannels);
}

} // namespace

// The script's owner for the editor and the engine: the view's script, its
// frequency as the value.
class SignalGenView::ScriptOwner final : public IValueScript
{
public:
    explicit ScriptOwner(SignalGenView& view) : view_(view) {}

    String scriptSourceName() const override { return view_.title(); }
    String script() const override { return view_.scriptText_; }
    void setScript(const String& text) override { view_.setScript(text); }
    String defaultScript() const override { return String(kDefaultScript); }
    String scriptTitle() const override { return view_.scriptTitle(); }
    JScriptContext* scriptContext() const override { return view_.scriptContext(); }

    korr::Variant scriptValue(JScriptContext&) override { return korr::Variant(view_.frequency()); }
    void setScriptValue(JScriptContext&, const korr::Variant&) override {}
    void onScriptLoaded(JScriptContext&) override
    {
        if (view_.script_)
            view_.script_->lookupFunction(view_.onFrequencyChanged_, "onFrequencyChanged");
    }
    void onScriptUnloaded() override { view_.onFrequencyChanged_.reset(); }

private:
    SignalGenView& view_;
};

template <class F>
void SignalGenView::guarded(F&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        gw::showError(korr::messageOf(error), wxOK | wxICON_ERROR, this);
    }
}

// ---- construction ---------------------------------------------------------------------------

SignalGenView::SignalGenView(wxWindow* parent)
    : AppViewPanel(parent, "SignalGenView"), scriptOwner_(std::make_unique<ScriptOwner>(*this))
{
    setBestSize(gw::scaleByDpi(this, 800, 260));
    buildControls();
    rebuildWaveformTable();
    assignHelpIds();
    fillDeviceList();
    notifyFrequency();
    titleConnection_ = titleChanged().connect([this](const String&) { showCompileError(); });
}

SignalGenView::~SignalGenView()
{
    titleConnection_.disconnect();
    calibrationConnection_.disconnect();
    onFrequencyChanged_.reset();
    script_.reset();
    scriptOwner_.reset();
    if (audioDevice_ && currentChannel_ >= 0)
        audioDevice_->setChannelEnabled(std::size_t(currentChannel_), false);
    audioDevice_.reset();
    valueDevice_.reset();
    grid_->setModel(nullptr);
    graph_->setModel(nullptr);
    grid_->setSession(nullptr);
    graph_->setSession(nullptr);
    model_.reset();
}

void SignalGenView::buildControls()
{
    auto* controls = new gw::Panel(this);
    deviceSelect_ = new gw::DataBoundComboBox<int>(controls);
    channelSelect_ = new gw::DataBoundComboBox<int>(controls);
    objectSelect_ = new korr::MetaObjectSelector(controls);
    objectSelect_->setDialogTitle(translate(String("Select Object")));
    rateSelect_ = new gw::DataBoundComboBox<unsigned>(controls);
    cellCountSpin_ = new gw::SpinBox(controls, int(kMinWaveformCells), int(kMaxWaveformCells), 37);
    interpolateCheck_ = new gw::CheckBox(controls, translate(String("Interpolate")));
    knob_ = new gw::Knob(controls, korr::makeRC<korr::gui::gfx::EncoderKnobRenderer>());
    knob_->setRange(0, 1);
    knob_->suppressSignals(true);
    knob_->setPosition(0.5);
    knob_->suppressSignals(false);
    knob_->SetMinSize(gw::scaleByDpi(this, 64, 64));
    knob_->SetBackgroundColour(gw::SmartColour(15).toWxColour<wxColour>());
    frequencyEdit_ = new gw::DoubleEdit(controls, kFrequencyEditStyle, 0.0);
    frequencyEdit_->SetFont(frequencyEdit_->GetFont().Bold());
    frequencyEdit_->SetMinSize(wxSize(gw::scaleByDpi(this, 60, 0).x, -1));
    enableCheck_ = new gw::CheckBox(controls, translate(String("Enable output")));

    const int border = gw::defaultBorder();
    auto* rows = new wxFlexGridSizer(2, border, border);
    rows->AddGrowableCol(1);
    const auto row = [&](const char* label, wxWindow* field) {
        auto* text = new gw::Label(controls, translate(String(label)));
        rows->Add(text, 0, wxALIGN_CENTRE_VERTICAL);
        rows->Add(field, 1, wxEXPAND);
        return text;
    };
    row("Output Device", deviceSelect_);
    channelLabel_ = row("Channel", channelSelect_);
    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    rows->Detach(channelSelect_);
    channelRow->Add(channelSelect_, 1, wxEXPAND);
    channelRow->Add(objectSelect_, 1, wxEXPAND);
    rows->Insert(3, channelRow, 1, wxEXPAND);
    row("Sample Rate", rateSelect_);
    row("Waveform Size", cellCountSpin_);
    rows->AddSpacer(0);
    rows->Add(interpolateCheck_, 0);

    auto* frequencyRow = new wxBoxSizer(wxHORIZONTAL);
    frequencyRow->Add(knob_, 0, wxRIGHT, border);
    auto* frequencyColumn = new wxBoxSizer(wxVERTICAL);
    frequencyColumn->Add(new gw::Label(controls, translate(String("Frequency"))), 0);
    auto* edit = new wxBoxSizer(wxHORIZONTAL);
    edit->Add(frequencyEdit_, 1, wxALIGN_CENTRE_VERTICAL);
    edit->Add(new gw::Label(controls, translate(String("Hz"))), 0,
              wxALIGN_CENTRE_VERTICAL | wxLEFT, border);
    frequencyColumn->Add(edit, 0, wxEXPAND | wxTOP, border);
    frequencyColumn->Add(enableCheck_, 0, wxTOP, 2 * border);
    frequencyRow->Add(frequencyColumn, 1, wxALIGN_CENTRE_VERTICAL);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(rows, 0, wxEXPAND | wxALL, border);
    column->Add(frequencyRow, 0, wxEXPAND | wxALL, border);
    controls->SetSizer(column);

    grid_ = new korr::TableGridPanel(this);
    grid_->SetMinSize(gw::scaleByDpi(this, 100, 80));
    graph_ = new korr::TableGraphView(this);
    auto* table = new wxBoxSizer(wxVERTICAL);
    table->Add(graph_, 2, wxEXPAND);
    table->Add(grid_, 1, wxEXPAND | wxTOP, border);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(controls, 0, wxEXPAND);
    sizer->Add(table, 1, wxEXPAND | wxALL, border);
    SetSizer(sizer);
    showChannelRow(false);
    if (korr::TableGraphPanel* panel = graph_->graph())
        panel->setInterpolationMode(korr::TableInterpolationMode::None);

    cellCountSpin_->valueChanged.connect(cellCountSpin_, [this](int) { onWaveformSizeChanged(); });
    enableCheck_->toggled.connect(enableCheck_, [this](bool) { onEnableOutput(); });
    deviceSelect_->selectionChanged.connect(deviceSelect_, [this](const int&) { onDeviceChanged(); });
    channelSelect_->selectionChanged.connect(channelSelect_,
                                             [this](const int&) { onChannelChanged(); });
    objectSelect_->objectSelected.connect(objectSelect_,
                                          [this](vellora::MetaObject*) { onObjectChanged(); });
    rateSelect_->selectionChanged.connect(rateSelect_,
                                          [this](const unsigned&) { onSampleRateChanged(); });
    frequencyEdit_->valueChanged.connect(frequencyEdit_,
                                         [this](double hertz) { setFrequency(hertz); });
    interpolateCheck_->toggled.connect(interpolateCheck_, [this](bool) { onInterpolateToggled(); });
    knob_->valueChanged.connect(knob_, [this](double) { onKnobMoved(); });
}

void SignalGenView::assignHelpIds()
{
    const std::pair<const char*, wxWindow*> ids[] = {
        {"SignalGenView/deviceSelect", deviceSelect_},
        {"SignalGenView/channelSelect", channelSelect_},
        {"SignalGenView/objectSelect", objectSelect_},
        {"SignalGenView/samplerate", rateSelect_},
        {"SignalGenView/numCells", cellCountSpin_},
        {"SignalGenView/interpolateCheckbox", interpolateCheck_},
        {"SignalGenView/freqKnob", knob_},
        {"SignalGenView/freqValue", frequencyEdit_},
        {"SignalGenView/enableOutputCheckbox", enableCheck_},
        {"SignalGenView/grid", grid_},
        {"SignalGenView/graph", graph_},
    };
    for (const auto& [id, window] : ids) {
        try {
            korr::assignHelpId(id, window);
        } catch (const std::exception&) {
            // Without the help table the control keeps no tooltip.
        }
    }
}

void SignalGenView::showChannelRow(bool audio)
{
    channelSelect_->Show(audio);
    objectSelect_->Show(!audio);
    channelSelect_->GetParent()->Layout();
    Layout();
}

// ---- the waveform table ---------------------------------------------------------------------

void SignalGenView::rebuildWaveformTable()
{
    const auto cells = std::uint32_t(cellCountSpin_->value());
    grid_->setModel(nullptr);
    graph_->setModel(nullptr);
    model_.reset();
    if (!definition_) {
        definition_ = std::make_shared<vellora::Vdf>();
        definition_->setName(String("SignalGenerator"));
        vellora::Region* region = definition_->createRegion();
        region->setName(String("Waveform"));
        region->setRange(kWaveformBase, kMaxWaveformCells * kCellBytes);
        region->setKind(0);
        region->setPresent(true);
        table_ = definition_->createTable();
        table_->setName(String("Waveform"));
        table_->setDataType(kFloatType);
        table_->setFloatingPoint(true);
        table_->setAddress(kWaveformBase, kCellBytes);
        table_->xAxis().setName(String("Position"));
        table_->xAxis().setStartAndStep(0, 1);
        table_->xAxis().setCount(std::int32_t(cells));
        definition_->finishLoading();
        calibration_ = std::make_shared<vellora::Calibration>(definition_);
        ecu_ = std::make_unique<vellora::Ecu>(vellora::EcuServicesPtr());
        ecu_->setDefinition(definition_.get());
        ecu_->attachCalibration(calibration_);
        privateSession_ = std::make_unique<Session>(
            ecu_.get(), nullptr, Session::kNoViewItems,
            SessionServices(korr::UserSettings::instance()));
        calibrationConnection_ = calibration_->changed.connect(
            [this](const std::vector<vellora::ChangeDetail>&) {
                if (quietEdits_ == 0)
                    sendWaveform();
            });
        grid_->setSession(privateSession_.get());
        graph_->setSession(privateSession_.get());
    } else {
        table_->xAxis().setCount(std::int32_t(cells));
    }
    applyWaveformRange();
    model_ = std::make_unique<korr::MetaObjectModel>(table_, privateSession_.get());
    grid_->setModel(model_.get());
    graph_->setModel(model_.get());
}

void SignalGenView::applyWaveformRange()
{
    if (!table_)
        return;
    double low = -1.0;
    double high = 1.0;
    vellora::MetaObject* target = target_.get();
    if (deviceSelect_->currentValue() == kValueDevice && target) {
        vellora::ICalibration* holder = session() ? session()->calibration() : nullptr;
        low = target->minimum(holder).toDouble();
        high = target->maximum(holder).toDouble();
        if (!std::isfinite(low) || !std::isfinite(high) || low >= high) {
            low = -1.0;
            high = 1.0;
        }
    }
    table_->setRawRange(low, high);
    table_->setPhysicalMin(low);
    table_->setPhysicalMax(high);
    if (model_)
        model_->updateRanges();
}

void SignalGenView::sendWaveform()
{
    waveform_.interpolate = interpolateCheck_->GetValue();
    waveform_.cells.clear();
    const int n = cellCountSpin_->value();
    if (n > 0 && table_)
        for (int i = 0; i < n; ++i)
            waveform_.cells.push_back(float(table_->getReal(i, calibration_.get()).toDouble()));
    if (waveform_.cells.empty())
        waveform_.cells.assign(1, 0.0f);
    if (audioDevice_) {
        if (currentChannel_ >= 0)
            audioDevice_->setWaveform(std::size_t(currentChannel_), waveform_);
    } else if (valueDevice_) {
        valueDevice_->setWaveform(waveform_);
    }
}

// ---- frequency ------------------------------------------------------------------------------

unsigned SignalGenView::sampleRate() const
{
    return rateSelect_->currentValue().value_or(0);
}

double SignalGenView::frequency()
{
    const double half = double(sampleRate() / 2);
    // 0.1 Hz at the left end up to half the rate at the right, logarithmically.
    const double f = 0.1 * std::pow(half / 0.1, knob_->value());
    return std::round(f * 100.0) / 100.0;
}

void SignalGenView::setFrequency(double hertz)
{
    if (hertz == frequency())
        return;
    const double half = double(sampleRate() / 2);
    if (!(half > 0.1)) {
        frequencyEdit_->setValue(frequency());
        return;
    }
    double position = std::log(hertz / 0.1) / std::log(half / 0.1);
    if (std::isnan(position))
        position = 0.0;
    knob_->suppressSignals(true);
    knob_->setPosition(position);
    knob_->suppressSignals(false);
    notifyFrequency();
    layoutModified();
}

void SignalGenView::onKnobMoved()
{
    notifyFrequency();
}

void SignalGenView::notifyFrequency()
{
    const double f = frequency();
    frequencyEdit_->setValue(f);
    sendFrequency();
    if (script_) {
        const korr::GuardedPtr<gw::Panel> self(this);
        script_->prepare();
        if (self && script_ && !onFrequencyChanged_.isEmpty())
            script_->invoke(onFrequencyChanged_, {});
        if (!self)
            return;
    }
    const ViewScriptArgument argument(f);
    fireScriptEvent("frequency_changed", argument);
}

void SignalGenView::sendFrequency()
{
    const double f = frequency();
    if (audioDevice_) {
        if (currentChannel_ >= 0)
            audioDevice_->setFrequency(std::size_t(currentChannel_), f);
    } else if (valueDevice_) {
        valueDevice_->setFrequency(f);
    }
}

// ---- devices --------------------------------------------------------------------------------

void SignalGenView::fillDeviceList()
{
    deviceSelect_->clear();
    deviceSelect_->append(translate(String("[TX] Value")), kValueDevice);
    guarded([&] {
        SignalAudio::ensureReady();
        for (int i = 0; i < SignalAudio::deviceCount(); ++i)
            if (std::optional<audio::DeviceInfo> device = SignalAudio::deviceAt(i))
                deviceSelect_->append(deviceText(*device), i);
    });
}

std::optional<audio::DeviceInfo> SignalGenView::selectedAudioDevice()
{
    const std::optional<int> device = deviceSelect_->currentValue();
    if (!device || *device < 0)
        return std::nullopt;
    SignalAudio::ensureReady();
    return SignalAudio::deviceAt(*device);
}

void SignalGenView::onDeviceChanged()
{
    guarded([&] {
        const std::optional<int> device = deviceSelect_->currentValue();
        if (!device)
            return;
        rateSelect_->clear();
        channelSelect_->clear();
        if (*device == kValueDevice) {
            if (audioDevice_ && currentChannel_ >= 0)
                audioDevice_->setChannelEnabled(std::size_t(currentChannel_), false);
            audioDevice_.reset();
            currentChannel_ = -1;
            rateSelect_->append(String::fromUtf8(std::to_string(kValueRate)), kValueRate);
            rateSelect_->selectData(kValueRate);
            showChannelRow(false);
        } else {
            valueDevice_.reset();
            // Another sound device: the old one's channel falls silent and
            // the view lets it go, so that output follows the choice.
            if (audioDevice_ && audioDevice_->device() != *device) {
                if (currentChannel_ >= 0)
                    audioDevice_->setChannelEnabled(std::size_t(currentChannel_), false);
                audioDevice_.reset();
                currentChannel_ = -1;
            }
            const std::optional<audio::DeviceInfo> info = selectedAudioDevice();
            if (!info)
                return;
            for (unsigned rate : kCandidateRates) {
                const std::optional<audio::StreamParameters> p =
                    SignalAudio::streamParameters(*info, rate);
                if (!p)
                    break;
                if (SignalAudio::isFormatSupported(*p))
                    rateSelect_->append(String::fromUtf8(std::to_string(rate)), rate);
            }
            for (int c = 0; c < info->maxOutputChannels; ++c)
                channelSelect_->append(String::fromUtf8(std::to_string(c + 1)), c);
            showChannelRow(true);
        }
        applyWaveformRange();
        sendFrequency();
        Layout();
    });
}

void SignalGenView::onChannelChanged()
{
    if (currentChannel_ >= 0 && audioDevice_)
        audioDevice_->setChannelEnabled(std::size_t(currentChannel_), false);
    currentChannel_ = channelSelect_->currentValue().value_or(-1);
    sendWaveform();
    sendFrequency();
    if (audioDevice_ && currentChannel_ >= 0)
        audioDevice_->setChannelEnabled(std::size_t(currentChannel_), enableCheck_->GetValue());
}

void SignalGenView::onObjectChanged()
{
    vellora::MetaObject* object = objectSelect_->currentObject();
    target_.object = korr::GuardedPtr<vellora::MetaObject>(object);
    // The model id is the key of the list that holds the object.
    target_.modelId = String();
    for (const auto& guarded : lists_)
        if (korr::AbstractMetaObjectListModel* list = guarded.get(); list && object)
            if (list->objectAt(list->indexOfName(object->name())) == object) {
                target_.modelId = list->key();
                break;
            }
    if (valueDevice_)
        valueDevice_->setTarget(object, [this] {
            return session() ? session()->calibration() : nullptr;
        });
    grid_->setModel(nullptr);
    graph_->setModel(nullptr);
    applyWaveformRange();
    grid_->setModel(model_.get());
    graph_->setModel(model_.get());
    sendWaveform();
    sendFrequency();
    if (!loading_)
        layoutModified();
}

void SignalGenView::onSampleRateChanged()
{
    guarded([&] {
        if (audioDevice_ && audioDevice_->isOpen()) {
            audioDevice_->close();
            openAudioStream();
        }
        if (valueDevice_ && valueDevice_->isRunning())
            valueDevice_->start(sampleRate());
        notifyFrequency();
    });
}

void SignalGenView::onInterpolateToggled()
{
    if (korr::TableGraphPanel* panel = graph_->graph())
        panel->setInterpolationMode(interpolateCheck_->GetValue()
                                        ? korr::TableInterpolationMode::Linear
                                        : korr::TableInterpolationMode::None);
    sendWaveform();
}

void SignalGenView::onWaveformSizeChanged()
{
    rebuildWaveformTable();
    sendFrequency();
    sendWaveform();
}

void SignalGenView::onEnableOutput()
{
    guarded([&] {
        const std::optional<int> device = deviceSelect_->currentValue();
        if (!device)
            return;
        const bool on = enableCheck_->GetValue();
        if (*device == kValueDevice) {
            if (!valueDevice_) {
                if (!on)
                    return;
                valueDevice_ = korr::RefCountedGuardedPtr<TxParameterDevice>(new TxParameterDevice());
            }
            valueDevice_->setTarget(target_.get(), [this] {
                return session() ? session()->calibration() : nullptr;
            });
            if (on) {
                valueDevice_->start(sampleRate());
                sendWaveform();
                sendFrequency();
            } else {
                valueDevice_->stop();
            }
            return;
        }
        const std::optional<audio::DeviceInfo> info = selectedAudioDevice();
        if (!info)
            return;
        if (!audioDevice_) {
            if (!on)
                return;
            audioDevice_ = AudioDevice::forDevice(info->index);
        }
        if (currentChannel_ >= 0) {
            audioDevice_->setFrequency(std::size_t(currentChannel_), frequency());
            audioDevice_->setChannelEnabled(std::size_t(currentChannel_), on);
        }
        sendWaveform();
        sendFrequency();
        if (!audioDevice_->isOpen())
            openAudioStream();
    });
}

void SignalGenView::openAudioStream()
{
    if (!audioDevice_)
        return;
    const std::optional<audio::DeviceInfo> info = SignalAudio::deviceAt(audioDevice_->device());
    const std::optional<audio::StreamParameters> p =
        info ? SignalAudio::streamParameters(*info, sampleRate()) : std::nullopt;
    if (!p)
        throw korr::Exception(translate(String("Failed to generate stream channels")));
    audioDevice_->open(*p);
}

// ---- script members -------------------------------------------------------------------------

std::uint32_t SignalGenView::cellCount()
{
    return std::uint32_t(cellCountSpin_->value());
}

void SignalGenView::setCellCount(std::uint32_t count)
{
    cellCountSpin_->setValue(int(clampWaveformSize(count)));
    onWaveformSizeChanged();
}

bool SignalGenView::isOutputEnabled()
{
    return enableCheck_->GetValue();
}

void SignalGenView::setOutputEnabled(bool on)
{
    enableCheck_->SetValue(on);
    onEnableOutput();
}

vellora::MetaObject* SignalGenView::waveform()
{
    return table_;
}

// ---- AppView --------------------------------------------------------------------------------

IViewScriptTemplate* SignalGenView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::SignalGenerator);
}

void SignalGenView::makeObjectLists()
{
    lists_.clear();
    auto* s = dynamic_cast<korr::ISession*>(session());
    korr::ModelManager* models = s && s->vdf() ? s->modelManager() : nullptr;
    const std::vector<korr::AbstractMetaObjectListModel*> raw =
        models ? models->adjustableObjectLists() : std::vector<korr::AbstractMetaObjectListModel*>();
    for (korr::AbstractMetaObjectListModel* list : raw)
        lists_.emplace_back(list);
    objectSelect_->setLists(raw);
    objectSelect_->setObject(target_.get());
}

void SignalGenView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    makeObjectLists();
    applyWaveformRange();
    if (script_) {
        auto* s = dynamic_cast<korr::ISession*>(session);
        script_->setHolder(session ? session->calibration() : nullptr, s ? s->vdf() : nullptr);
        installScriptGlobals();
        showCompileError();
    }
}

// ---- script ---------------------------------------------------------------------------------

void SignalGenView::setScript(const String& text)
{
    if (text == scriptText_)
        return;
    scriptText_ = text;
    onFrequencyChanged_.reset();
    setControlScript(script_, text, scriptOwner_.get(), static_cast<gw::Panel*>(this), session());
    installScriptGlobals();
    showCompileError();
    Refresh();
    layoutModified();
    scriptOwner_->changed();
}

void SignalGenView::installScriptGlobals()
{
    JScriptContext* context = script_ ? script_->context() : nullptr;
    if (!context)
        return;
    if (IViewPage* page = workPage())
        if (wxWindow* window = page->pageWindow())
            installWindowGlobal(*context, "window", window);
    installViewGlobal(*context, "view", this);
}

void SignalGenView::showCompileError()
{
    // The compile error while there is one, else the view's title.
    const String error = script_ ? script_->compileError() : String();
    const String shown = error.empty() ? title() : error;
    SetToolTip(shown.empty() ? wxString() : wxString(shown));
}

void SignalGenView::editScript()
{
    if (scriptText_.empty())
        setScript(String(kDefaultScript));
    ScriptEditorFrame::open(scriptOwner_.get());
}

IScriptable* SignalGenView::scriptable() const
{
    return scriptOwner_.get();
}

String SignalGenView::scriptTitle()
{
    return title() + String(" - Script");
}

JScriptContext* SignalGenView::scriptContext() const
{
    return script_ ? script_->context() : nullptr;
}

void SignalGenView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* edit =
        model.findOrAddCategory(String("edit"), translate(String("Edit")));
    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self] { return dynamic_cast<SignalGenView*>(self.get()); };
    ScriptPropertyPolicy policy;
    policy.owner = [reach]() -> IScriptable* {
        SignalGenView* view = reach();
        return view ? view->scriptable() : nullptr;
    };
    auto script = korr::makeProperty(
        policy,
        korr::describeProperty(String("script"), translate(String("Script")),
                               translate(String("Edit the signal generator script."))),
        [reach] {
            SignalGenView* view = reach();
            return view ? view->script() : String();
        },
        [reach](const String& text) {
            if (SignalGenView* view = reach())
                view->setScript(text);
        });
    model.addProperty(script.get(), edit);
}

void SignalGenView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                        wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Run from the main loop once the menu has gone, and only while the
    // view lives.
    menu.appendItemWithIcon(
        translate(String("Edit Script...")), gw::loadIconOrNone("script.png"), [self] {
            korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
                if (auto* view = dynamic_cast<SignalGenView*>(self.get()))
                    view->editScript();
            }));
        });
}

void SignalGenView::serialize(korr::Archive& archive)
{
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            if (loading != session())
                setSession(loading);
    AppViewPanel::serialize(archive);
    DockArchiveElement element(L"signalgen", archive);
    if (!element)
        return;
    const bool wasLoading = loading_;
    loading_ = true;
    const bool load = archive.loading();

    String device = deviceSelect_->text();
    korr::transferElement(archive, L"device", device);
    if (!archiveKeepsNames(archive))
        korr::transfer(archive, device);
    if (load) {
        for (int n = 0; n < deviceSelect_->count(); ++n)
            if (deviceSelect_->itemText(n) == device) {
                deviceSelect_->setSelection(n);
                onDeviceChanged();
                break;
            }
    }
    const auto value = [&](const wchar_t* name, auto& v) {
        if (archiveKeepsNames(archive))
            korr::transferElement(archive, name, v);
        else
            korr::transfer(archive, v);
    };
    std::uint32_t channel = std::uint32_t(channelSelect_->currentValue().value_or(-1));
    value(L"channel", channel);
    if (load && channelSelect_->selectData(int(channel)))
        onChannelChanged();

    String object = objectReferenceText(target_);
    value(L"txobject", object);
    if (load && !object.empty()) {
        std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> lists = lists_;
        const ModelIdMetaObject found = findObjectReference(lists, object);
        if (found.get()) {
            objectSelect_->selectObject(found.get());
            onObjectChanged();
        }
    }
    std::uint32_t rate = sampleRate();
    value(L"samplerate", rate);
    if (load && rateSelect_->selectData(rate))
        notifyFrequency();
    double f = frequency();
    value(L"freq", f);
    if (load)
        setFrequency(f);
    bool interpolate = interpolateCheck_->GetValue();
    value(L"interpolate", interpolate);
    if (load) {
        interpolateCheck_->SetValue(interpolate);
        if (korr::TableGraphPanel* panel = graph_->graph())
            panel->setInterpolationMode(interpolate ? korr::TableInterpolationMode::Linear
                                                    : korr::TableInterpolationMode::None);
    }

    SavedWaveform saved;
    if (!load) {
        saved.size = cellCount();
        saved.interpolate = interpolateCheck_->GetValue();
        for (int i = 0; i < int(saved.size); ++i)
            saved.cells.push_back(float(table_->getReal(i, calibration_.get()).toDouble()));
    }
    if (transferWaveform(archive, saved) && load) {
        std::vector<float> cells;
        for (int i = 0; i < cellCountSpin_->value(); ++i)
            cells.push_back(float(table_->getReal(i, calibration_.get()).toDouble()));
        applySavedCells(saved, cells);
        cellCountSpin_->setValue(int(cells.size()));
        rebuildWaveformTable();
        ++quietEdits_;
        for (std::size_t i = 0; i < cells.size(); ++i)
            table_->setReal(vellora::Var::ofFloat(cells[i]), int(i), calibration_.get());
        --quietEdits_;
        sendWaveform();
    }
    String text = scriptText_;
    value(L"script", text);
    if (load)
        setScript(text);
    loading_ = wasLoading;
}

korr::gui::wx::Icon SignalGenView::icon()
{
    return gw::loadIconOrNone("generator.png");
}

String SignalGenView::defaultTitle()
{
    return translate(String("Signal Generator"));
}

void registerSignalGenView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(String("SignalGenView")))
        registry.registerView<SignalGenView>(String("SignalGenView"));
}

} // namespace txcore
