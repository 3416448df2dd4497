#include "app/logging/windows/InternalLoggingSetupDialog.h"

#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace {

namespace gw = korr::gui::wx;

InternalLoggingSetupDialog* openWindow = nullptr;

constexpr long kStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
constexpr int kFirstChoice = 5103;
constexpr int kSecondChoice = 5104;
constexpr int kCancelChoice = 5101;

enum MenuId
{
    kImportId = wxID_HIGHEST + 400,
    kExportId,
    kInsertId,
    kClearDuplicatesId,
    kSelectNoneId,
};

korr::RgbaColour rgba(const wxColour& c)
{
    return {c.Red(), c.Green(), c.Blue(), 255};
}

vellora::EcuObject* counterpart(vellora::Vdf* definition, vellora::EcuObject& object)
{
    if (!definition)
        return nullptr;
    if (object.asOption())
        return definition->findOption(object.name());
    return definition->findParameter(object.name());
}

} // namespace

wxColour logSlotClassColour(LogSlotClass slotClass, bool rateChanged, const wxColour& text)
{
    wxColour base(0, 0, 255);
    if (rateChanged || slotClass == LogSlotClass::Linear)
        base = wxColour(255, 127, 0);
    else if (slotClass == LogSlotClass::Fast)
        base = wxColour(255, 0, 0);
    else if (slotClass == LogSlotClass::Medium)
        base = wxColour(236, 88, 0);
    const auto mix = [](int a, int b) { return static_cast<unsigned char>((a * 8 + b * 2) / 10); };
    return wxColour(mix(base.Red(), text.Red()), mix(base.Green(), text.Green()),
                    mix(base.Blue(), text.Blue()));
}

InternalLoggingGridTraits::InternalLoggingGridTraits()
{
    const auto current = [this] { return this->current ? this->current() : nullptr; };
    Field& rate = addField(korr::translate("Rate"));
    rate.displayTextFunction = [current](const int& slot) {
        const vellora::InternalLoggingSetup* log = current();
        if (!log)
            return korr::String();
        if (vellora::Option* option = log->rate(slot))
            return option->valueText({});
        return logSlotClassLabel(*log, slot);
    };
    rate.colourFunctions[korr::TextColourRole] = [current](const int& slot,
                                                           korr::RgbaColour& colour) {
        const vellora::InternalLoggingSetup* log = current();
        if (!log)
            return false;
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        if (vellora::Option* option = log->rate(slot)) {
            const bool atDefault =
                option->defaults().empty() || option->readRaw({}) == option->defaults().front();
            colour = atDefault ? rgba(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
                               : rgba(logSlotClassColour(LogSlotClass::Slow, true, text));
            return true;
        }
        colour = rgba(logSlotClassColour(logSlotClass(*log, slot), false, text));
        return true;
    };
    Field& channel = addField(korr::translate("Channel"));
    channel.displayTextFunction = [current](const int& slot) {
        const vellora::InternalLoggingSetup* log = current();
        if (!log || !log->channel(slot) || log->slotComcode(slot).isEmpty())
            return korr::String();
        if (vellora::EcuObject* linked = log->linkedObject(slot))
            return linked->displayName();
        return log->channel(slot)->valueText({});
    };
    channel.colourFunctions[korr::TextColourRole] = [current](const int& slot,
                                                              korr::RgbaColour& colour) {
        const vellora::InternalLoggingSetup* log = current();
        if (!log || log->slotComcode(slot).sizeCode() != 0)
            return false;
        colour = rgba(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return true;
    };
    for (Field& field : fields)
        field.headerDataFunction = [title = field.title](int role) {
            return role == korr::DisplayRole ? korr::Variant(title) : korr::Variant();
        };
}

InternalLoggingSetupDialog::InternalLoggingSetupDialog(wxWindow* parent, ::EcuMediator* mediator)
    : Frame(parent, korr::translate("Internal Logging Setup"), kStyle, wxID_ANY),
      mediator_(mediator), model_(std::make_unique<InternalLoggingGridModel>())
{
    model_->traits().current = [this] { return log(); };
    if (!openWindow)
        openWindow = this;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const int border = gw::defaultBorder();
    buildMenus();

    auto* info = new gw::Label(this, korr::translate("Changing the log list will erase the log."));
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, model_.get());
    gw::attachHeaderView(grid_);
    grid_->setColWidth(0, gw::scaleByDpiValue(this, 120));
    grid_->setColWidth(1, gw::scaleByDpiValue(this, 360));

    auto* rates = new wxFlexGridSizer(2, gw::scaleByDpiValue(this, 4), border);
    const auto caption = [this](const char* text) {
        auto* label = new gw::Label(this, korr::translate(text));
        wxFont font = label->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(font);
        return label;
    };
    runTimeCaption_ = caption("Run Time:");
    fastCaption_ = caption("Fast:");
    mediumCaption_ = caption("Med:");
    slowCaption_ = caption("Slow:");
    runTime_ = new gw::Label(this, korr::String());
    fast_ = new gw::Label(this, korr::String());
    medium_ = new gw::Label(this, korr::String());
    slow_ = new gw::Label(this, korr::String());
    for (auto [c, v] : {std::pair{runTimeCaption_, runTime_}, std::pair{fastCaption_, fast_},
                        std::pair{mediumCaption_, medium_}, std::pair{slowCaption_, slow_}}) {
        rates->Add(c, 0, wxALIGN_CENTER_VERTICAL);
        rates->Add(v, 1, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    }
    rates->AddGrowableCol(1);

    auto* erase = new gw::Button(this, korr::translate("E&rase Log"));
    auto* validate = new gw::Button(this, korr::translate("&Validate List"));
    applyButton_ = new gw::Button(this, korr::translate("&Apply"));
    auto* close = new gw::Button(this, korr::translate("&Close"));
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/infoLabel"), info);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/grid"), grid_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/runTimeLabel"), runTime_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/fastRateLabel"), fast_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/mediumRateLabel"), medium_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/slowRateLabel"), slow_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/eraseLogButton"), erase);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/validateListButton"),
                       validate);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/applyButton"), applyButton_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/closeButton"), close);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(erase, 0, wxRIGHT, border);
    buttons->Add(validate, 0, wxRIGHT, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(applyButton_, 0, wxRIGHT, border);
    buttons->Add(close, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(info, 0, wxEXPAND | wxALL, border);
    column->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(rates, 0, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 600, 500));
    Centre(wxBOTH);

    Bind(wxEVT_CLOSE_WINDOW, &InternalLoggingSetupDialog::onClose, this);
    erase->clicked.connect(this, [this] { eraseLog(); });
    validate->clicked.connect(this, [this] {
        if (validateList())
            gw::AppMessageBox(korr::translate("The Log List is valid."), wxOK | wxICON_INFORMATION,
                              this);
    });
    applyButton_->clicked.connect(this, [this] { apply(); });
    close->clicked.connect(this, [this] { Close(); });

    reload(mediator_ ? mediator_->ecu() : nullptr);
}

InternalLoggingSetupDialog::~InternalLoggingSetupDialog()
{
    if (openWindow == this)
        openWindow = nullptr;
    unregisterResetListener();
    log_.reset();
    working_.reset();
    image_.reset();
}

InternalLoggingSetupDialog* InternalLoggingSetupDialog::open(wxWindow* parent,
                                                             ::EcuMediator* mediator)
{
    if (openWindow) {
        InternalLoggingSetupDialog* old = openWindow;
        openWindow = nullptr;
        old->Destroy();
    }
    auto* window = new InternalLoggingSetupDialog(parent, mediator);
    openWindow = window;
    window->Show();
    window->Raise();
    return window;
}

InternalLoggingSetupDialog* InternalLoggingSetupDialog::instance()
{
    return openWindow;
}

vellora::Ecu* InternalLoggingSetupDialog::target() const
{
    return target_.get();
}

void InternalLoggingSetupDialog::buildMenus()
{
    auto* file = new wxMenu;
    file->Append(kImportId, korr::translate("Import..."),
                 korr::translate("Import an existing setup."));
    file->Append(kExportId, korr::translate("Export..."),
                 korr::translate("Export the internal logging setup."));
    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, korr::translate("Undo\tCtrl-Z"),
                 korr::translate("Undo the last operation."));
    edit->Append(wxID_REDO, korr::translate("Redo\tCtrl-Y"),
                 korr::translate("Redo the last un-done operation."));
    edit->AppendSeparator();
    edit->Append(wxID_CUT, korr::translate("Cu&t\tCtrl-X"), korr::translate("Cut selection"));
    edit->Append(wxID_COPY, korr::translate("&Copy\tCtrl-C"), korr::translate("Copy selection"));
    edit->Append(wxID_PASTE, korr::translate("&Paste\tCtrl-V"), korr::translate("Paste selection"));
    edit->AppendSeparator();
    edit->Append(wxID_SELECTALL, korr::translate("Select &All\tCtrl-A"),
                 korr::translate("Select All"));
    edit->Append(kSelectNoneId, korr::translate("Select &None"), korr::translate("Select None"));
    edit->AppendSeparator();
    edit->Append(kClearDuplicatesId, korr::translate("Clear Duplicates"),
                 korr::translate("Clear any duplicate items."));
    auto* bar = new wxMenuBar;
    bar->Append(file, korr::translate("&File"));
    bar->Append(edit, korr::translate("&Edit"));
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { importSetup(); }, kImportId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { exportSetup(); }, kExportId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { undo(); }, wxID_UNDO);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { redo(); }, wxID_REDO);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { cutSelection(); }, wxID_CUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { copySelection(); }, wxID_COPY);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { paste(); }, wxID_PASTE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { selectAll(); }, wxID_SELECTALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { selectNone(); }, kSelectNoneId);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { clearDuplicates(); }, kClearDuplicatesId);
}

void InternalLoggingSetupDialog::registerResetListener()
{
    vellora::Ecu* ecu = target();
    if (!log_ || !ecu || !log_->resetObject())
        return;
    vellora::EcuObject* reset = counterpart(ecu->vdf(), *log_->resetObject());
    if (!reset)
        return;
    const vellora::EcuDataRef ref = reset->address(-1);
    vellora::DataListener listener;
    listener.address = ref.address;
    listener.size = ref.size;
    listener.page = ref.page;
    listener.requestClass = 3;
    listener.flag = 0;
    try {
        if (ecu->addDataListener(listener)) {
            listenedAddress_ = ref.address;
            listenedSize_ = ref.size;
            listenedPage_ = ref.page;
            listenedTarget_ = ecu;
        }
    } catch (const std::exception&) {
        // Another window of the process reads it already.
    }
}

void InternalLoggingSetupDialog::unregisterResetListener()
{
    if (vellora::Ecu* ecu = listenedTarget_.get()) {
        vellora::DataListener listener;
        listener.address = listenedAddress_;
        listener.size = listenedSize_;
        listener.page = listenedPage_;
        listener.requestClass = 3;
        listener.flag = 0;
        ecu->removeDataListener(listener);
    }
    listenedTarget_.reset();
    listenedAddress_ = vellora::EcuDataRef::kNoAddress;
}

void InternalLoggingSetupDialog::reload(vellora::Ecu* ecu)
{
    unregisterResetListener();
    log_.reset();
    model_->items().clear();
    model_->emitReset();
    working_.reset();
    image_.reset();
    history_.clear();

    auto* source = ecu ? dynamic_cast<vellora::Calibration*>(ecu->calibration()) : nullptr;
    if (ecu && source) {
        image_ = std::make_shared<vellora::Calibration>(*source);
        working_ = std::make_unique<vellora::Ecu>(ecu->servicesPtr());
        working_->attachCalibration(image_);
        working_->setDefinition(image_->definition());
        working_->setCommandHistory(&history_);
        working_->changed.connect(this, [this] { refresh(); });
    }
    const bool newTarget = ecu != target_.get();
    target_ = ecu;
    if (ecu && newTarget) {
        const korr::GuardedPtr<InternalLoggingSetupDialog> self(this);
        const auto again = [self] {
            if (self)
                self->reload(self->mediator_ ? self->mediator_->ecu() : self->target());
        };
        ecu->calibrationReset.connect(this, again);
        ecu->definitionReset.connect(this, again);
    }
    if (working_ && working_->vdf()) {
        try {
            std::vector<vellora::InternalLoggingSetup> setups =
                vellora::internalLoggingSetups(*working_->vdf());
            if (!setups.empty())
                log_.emplace(std::move(setups.front()));
        } catch (const vellora::InvalidInternalLoggingSetup& e) {
            showError(e.message());
        }
    }
    if (log_)
        for (int slot = 0; slot < log_->slotCount(); ++slot)
            model_->items().push_back(slot);
    model_->emitReset();
    registerResetListener();
    refresh();
}

void InternalLoggingSetupDialog::refresh()
{
    grid_->refresh();
    updateRatePanel();
    applyButton_->Enable(hasUnappliedChanges());
    if (wxMenuBar* bar = GetMenuBar()) {
        bar->Enable(wxID_UNDO, history_.canUndo());
        bar->Enable(wxID_REDO, history_.canRedo());
    }
}

void InternalLoggingSetupDialog::updateRatePanel()
{
    const bool linear = log_ && log_->formatCode() == vellora::InternalLoggingSetup::kFormatLinear;
    const bool v006 = log_ && log_->formatCode() == vellora::InternalLoggingSetup::kFormatV006;
    fastCaption_->SetLabel(linear ? korr::translate("Rate:") : korr::translate("Fast:"));
    for (wxWindow* w : {static_cast<wxWindow*>(slowCaption_), static_cast<wxWindow*>(slow_)})
        w->Show(!linear);
    for (wxWindow* w : {static_cast<wxWindow*>(mediumCaption_), static_cast<wxWindow*>(medium_)})
        w->Show(v006);
    vellora::Option* rateOption = log_ ? log_->condition(vellora::LogCondition::Rate) : nullptr;
    LoggingRates rates;
    if (log_ && target() && target()->vdf()) {
        const vellora::Var value = rateOption ? rateOption->readScaled({}) : vellora::Var();
        rates = computeLoggingRates(*log_, target()->vdf()->loggingSize,
                                    value.isUndefined() ? 0.0 : value.toDouble());
    }
    if (!rates.valid) {
        for (gw::Label* label : {runTime_, fast_, medium_, slow_})
            label->SetLabel(korr::translate("Invalid Rate"));
    } else {
        runTime_->SetLabel(loggingRunTimeText(rates.runTime));
        fast_->SetLabel(loggingRateText(rates.fast));
        medium_->SetLabel(loggingRateText(rates.medium));
        slow_->SetLabel(loggingRateText(rates.slow));
    }
    Layout();
}

bool InternalLoggingSetupDialog::hasUnappliedChanges() const
{
    if (!log_ || !working_ || !target())
        return false;
    for (vellora::Option* option : log_->setupObjects()) {
        vellora::EcuObject* there = counterpart(target()->vdf(), *option);
        if (!there || option->readRaw({}) != there->readRaw({}, target()))
            return true;
    }
    return false;
}

bool InternalLoggingSetupDialog::changesEraseLog() const
{
    if (!log_ || !working_ || !target())
        return false;
    for (vellora::Option* option : log_->eraseObjects()) {
        vellora::EcuObject* there = counterpart(target()->vdf(), *option);
        if (there && option->readRaw({}) != there->readRaw({}, target()))
            return true;
    }
    return false;
}

bool InternalLoggingSetupDialog::validateList()
{
    if (!log_)
        return true;
    orderLogSlotsByRate(*log_);
    if (!working_)
        return true;
    if (log_->validate(false))
        return true;
    const bool silent = korr::silentModeDepth() > 0;
    if (!silent || prompts_.ask) {
        if (ask(korr::translate("Invalid log list"), korr::translate("Fix Logging List?")) ==
            kFirstChoice)
            log_->validate(true);
    }
    refresh();
    return false;
}

void InternalLoggingSetupDialog::apply()
{
    if (!working_ || !target() || !log_)
        return;
    const bool erases = changesEraseLog();
    orderLogSlotsByRate(*log_);
    vellora::Ecu* ecu = target();
    ecu->retain();
    for (vellora::Option* option : log_->setupObjects()) {
        vellora::EcuObject* there = counterpart(ecu->vdf(), *option);
        const vellora::Var raw = option->readRaw({});
        if (there && !raw.isUndefined() && raw != there->readRaw({}, ecu))
            there->writeRaw(raw, {}, 2, ecu);
    }
    ecu->release();
    if (erases)
        resetLog();
    refresh();
}

void InternalLoggingSetupDialog::resetLog()
{
    vellora::Ecu* ecu = target();
    if (!log_ || !ecu || !log_->resetObject() || !ecu->commsApi().isReady())
        return;
    vellora::EcuObject* reset = counterpart(ecu->vdf(), *log_->resetObject());
    if (!reset)
        return;
    if (mediator_)
        mediator_->statusMessages().add(korr::translate("Resetting Log"),
                                        vellora::CommsMsgLevel(0));
    ecu->commsApi().writeCacheFlush();
    reset->writeRaw(vellora::Var::ofUInt32(1), {}, 0x1F, ecu);
}

void InternalLoggingSetupDialog::eraseLog()
{
    if (hasUnappliedChanges()) {
        const int answer =
            ask(korr::translate("Erase Log"), korr::translate("Apply Changes Before Erase?"));
        if (answer == kCancelChoice)
            return;
        if (answer == kFirstChoice)
            apply();
    }
    resetLog();
}

void InternalLoggingSetupDialog::importSetup(const korr::String& path)
{
    if (!log_)
        return;
    try {
        if (!working_)
            throw korr::Exception(korr::translate("Invalid ECU structure"));
        if (!working_->vdf())
            throw korr::Exception(korr::translate("ECU definition not selected"));
        LogSetupChannelErrorModel errors;
        importInternalLoggingSetup(*log_, path, errors, *working_->vdf());
        refresh();
        lastErrors_ = nullptr;
        if (errors.count() > 0) {
            auto* window = new InternalLoggingSetupErrorDialog(this, errors);
            lastErrors_ = window;
            window->Show();
        }
    } catch (const std::exception& e) {
        const auto* ke = dynamic_cast<const korr::Exception*>(&e);
        showError(ke ? ke->message() : korr::String::fromUtf8(e.what()));
        refresh();
    }
}

void InternalLoggingSetupDialog::exportSetup(const korr::String& path)
{
    if (!log_)
        return;
    try {
        exportInternalLoggingSetup(*log_, path);
    } catch (const std::exception& e) {
        const auto* ke = dynamic_cast<const korr::Exception*>(&e);
        showError(ke ? ke->message() : korr::String::fromUtf8(e.what()));
    }
}

void InternalLoggingSetupDialog::importSetup()
{
    if (!log_)
        return;
    const korr::String path = prompts_.chooseFile ? prompts_.chooseFile(false) : [this] {
        wxFileDialog dialog(this, korr::translate("Import Internal Logging Setup"), wxString(),
                            wxString(), korr::translate("Logging Setup Files (*.lsf)|*.lsf"),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        return dialog.ShowModal() == wxID_OK ? korr::String(dialog.GetPath()) : korr::String();
    }();
    if (!path.empty())
        importSetup(path);
}

void InternalLoggingSetupDialog::exportSetup()
{
    if (!log_)
        return;
    const korr::String path = prompts_.chooseFile ? prompts_.chooseFile(true) : [this] {
        wxFileDialog dialog(this, korr::translate("Export Internal Logging Setup"), wxString(),
                            wxString(), korr::translate("Logging Setup Files (*.lsf)|*.lsf"),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        return dialog.ShowModal() == wxID_OK ? korr::String(dialog.GetPath()) : korr::String();
    }();
    if (!path.empty())
        exportSetup(path);
}

int InternalLoggingSetupDialog::insertionRow() const
{
    if (grid_->currentRow() >= 0)
        return grid_->currentRow();
    return log_ ? firstEmptyLogSlot(*log_) : -1;
}

std::vector<int> InternalLoggingSetupDialog::selectedRows() const
{
    std::vector<int> rows = grid_->selectionIn(model_.get()).sortedRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= model_->count(); }),
               rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool InternalLoggingSetupDialog::insertObjects(const std::vector<vellora::EcuObject*>& objects)
{
    if (!log_ || !working_)
        return false;
    const wxWindowUpdateLocker frozen(grid_);
    working_->retain();
    bool placed = true;
    for (vellora::EcuObject* object : objects) {
        const int row = insertionRow();
        bool ok = row >= 0 && log_->channel(row);
        if (ok) {
            try {
                ok = log_->linkSlot(row, object);
            } catch (const std::domain_error&) {
                ok = false;
            }
        }
        if (!ok) {
            showError(
                korr::String(korr::translate("Could not insert '%0'")).arg(object->displayName()));
            placed = false;
            break;
        }
        grid_->selectRow(row + 1 < model_->count() ? row + 1 : row);
    }
    working_->release();
    refresh();
    return placed;
}

void InternalLoggingSetupDialog::copySelection()
{
    if (!log_)
        return;
    std::vector<korr::String> names;
    const std::string text = copyLogSlots(*log_, selectedRows(), &names);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(korr::String::fromUtf8(text)));
        wxTheClipboard->Close();
    }
}

void InternalLoggingSetupDialog::deleteSelection()
{
    if (!log_ || !working_)
        return;
    working_->retain();
    for (int row : selectedRows())
        log_->linkSlot(row, nullptr);
    working_->release();
    refresh();
}

void InternalLoggingSetupDialog::cutSelection()
{
    copySelection();
    deleteSelection();
}

void InternalLoggingSetupDialog::paste()
{
    if (!log_)
        return;
    const int row = insertionRow();
    if (row < 0)
        return;
    korr::String text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    try {
        const wxWindowUpdateLocker frozen(grid_);
        const std::optional<int> applied = pasteLogSlots(*log_, text.toUtf8(), row);
        if (!applied) {
            // Names of parameters, one a line.
            std::vector<vellora::EcuObject*> objects;
            for (const wxString& line : wxSplit(text, '\n'))
                if (vellora::Parameter* p =
                        working_->vdf()->findParameterNoCase(korr::String(line).Trim().Trim(false)))
                    objects.push_back(p);
            if (!objects.empty())
                insertObjects(objects);
        }
    } catch (const std::exception& e) {
        showError(korr::String::fromUtf8(e.what()));
    }
    refresh();
}

void InternalLoggingSetupDialog::clearDuplicates()
{
    if (log_)
        clearDuplicateLogSlots(*log_);
    refresh();
}

void InternalLoggingSetupDialog::selectAll()
{
    if (model_->count() == 0)
        return;
    korr::ModelSelection all;
    all.selectRange(model_->index(0, 0), model_->index(model_->count() - 1, 1), model_.get());
    grid_->setRootSelection(all);
}

void InternalLoggingSetupDialog::selectNone()
{
    grid_->clearSelection();
}

void InternalLoggingSetupDialog::undo()
{
    if (history_.canUndo())
        history_.undo();
    refresh();
}

void InternalLoggingSetupDialog::redo()
{
    if (history_.canRedo())
        history_.redo();
    refresh();
}

int InternalLoggingSetupDialog::ask(const korr::String& title, const korr::String& heading)
{
    if (prompts_.ask)
        return prompts_.ask(title, heading);
    const int answer = gw::AppMessageBox(heading, wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    return answer == wxID_YES ? kFirstChoice : answer == wxID_NO ? kSecondChoice : kCancelChoice;
}

void InternalLoggingSetupDialog::showError(const korr::String& message)
{
    if (prompts_.showError)
        prompts_.showError(message);
    else
        gw::AppMessageBox(message, wxOK | wxICON_ERROR, this);
}

void InternalLoggingSetupDialog::onClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        validateList();
        if (hasUnappliedChanges()) {
            const int answer =
                ask(korr::translate("Apply Changes"), korr::translate("Apply Changes?"));
            if (answer == kCancelChoice) {
                event.Veto();
                return;
            }
            if (answer == kFirstChoice)
                apply();
        }
    }
    if (openWindow == this)
        openWindow = nullptr;
    unregisterResetListener();
    Destroy();
}

} // namespace txcore
