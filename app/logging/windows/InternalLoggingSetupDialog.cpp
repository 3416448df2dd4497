/*
 * Lets the user edit an ECU's internal logging setup on a private working copy and sends it to the
 * target only on request. reload() copies the target's calibration, wraps it in a second Ecu with
 * its own undo history and takes the logging setup from there. Grid, property form, rate spinner
 * and clipboard commands write to that copy, whose changed signal leads back to refresh(). apply()
 * compares both sides object by object and writes those that differ. Writes made to the target
 * from elsewhere are queued while the window lacks the focus and offered when it returns.
 */
#include "app/logging/windows/InternalLoggingSetupDialog.h"

#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/settings/UserSettings.h"
#include "app/telemetry/ComcodeSelector.h"
#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/NameListClipboardData.h"
#include "gui/widgets/SpinButton.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PropertyForm.h"

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace txcore {

namespace {

namespace gw = korr::gui::wx;

// wxFRAME_FLOAT_ON_PARENT needs a parent window: wxWidgets does not accept a frame of this style
// with a null parent.
constexpr long kStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
// The three answers of ask(). A replacement in prompts_.ask has to return these values too, since
// the callers compare with them: first is Yes, second is No.
constexpr int kFirstChoice = 5103;
constexpr int kSecondChoice = 5104;
constexpr int kCancelChoice = 5101;

// The ids start above wxID_HIGHEST, so they cannot meet the stock ids such as wxID_UNDO that sit
// in the same menus.
enum MenuId
{
    kImportId = wxID_HIGHEST + 400,
    kExportId,
    kInsertId,
    kClearDuplicatesId,
    kSelectNoneId,
    kRateMenuFirstId,
    // The rate submenu owns 256 ids in a row, and the position within the block is the index into
    // the rate's enumeration. buildGridContextMenu() stops adding choices at this id.
    kRateMenuLastId = kRateMenuFirstId + 255,
};

// The constructor reads this key and the destructor writes it; under another name the window would
// no longer find its stored place.
constexpr const char* kGeometryKey = "InternalLoggingSetupDialog/geometry";

// The byte of a value (counted from its least significant byte) that
// memory byte `i` of a `size`-byte element holds.
unsigned valueByteOf(unsigned i, unsigned size, vellora::EndianMode mode)
{
    // For four bytes, memory order 0, 1, 2, 3 maps to value bytes 3, 2, 1, 0 in BigEndian, to 1,
    // 0, 3, 2 in MsbFirstMswLast and to 2, 3, 0, 1 in MsbLastMswFirst. An odd size does not split
    // into 16-bit words, so the two mixed modes then fall back to plain high-byte-first and plain
    // low-byte-first order. Other modes count as low byte first.
    switch (mode) {
    case vellora::EndianMode::BigEndian:
        return size - 1 - i;
    case vellora::EndianMode::MsbFirstMswLast:
        return size % 2 ? size - 1 - i : (i / 2) * 2 + (1 - i % 2);
    case vellora::EndianMode::MsbLastMswFirst:
        return size % 2 ? i : (size / 2 - 1 - i / 2) * 2 + i % 2;
    default:
        return i;
    }
}

// The first element's bytes of `object` in `calibration`, masked; false
// when the calibration does not hold them.
bool maskedBytes(vellora::EcuObject& object, vellora::ICalibration* calibration,
                 std::vector<std::uint8_t>& bytes)
{
    // No calibration is treated like a calibration that lacks the object, so callers may pass
    // null.
    if (!calibration)
        return false;
    const vellora::EcuDataRef ref = object.address(0, calibration);
    // Caps the buffer allocated below. An object beyond 4096 bytes is reported as not held, the
    // same as one without an address or with size 0.
    constexpr std::uint32_t kLongest = 4096;
    if (!ref.hasAddress() || ref.size == 0 || ref.size > kLongest)
        return false;
    bytes.assign(ref.size, 0);
    if (!calibration->readBytes(ref, bytes.data()))
        return false;
    // A mask of 0 means the whole value counts. The mask is defined on the value, not on memory,
    // so each byte takes the part that belongs to its place: with mask 0x0FF0 on a two-byte
    // BigEndian object, byte 0 is value byte 1 and keeps 0x0F, byte 1 keeps 0xF0. The limit of 8
    // bytes holds the shift to 56 bits at most.
    if (object.mask() != 0 && ref.size <= 8) {
        const vellora::EndianMode mode = object.endianMode();
        for (unsigned i = 0; i < ref.size; ++i)
            bytes[i] &= std::uint8_t(object.mask() >> (8 * valueByteOf(i, ref.size, mode)));
    }
    return true;
}

// Treats both ranges as half open, so ranges that merely touch do not overlap: 4 bytes at 0x100
// and 4 bytes at 0x104 give false. The sums are made in 64 bits because address plus size could
// wrap in 32 bits at the top of the address space. An empty range overlaps nothing, and the page
// is not compared.
bool rangesOverlap(const vellora::ChangeDetail& a, const vellora::ChangeDetail& b)
{
    return a.size > 0 && b.size > 0 &&
           std::uint64_t(a.address) < std::uint64_t(b.address) + b.size &&
           std::uint64_t(b.address) < std::uint64_t(a.address) + a.size;
}

// Counts the window's own writes to the target while they run.
struct OwnWrites
{
    // A depth and not a flag, because the scopes nest: apply() holds one while resetLog() opens
    // another, so the count goes 0, 1, 2, 1, 0 and targetChanged() stays quiet until the outer one
    // ends. The destructor also counts down when a write throws.
    explicit OwnWrites(int& depth) : depth(depth) { ++depth; }
    ~OwnWrites() { --depth; }
    // A copy would count down a second time without having counted up, so copying is ruled out.
    OwnWrites(const OwnWrites&) = delete;
    OwnWrites& operator=(const OwnWrites&) = delete;
    int& depth;
};

// One property of the panel: the object's role, its category and texts.
struct PropertyRow
{
    // Key for InternalLoggingSetup::condition(); a setup that has no object for the role gets no
    // row in the form.
    vellora::LogCondition role;
    // Chooses the category in rebuildProperties(): true goes under "Conditions", false under
    // "Options".
    bool condition;
    const char* key;
    // Label and help are held untranslated, since the table is a compile-time constant;
    // rebuildProperties() translates them when it makes the property.
    const char* label;
    const char* help;
};

// The rows are added to the form in this order. A new role needs only a row here, as the kind of
// editor is chosen from the object itself: a choice list when it has an enumeration, a number
// otherwise.
constexpr PropertyRow kPropertyRows[] = {
    {vellora::LogCondition::Rate, false, "log_rate", "Log Rate",
     "Rate at which the selected channels are recorded.\nWarning: When running code from EPROM, "
     "not internal FLASH, the logging may corrupt at high engine speeds and fast logging rates."},
    {vellora::LogCondition::Always, false, "log_always", "Log Always",
     "ECU should always log, regardless of conditions."},
    {vellora::LogCondition::Wrap, false, "loop_logging", "Loop Logging",
     "If enabled, the ECU will overwrite the oldest data in logging memory when the log is full."},
    {vellora::LogCondition::Running, false, "log_engine_running", "Log Engine Running",
     "ECU should log only when the engine is running."},
    {vellora::LogCondition::Switch, false, "log_switch", "Log Switch",
     "Logging should only occur when the specified switch input is on."},
    {vellora::LogCondition::SwitchInput, false, "log_switch_input", "Log Switch Input",
     "Index of the switch used to enable logging.  Only valid if 'Log Switch' is on."},
    {vellora::LogCondition::AntiLag, false, "log_pbw", "Log Anti-Lag",
     "Only log when in anti-lag mode."},
    {vellora::LogCondition::Load, true, "load_threshold", "Load at least",
     "Only log when \"Load\" is at least the given value."},
    {vellora::LogCondition::Throttle, true, "throttle_threshold", "Throttle at least",
     "Only log when \"Throttle\" exceeds the given value."},
    {vellora::LogCondition::Speed, true, "rpm_threshold", "RPM at least",
     "Only log when \"Engine Speed\" exceeds the given value."},
    {vellora::LogCondition::RoadSpeed, true, "vss_threshold", "Road Speed at least",
     "Only log when \"Road Speed (VSS)\" exceeds the given value."},
};

// The alpha of the wxColour is not carried over; the result is opaque.
korr::RgbaColour rgba(const wxColour& c)
{
    return {c.Red(), c.Green(), c.Blue(), 255};
}

// Finds the object of the same name in another definition, which is how the working copy and the
// target are matched up. Options and parameters are looked up separately, so the object's kind
// decides which table is searched. Gives null without a definition, and callers have to expect
// null for an unknown name as well.
vellora::EcuObject* counterpart(vellora::Vdf* definition, vellora::EcuObject& object)
{
    if (!definition)
        return nullptr;
    if (object.asOption())
        return definition->findOption(object.name());
    return definition->findParameter(object.name());
}

} // namespace

// Compares just the bits under each object's mask, so neighbours packed into the same byte do not
// count: with mask 0x0F, the bytes 0x13 and 0x23 both reduce to 0x03 and are equal. An object held
// on one side only is a difference.
bool setupObjectsDiffer(vellora::EcuObject& here, vellora::ICalibration* hereCalibration,
                        vellora::EcuObject& there, vellora::ICalibration* thereCalibration)
{
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    const bool hasA = maskedBytes(here, hereCalibration, a);
    const bool hasB = maskedBytes(there, thereCalibration, b);
    if (hasA != hasB)
        return true;
    // When neither side holds the object, hasA is false here and the two count as equal.
    return hasA && a != b;
}

// A changed rate outranks the slot's class: it takes the same orange as Linear, whatever slotClass
// says. Slow has no branch of its own and keeps the blue set first.
wxColour logSlotClassColour(LogSlotClass slotClass, bool rateChanged, const wxColour& text)
{
    wxColour base(0, 0, 255);
    if (rateChanged || slotClass == LogSlotClass::Linear)
        base = wxColour(255, 127, 0);
    else if (slotClass == LogSlotClass::Fast)
        base = wxColour(255, 0, 0);
    else if (slotClass == LogSlotClass::Medium)
        base = wxColour(236, 88, 0);
    // Blends 80 % of the base with 20 % of the window's text colour, so the result follows light
    // and dark themes. Red 255, 0, 0 becomes 204, 0, 0 with black text and 255, 51, 51 with white
    // text. The weights add up to 10, so the result cannot exceed 255.
    const auto mix = [](int a, int b) { return static_cast<unsigned char>((a * 8 + b * 2) / 10); };
    return wxColour(mix(base.Red(), text.Red()), mix(base.Green(), text.Green()),
                    mix(base.Blue(), text.Blue()));
}

// Defines the grid's two columns, rate and channel, over items that are plain slot numbers. The
// fields hold no setup of their own but ask for the current one at each call, so they keep working
// when reload() replaces it, and give blank cells while there is none.
InternalLoggingGridTraits::InternalLoggingGridTraits()
{
    // Inside the lambda, this->current is the member the dialog assigns after construction, not
    // the local of the same name. Capturing this ties the fields to this traits object, which has
    // to stay where it is.
    const auto current = [this] { return this->current ? this->current() : nullptr; };
    Field& rate = addField(korr::translate("Rate"));
    rate.displayTextFunction = [current](const int& slot) {
        const vellora::InternalLoggingSetup* log = current();
        if (!log)
            return korr::String();
        // A setup with a rate option per slot shows that option's text; otherwise the slot's rate
        // follows from its class, and the class label is shown.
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
            // An option without defaults has nothing to be compared with and counts as unchanged.
            // Unchanged rates are grey, changed ones orange.
            const bool atDefault =
                option->defaults().empty() || option->readRaw({}) == option->defaults().front();
            colour = atDefault ? rgba(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT))
                               : rgba(logSlotClassColour(LogSlotClass::Slow, true, text));
            return true;
        }
        colour = rgba(logSlotClassColour(logSlotClass(*log, slot), false, text));
        return true;
    };
    rate.editorFunction = [current](const int& slot, const korr::FieldTraitsEditorParams& params) {
        const vellora::InternalLoggingSetup* log = current();
        vellora::Option* option = log ? log->rate(slot) : nullptr;
        // Slots without a rate option of their own have no value to edit here, so no editor is
        // made.
        if (!option)
            return static_cast<wxWindow*>(nullptr);
        return korr::CreateComTypeEditor(option, params.parent, {}, nullptr, 0, korr::String(),
                                         wxBORDER_NONE);
    };
    // The rate has no tip; the channel's tip is its parameter's description.
    rate.secondTextFunction = [](const int&) { return korr::String(); };
    Field& channel = addField(korr::translate("Channel"));
    channel.secondTextFunction = [current](const int& slot) {
        const vellora::InternalLoggingSetup* log = current();
        vellora::EcuObject* linked = log ? log->linkedObject(slot) : nullptr;
        return linked ? linked->description() : korr::String();
    };
    channel.displayTextFunction = [current](const int& slot) {
        const vellora::InternalLoggingSetup* log = current();
        // A slot with an empty comcode is blank. One whose comcode leads to a known object shows
        // that object's name, and one that leads to none still shows its raw value text, so it is
        // not mistaken for a free slot.
        if (!log || !log->channel(slot) || log->slotComcode(slot).isEmpty())
            return korr::String();
        if (vellora::EcuObject* linked = log->linkedObject(slot))
            return linked->displayName();
        return log->channel(slot)->valueText({});
    };
    // The channel edits with the comcode picker over the working copy's
    // definition, so typed or picked objects reach the working copy only.
    channel.editorFunction = [current](const int& slot,
                                       const korr::FieldTraitsEditorParams& params) {
        const vellora::InternalLoggingSetup* log = current();
        vellora::Option* option = log ? log->channel(slot) : nullptr;
        if (!option || !log->definition())
            return static_cast<wxWindow*>(nullptr);
        // The setup gives its definition out as const while the picker takes a mutable pointer,
        // hence the cast.
        return static_cast<wxWindow*>(new korr::ComcodeSelector(
            params.parent, const_cast<vellora::Vdf*>(log->definition()), option, wxBORDER_NONE));
    };
    channel.colourFunctions[korr::TextColourRole] = [current](const int& slot,
                                                              korr::RgbaColour& colour) {
        const vellora::InternalLoggingSetup* log = current();
        // Slots whose comcode has size code 0 are drawn grey. Returning false for the others
        // leaves the colour to the grid.
        if (!log || log->slotComcode(slot).sizeCode() != 0)
            return false;
        colour = rgba(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return true;
    };
    // Runs after both fields exist. The title is copied into the lambda, so the header does not
    // depend on the field's address.
    for (Field& field : fields)
        field.headerDataFunction = [title = field.title](int role) {
            return role == korr::DisplayRole ? korr::Variant(title) : korr::Variant();
        };
}

// Builds the widgets first and loads the data last. Sizes go through the DPI helpers, and the
// signal handlers call the same methods as the menu entries where both exist.
InternalLoggingSetupDialog::InternalLoggingSetupDialog(wxWindow* parent, ::EcuMediator* mediator)
    : Frame(parent, korr::translate("Internal Logging Setup"), kStyle, wxID_ANY),
      mediator_(mediator), model_(std::make_unique<InternalLoggingGridModel>())
{
    // Set before the grid is created, so that the grid finds a working getter from its first call
    // on. It yields no setup until reload() has run.
    model_->traits().current = [this] { return log(); };
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const int border = gw::defaultBorder();
    buildMenus();
    buildToolBar();

    auto* info = new gw::Label(this, korr::translate("Changing the log list will erase the log."));
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, model_.get());
    // The rate column's cells edit in place with the rate option's editor.
    grid_->setEditorFactory(model_.get());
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
    // The captions are members because updateRatePanel() renames or hides them to suit the log
    // format.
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
    auto* spinRow = new wxBoxSizer(wxHORIZONTAL);
    rateSpin_ = new gw::SpinButton(this);
    // Up steps the rate value up: a longer period, fewer samples.
    spinRow->Add(new gw::Label(this, korr::translate("Faster")), 0, wxALIGN_CENTER_VERTICAL);
    spinRow->Add(rateSpin_, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    spinRow->Add(new gw::Label(this, korr::translate("Slower")), 0, wxALIGN_CENTER_VERTICAL);
    // The spinner reports steps and holds no value itself; stepRate() turns them into a new value
    // of the rate option.
    rateSpin_->spun.connect(this, [this](int count) { stepRate(count); });
    auto* rateColumn = new wxBoxSizer(wxVERTICAL);
    rateColumn->Add(rates, 0, wxEXPAND);
    rateColumn->Add(spinRow, 0, wxTOP, border);

    // The form only gets a plain pointer to this model, so the destructor detaches it before the
    // model goes.
    propertyModel_ = std::make_unique<korr::PropertyModel>();
    properties_ = new gw::PropertyForm(this);
    properties_->setModel(propertyModel_.get());
    properties_->SetMinSize(gw::scaleByDpi(this, 260, 140));
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/propertyGrid"), properties_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/rateSpin"), rateSpin_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/runTimeCaption"),
                       runTimeCaption_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/fastRateCaption"),
                       fastCaption_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/mediumRateCaption"),
                       mediumCaption_);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/slowRateCaption"),
                       slowCaption_);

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
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(rateColumn, 0, wxRIGHT, border);
    lower->Add(properties_, 1, wxEXPAND);
    ratePanel_ = runTimeCaption_;
    column->Add(lower, 0, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 600, 500));
    Centre(wxBOTH);
    // Comes after SetSize() and Centre(), so a stored geometry wins over the defaults and the
    // defaults remain when nothing is stored.
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::restoreGeometry(*this, *user, korr::String(kGeometryKey));

    Bind(wxEVT_CLOSE_WINDOW, &InternalLoggingSetupDialog::onClose, this);
    erase->clicked.connect(this, [this] { eraseLog(); });
    validate->clicked.connect(this, [this] {
        // The message appears for a valid list only; for an invalid one validateList() has already
        // asked its own question.
        if (validateList())
            gw::AppMessageBox(korr::translate("The Log List is valid."), wxOK | wxICON_INFORMATION,
                              this);
    });
    applyButton_->clicked.connect(this, [this] { apply(); });
    close->clicked.connect(this, [this] { Close(); });
    // PopupMenu() returns once the menu is closed, so the pointer may free it right after. The
    // entries carry the same ids as the menu bar and reach the handlers bound in buildMenus().
    grid_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        std::unique_ptr<wxMenu> menu = buildGridContextMenu();
        PopupMenu(menu.get());
    });
    connectFocusTracking();

    // Has to stay last: reload() ends in refresh(), which uses the grid, the labels, the Apply
    // button, the spinner and the tool bar without checking that they exist.
    reload(mediator_ ? mediator_->ecu() : nullptr);
}

// Takes things down in the reverse order of their dependence: the form leaves the model, the
// properties expire, the listener is withdrawn, then the setup goes before the Ecu it was read
// from and the Ecu before its calibration image.
InternalLoggingSetupDialog::~InternalLoggingSetupDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        gw::saveGeometry(*this, *user, korr::String(kGeometryKey));
    properties_->setModel(nullptr);
    for (const korr::RCPtr<korr::Property>& property : propertyRefs_)
        property->expire();
    unregisterResetListener();
    log_.reset();
    working_.reset();
    image_.reset();
}

// Keeps at most one window per reference: an existing one is destroyed and replaced, not raised.
// Destroy() does not send a close event, so onClose() is skipped and the old window's unapplied
// edits go without a question.
InternalLoggingSetupDialog*
InternalLoggingSetupDialog::open(wxWindow* parent, ::EcuMediator* mediator,
                                 wxWeakRef<InternalLoggingSetupDialog>& current)
{
    if (InternalLoggingSetupDialog* old = current.get()) {
        // Destroying a frame is deferred by wxWidgets, so the reference is cleared by hand and
        // does not point at the dying window in the meantime.
        current = nullptr;
        old->Destroy();
    }
    auto* window = new InternalLoggingSetupDialog(parent, mediator);
    current = window;
    window->Show();
    window->Raise();
    return window;
}

// Can be null, since reload() accepts a null ECU; users of the result check it first.
vellora::Ecu* InternalLoggingSetupDialog::target() const
{
    return target_.get();
}

// Handlers are bound on the frame by id, so the tool bar and the grid's context menu share them by
// using the same ids.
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
    edit->Append(kInsertId, korr::translate("Insert Channels\tCtrl-I"),
                 korr::translate("Insert Channels"));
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
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { insertChannels(); }, kInsertId);
    // Handles the entries of the rate submenu, which exists in the grid's context menu only. The
    // choices are those of slot 0, as in buildGridContextMenu(): the id kRateMenuFirstId + 3 picks
    // text 3. The enumeration is fetched anew, so the index is checked against its present count.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            vellora::Option* rate = log_ ? log_->rate(0) : nullptr;
            vellora::Enumeration* choices = rate ? rate->enumeration() : nullptr;
            const int index = event.GetId() - kRateMenuFirstId;
            if (choices && index >= 0 && index < choices->count())
                setRateOfSelection(choices->text(index));
        },
        kRateMenuFirstId, kRateMenuLastId);
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/menubar"), GetMenuBar());
}

void InternalLoggingSetupDialog::buildToolBar()
{
    toolBar_ = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    // Falls back to the stock wxWidgets art when the named icon cannot be loaded, so a tool is not
    // left without a picture.
    const auto icon = [](const char* name, const wxArtID& fallback) {
        wxBitmapBundle bundle = gw::loadIconBundle(name);
        if (!bundle.IsOk())
            bundle = wxArtProvider::GetBitmapBundle(fallback, wxART_TOOLBAR);
        return bundle;
    };
    // The bitmap size has to be set before the tools are added.
    toolBar_->SetToolBitmapSize(gw::scaleByDpi(this, 16, 16));
    toolBar_->AddTool(kImportId, korr::translate("Import..."),
                      icon("folder-open.png", wxART_FILE_OPEN),
                      korr::translate("Import an existing setup."));
    toolBar_->AddTool(kExportId, korr::translate("Export..."), icon("save.png", wxART_FILE_SAVE),
                      korr::translate("Export the internal logging setup."));
    toolBar_->AddSeparator();
    toolBar_->AddTool(wxID_UNDO, korr::translate("Undo"), icon("undo.png", wxART_UNDO),
                      korr::translate("Undo the last operation."));
    toolBar_->AddTool(wxID_REDO, korr::translate("Redo"), icon("redo.png", wxART_REDO),
                      korr::translate("Redo the last un-done operation."));
    // wxWidgets requires Realize() after the tools have been added; without it they may not show.
    toolBar_->Realize();
    korr::AssignHelpId(korr::defineHelpId("InternalLoggingSetupDialog/toolbar"), toolBar_);
}

// Registers a read of the log's reset object on the target. The setup's object belongs to the
// working copy, so its namesake in the target's definition supplies the address. Without a setup,
// a target or that object, nothing is registered.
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
    // Address, size, page, class and flag describe the listener again in
    // unregisterResetListener(); a change here has to be made there too.
    listener.requestClass = 3;
    listener.flag = 0;
    try {
        // The details are kept only after the listener was accepted, so a refused one is not
        // removed later.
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

// May be called repeatedly: reload(), onClose() and the destructor all do so, and once the target
// is cleared a further call does nothing. The Ecu is taken from a guarded pointer, so one that has
// gone in the meantime is skipped.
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

// Throws away the working copy, including its unapplied edits and undo steps, and builds a new one
// from the given ECU. A null ECU, or one whose calibration is not a vellora::Calibration, leaves
// the window empty but usable.
void InternalLoggingSetupDialog::reload(vellora::Ecu* ecu)
{
    unregisterResetListener();
    // The setup goes first and the rows follow, with a reset sent to the grid, so that no cell
    // asks for objects of the Ecu released just below.
    log_.reset();
    model_->items().clear();
    model_->emitReset();
    working_.reset();
    image_.reset();
    // The recorded steps belong to the old working copy and cannot be undone on the new one.
    history_.clear();

    auto* source = ecu ? dynamic_cast<vellora::Calibration*>(ecu->calibration()) : nullptr;
    if (ecu && source) {
        image_ = std::make_shared<vellora::Calibration>(*source);
        // A copy starts with the source's connections: the listeners of the
        // target (its Ecu among them) must hear neither the working copy's
        // writes nor its end.
        image_->destroyed = decltype(image_->destroyed)();
        image_->calChanged = decltype(image_->calChanged)();
        image_->volatileChanged = decltype(image_->volatileChanged)();
        image_->changed = decltype(image_->changed)();
        image_->logMapChanged = decltype(image_->logMapChanged)();
        image_->detailsChanged = decltype(image_->detailsChanged)();
        image_->constantsChanged = decltype(image_->constantsChanged)();
        working_ = std::make_unique<vellora::Ecu>(ecu->servicesPtr());
        working_->attachCalibration(image_);
        working_->setDefinition(image_->definition());
        working_->setCommandHistory(&history_);
        // Edits from the grid, the form, undo or paste all change this Ecu, so this one connection
        // keeps buttons, rates and grid current.
        working_->changed.connect(this, [this] { refresh(); });
    }
    // Decided before target_ is overwritten. A reload for the same ECU, as after a calibration
    // reset, must not connect the signals a second time, or one change would be reported twice.
    const bool newTarget = ecu != target_.get();
    setupRanges_.clear();
    // Changes queued for the old copy are already contained in the new one, which was just taken
    // from the target.
    pending_.clear();
    if (newTarget && trackedTarget_)
        trackedTarget_->changed.disconnect(this);
    target_ = ecu;
    if (ecu && newTarget) {
        trackedTarget_ = ecu;
        ecu->changed.connect(this, [this](const std::vector<vellora::ChangeDetail>& ranges) {
            targetChanged(ranges);
        });
        // The reset signals may be handled when the window is already gone, so the lambda tests a
        // guarded pointer. It asks the mediator for its present ECU and keeps the old target only
        // when there is no mediator.
        const korr::GuardedPtr<InternalLoggingSetupDialog> self(this);
        const auto again = [self] {
            if (self)
                self->reload(self->mediator_ ? self->mediator_->ecu() : self->target());
        };
        ecu->calibrationReset.connect(this, again);
        ecu->definitionReset.connect(this, again);
    }
    if (working_ && working_->vdf()) {
        // A definition with a broken setup is reported and leaves log_ empty, which the other
        // methods treat as nothing to edit.
        try {
            std::vector<vellora::InternalLoggingSetup> setups =
                vellora::internalLoggingSetups(*working_->vdf());
            // When the definition holds several setups, the first is edited.
            if (!setups.empty())
                log_.emplace(std::move(setups.front()));
        } catch (const vellora::InvalidInternalLoggingSetup& e) {
            showError(e.message());
        }
    }
    // Item and row number are the same as the slot number; selectedRows(), insertObjects() and
    // paste() pass rows straight to the setup on that ground.
    if (log_)
        for (int slot = 0; slot < log_->slotCount(); ++slot)
            model_->items().push_back(slot);
    model_->emitReset();
    registerResetListener();
    // Collects the address ranges of the setup, so targetChanged() can tell a write that concerns
    // it from the target's other traffic. Objects without an address cannot be hit and are left
    // out.
    if (log_)
        for (vellora::Option* option : log_->setupObjects()) {
            const vellora::EcuDataRef ref = option->address(-1);
            if (ref.hasAddress())
                setupRanges_.push_back({ref.address, ref.size, ref.page});
        }
    rebuildProperties();
    refresh();
}

// Called for each new working copy, because the properties are bound to its options. The form is
// detached first, then the old properties expire, so the form does not read one that has lost its
// option.
void InternalLoggingSetupDialog::rebuildProperties()
{
    properties_->setModel(nullptr);
    for (const korr::RCPtr<korr::Property>& property : propertyRefs_)
        property->expire();
    propertyRefs_.clear();
    propertyModel_->clear();
    if (log_) {
        for (const PropertyRow& row : kPropertyRows) {
            vellora::Option* object = log_->condition(row.role);
            if (!object)
                continue;
            korr::PropertyCategory* category =
                row.condition ? propertyModel_->findOrAddCategory(korr::String("conditions"),
                                                                  korr::translate("Conditions"))
                              : propertyModel_->findOrAddCategory(korr::String("options"),
                                                                  korr::translate("Options"));
            // The property may outlive the option, so its getter and setter hold a guarded pointer
            // and do nothing useful, but nothing harmful to the caller either, once it is empty.
            const korr::GuardedPtr<vellora::Option> bound(object);
            const auto description = korr::describeProperty(
                korr::String(row.key), korr::translate(row.label), korr::translate(row.help));
            korr::RCPtr<korr::Property> property;
            if (vellora::Enumeration* choices = object->enumeration()) {
                korr::ChoicePolicy<int> policy;
                for (int i = 0; i < choices->count(); ++i)
                    policy.choices.emplace_back(choices->text(i), i);
                // The property's value is the index of the choice, not the raw value. -1 stands
                // for a raw value that is in no choice or an option that has gone; the setter
                // ignores it, so showing such a value does not change it. Picking index 2 writes
                // the raw value valueAt(2).
                policy.fallback = -1;
                property = korr::makeProperty(
                    policy, description,
                    [bound]() -> int {
                        vellora::Option* o = bound.get();
                        vellora::Enumeration* e = o ? o->enumeration() : nullptr;
                        return e ? e->indexOf(o->readRaw({})) : -1;
                    },
                    [bound](int index) {
                        vellora::Option* o = bound.get();
                        vellora::Enumeration* e = o ? o->enumeration() : nullptr;
                        if (e && index >= 0 && index < e->count())
                            o->writeRaw(e->valueAt(index), {}, 2);
                    });
            } else {
                property = korr::makeProperty(
                    korr::RealPropertyPolicy(), description,
                    [bound]() -> double {
                        vellora::Option* o = bound.get();
                        const vellora::Var value = o ? o->readScaled({}) : vellora::Var();
                        // A value that cannot be read is shown as 0.
                        return value.isUndefined() ? 0.0 : value.toDouble();
                    },
                    [bound](double value) {
                        if (vellora::Option* o = bound.get())
                            o->writeScaled(vellora::Var::ofDouble(value), {}, 2);
                    });
            }
            // The list keeps a reference of its own, which is what the next rebuild and the
            // destructor use to expire the properties.
            propertyRefs_.push_back(property);
            propertyModel_->addProperty(property.get(), category);
        }
    }
    properties_->setModel(propertyModel_.get());
}

// Brings the display in line with the working copy and writes nothing to it, which matters because
// the copy's changed signal calls it.
void InternalLoggingSetupDialog::refresh()
{
    grid_->refresh();
    updateRatePanel();
    applyButton_->Enable(hasUnappliedChanges());
    if (wxMenuBar* bar = GetMenuBar()) {
        bar->Enable(wxID_UNDO, history_.canUndo());
        bar->Enable(wxID_REDO, history_.canRedo());
    }
    toolBar_->EnableTool(wxID_UNDO, history_.canUndo());
    toolBar_->EnableTool(wxID_REDO, history_.canRedo());
    // stepRate() works on the rate condition, so without one the spinner would have no effect.
    rateSpin_->Enable(log_ && log_->condition(vellora::LogCondition::Rate));
}

// The format decides what is shown: Linear has a single rate, so "Fast:" turns into "Rate:" and
// the slow row is hidden; V006 shows fast, medium and slow; other formats show fast and slow.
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
    // The log memory's size comes from the target's definition, while the rate and channels come
    // from the working copy, so the run time shown is the one the edits would give.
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
    // Shown and hidden rows and new texts change the space the labels need, so the window is laid
    // out again.
    Layout();
}

// Compares the stored bytes and keeps no record of edits, so setting a value back by hand or by
// undo makes the change disappear again. An object the target's definition does not have counts as
// unapplied.
bool InternalLoggingSetupDialog::hasUnappliedChanges() const
{
    if (!log_ || !working_ || !target())
        return false;
    for (vellora::Option* option : log_->setupObjects()) {
        vellora::EcuObject* there = counterpart(target()->vdf(), *option);
        if (!there || setupObjectsDiffer(*option, working_.get(), *there, target()))
            return true;
    }
    return false;
}

// Looks at the narrower set of objects whose change invalidates the recorded log. An object
// missing on the target is passed over here, unlike in hasUnappliedChanges(), since nothing would
// be written for it.
bool InternalLoggingSetupDialog::changesEraseLog() const
{
    if (!log_ || !working_ || !target())
        return false;
    for (vellora::Option* option : log_->eraseObjects()) {
        vellora::EcuObject* there = counterpart(target()->vdf(), *option);
        if (there && setupObjectsDiffer(*option, working_.get(), *there, target()))
            return true;
    }
    return false;
}

// Gives true when the list was valid on entry. After a repair it still returns false, so the
// caller does not add its "valid" message. Slots are sorted by rate before the check, so even a
// plain validation can change the working copy.
bool InternalLoggingSetupDialog::validateList()
{
    if (!log_)
        return true;
    orderLogSlotsByRate(*log_);
    if (!working_)
        return true;
    if (log_->validate(false))
        return true;
    // In silent mode the question is left out and the list stays as it is, unless prompts_
    // supplies an answer.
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
    // Has to be found out before the writes below, because afterwards both sides hold the same
    // bytes and no difference would be left to see.
    const bool erases = changesEraseLog();
    orderLogSlotsByRate(*log_);
    vellora::Ecu* ecu = target();
    // Our own writes come back through the target's changed signal; while this lives,
    // targetChanged() does not queue them as external ones.
    const OwnWrites own(ownWrites_);
    // Paired with release() after the loop; the loop leaves an object with continue, not with
    // return, so the pair stays balanced.
    ecu->retain();
    for (vellora::Option* option : log_->setupObjects()) {
        vellora::EcuObject* there = counterpart(ecu->vdf(), *option);
        if (!there || !setupObjectsDiffer(*option, working_.get(), *there, ecu))
            continue;
        // The object's own write stores its field under its mask, the
        // other bits of its bytes as the ECU holds them. A value longer
        // than one raw value (no mask reaches past 8 bytes) goes as its
        // bytes.
        if (option->address(0, working_.get()).size > 8) {
            std::vector<std::uint8_t> bytes;
            if (maskedBytes(*option, working_.get(), bytes))
                ecu->writeObjectBytes(there->address(0, ecu), std::move(bytes), 2, there->name());
            continue;
        }
        const vellora::Var raw = option->readRaw({});
        if (!raw.isUndefined())
            there->writeRaw(raw, {}, 2, ecu);
    }
    ecu->release();
    // The reset follows the writes, so the log starts over under the new setup.
    if (erases)
        resetLog();
    refresh();
}

// Works on the target directly and not on the working copy, so it is no step in the window's undo
// history. It does nothing unless communication is ready.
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
    // Setup writes from apply() may still be waiting in the cache; they are flushed so that the
    // reset does not go ahead of them.
    ecu->commsApi().writeCacheFlush();
    const OwnWrites own(ownWrites_);
    reset->writeRaw(vellora::Var::ofUInt32(1), {}, 0x1F, ecu);
}

// Yes applies the edits and then erases, No erases and keeps the edits unapplied, Cancel does
// neither.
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

// Reads the file into the working copy only; Apply is still needed to send it to the ECU. Missing
// preconditions are thrown so that they take the same path to showError() as a failing import.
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
        // Channels that could not be taken over do not fail the import; they are listed in a
        // window that is not modal, so the setup can be corrected beside it.
        if (errors.count() > 0) {
            auto* window = new InternalLoggingSetupErrorDialog(this, errors);
            lastErrors_ = window;
            window->Show();
        }
    } catch (const std::exception& e) {
        showError(korr::messageOf(e));
        // Redraws after a failure too, as the import may have changed slots before it threw.
        refresh();
    }
}

void InternalLoggingSetupDialog::exportSetup(const korr::String& path)
{
    if (!log_)
        return;
    try {
        // Writes the setup as edited, including changes not yet applied to the ECU.
        exportInternalLoggingSetup(*log_, path);
    } catch (const std::exception& e) {
        showError(korr::messageOf(e));
    }
}

// Returns an empty string when the user cancels, which both callers take as a reason to stop. A
// function in prompts_ replaces the dialog entirely.
korr::String InternalLoggingSetupDialog::chooseSetupFile(bool save)
{
    if (prompts_.chooseFile)
        return prompts_.chooseFile(save);
    wxFileDialog dialog(
        this,
        korr::translate(save ? "Export Internal Logging Setup" : "Import Internal Logging Setup"),
        wxString(), wxString(), korr::translate("Logging Setup Files (*.lsf)|*.lsf"),
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST,
        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetDirectory(setupFolder());
    const korr::String path =
        dialog.ShowModal() == wxID_OK ? korr::String(dialog.GetPath()) : korr::String();
    return path;
}

void InternalLoggingSetupDialog::importSetup()
{
    if (!log_)
        return;
    const korr::String path = chooseSetupFile(false);
    if (path.empty())
        return;
    // Remembered before the import runs, so the folder is kept even if the file turns out to be
    // unusable.
    rememberSetupFolder(path);
    importSetup(path);
}

void InternalLoggingSetupDialog::exportSetup()
{
    if (!log_)
        return;
    const korr::String path = chooseSetupFile(true);
    if (path.empty())
        return;
    rememberSetupFolder(path);
    exportSetup(path);
}

korr::String InternalLoggingSetupDialog::setupFolder()
{
    const korr::String kept =
        korr::UserSettings::instance().getLastFolder(korr::String("last_lsf"));
    // A remembered folder may have been deleted or be on a drive that is not there, so it is used
    // only if it still exists.
    if (!kept.empty() && korr::isDirectory(kept))
        return kept;
    return korr::programDataPath(korr::String("Logging Setups"), true);
}

void InternalLoggingSetupDialog::rememberSetupFolder(const korr::String& path)
{
    korr::UserSettings& settings = korr::UserSettings::instance();
    settings.setLastFolder(korr::String("last_lsf"), korr::String(wxFileName(path).GetPath()));
    settings.save();
}

// The object chooser is supplied from outside; without one the command does nothing.
void InternalLoggingSetupDialog::insertChannels()
{
    if (!working_ || !working_->vdf() || !chooseObjects_)
        return;
    // The chooser lists the session's objects: the working copy has its own.
    std::vector<vellora::EcuObject*> objects;
    for (vellora::EcuObject* chosen : chooseObjects_(this, *working_->vdf())) {
        // Objects of another definition are replaced by their namesakes here, since linking a
        // foreign object would tie the slot to a definition the working copy does not own. Null
        // entries and names without a match drop out.
        vellora::EcuObject* own = chosen && chosen->vdf() != working_->vdf()
                                      ? counterpart(working_->vdf(), *chosen)
                                      : chosen;
        if (own)
            objects.push_back(own);
    }
    if (!objects.empty())
        insertObjects(objects);
}

// An enumerated rate moves through its list of choices, while a plain one is added to and then
// limited to its raw type: raw 5 with a count of 2 asks for 7.
void InternalLoggingSetupDialog::stepRate(int count)
{
    vellora::Option* rate = log_ ? log_->condition(vellora::LogCondition::Rate) : nullptr;
    if (!rate || count == 0)
        return;
    const vellora::Var raw = rate->readRaw({});
    if (raw.isUndefined())
        return;
    vellora::Var next;
    if (vellora::Enumeration* choices = rate->enumeration())
        next = choices->step(raw, count);
    else
        next = rate->limitToRawType(vellora::Var::ofDouble(raw.toDouble() + count));
    // At the end of the range the step may give the same value; skipping that write avoids a
    // change that alters nothing.
    if (!next.isUndefined() && next != raw)
        rate->writeRaw(next, {}, 2);
    refresh();
}

void InternalLoggingSetupDialog::setRateOfSelection(const korr::String& text)
{
    if (!log_ || !working_)
        return;
    const wxWindowUpdateLocker frozen(grid_);
    working_->retain();
    // The rate is written as text, so each slot's option looks up its own raw value for it. Slots
    // without a rate option are skipped.
    for (int row : selectedRows())
        if (vellora::Option* rate = log_->rate(row))
            rate->writeText(text, {}, 2);
    working_->release();
    refresh();
}

// Built afresh for each click, so the rate choices match the present setup. The submenu is left
// out when slot 0 has no enumerated rate.
std::unique_ptr<wxMenu> InternalLoggingSetupDialog::buildGridContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    vellora::Option* rate = log_ ? log_->rate(0) : nullptr;
    if (vellora::Enumeration* choices = rate ? rate->enumeration() : nullptr) {
        auto* rates = new wxMenu;
        for (int i = 0; i < choices->count() && kRateMenuFirstId + i <= kRateMenuLastId; ++i)
            rates->Append(kRateMenuFirstId + i, choices->text(i));
        menu->AppendSubMenu(rates, korr::translate("Rate"));
        menu->AppendSeparator();
    }
    menu->Append(wxID_UNDO, korr::translate("Undo\tCtrl-Z"));
    menu->Append(wxID_REDO, korr::translate("Redo\tCtrl-Y"));
    // refresh() updates the menu bar and tool bar only, so this menu sets the state of its undo
    // entries itself.
    menu->Enable(wxID_UNDO, history_.canUndo());
    menu->Enable(wxID_REDO, history_.canRedo());
    menu->AppendSeparator();
    menu->Append(wxID_CUT, korr::translate("Cu&t\tCtrl-X"));
    menu->Append(wxID_COPY, korr::translate("&Copy\tCtrl-C"));
    menu->Append(wxID_PASTE, korr::translate("&Paste\tCtrl-V"));
    menu->Append(wxID_SELECTALL, korr::translate("Select &All\tCtrl-A"));
    menu->Append(kSelectNoneId, korr::translate("Select &None"));
    menu->AppendSeparator();
    menu->Append(kClearDuplicatesId, korr::translate("Clear Duplicates"));
    menu->Append(kInsertId, korr::translate("Insert Channels\tCtrl-I"));
    menu->AppendSeparator();
    menu->Append(kExportId, korr::translate("Export..."));
    menu->Append(kImportId, korr::translate("Import..."));
    return menu;
}

void InternalLoggingSetupDialog::connectFocusTracking()
{
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        // Skip() lets wxWidgets carry on with its own handling of the event, which activation and
        // focus changes rely on.
        event.Skip();
        if (event.GetActive())
            focusChanged(this);
    });
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        focusChanged(event.GetWindow());
    });
}

void InternalLoggingSetupDialog::targetChanged(const std::vector<vellora::ChangeDetail>& ranges)
{
    // What the window writes itself happens while it has the focus.
    if (ownWrites_ > 0)
        return;
    wxWindow* focused = prompts_.focused ? prompts_.focused() : wxWindow::FindFocus();
    // With the focus in this window, changes of the target are not queued, so the user is not
    // asked about them later.
    if (focused && (focused == this || IsDescendant(focused)))
        return;
    for (const vellora::ChangeDetail& range : ranges)
        for (const vellora::ChangeDetail& setup : setupRanges_)
            if (rangesOverlap(range, setup)) {
                // The same range reported several times is kept once, so the queue does not grow
                // while a value is written repeatedly.
                if (std::find(pending_.begin(), pending_.end(), range) == pending_.end())
                    pending_.push_back(range);
                // One overlap is enough; without the break a range across three setup objects
                // would be looked at three times.
                break;
            }
    // The target has moved while the working copy has not, so the two may now differ, or agree
    // again, without an edit in this window.
    applyButton_->Enable(hasUnappliedChanges());
}

// Runs at each activation and focus move inside the window, and acts only when changes are
// waiting.
void InternalLoggingSetupDialog::focusChanged(wxWindow* focused)
{
    if (!working_ || !target()) {
        pending_.clear();
        return;
    }
    if (pending_.empty() || !focused || !(focused == this || IsDescendant(focused)))
        return;
    const korr::GuardedPtr<InternalLoggingSetupDialog> self(this);
    // The question opens a modal box, which should not happen in the middle of a focus event, so
    // it is put off until that event is done. The window may be gone by then, hence the guarded
    // pointer. If several calls are queued, the first empties the list and the rest return at
    // once.
    CallAfter([self] {
        if (self)
            self->checkExternalModifications();
    });
}

void InternalLoggingSetupDialog::checkExternalModifications()
{
    std::vector<vellora::ChangeDetail> taken;
    // Emptied before asking, because the message box moves the focus itself and would otherwise
    // raise the same question again. It also means that a No drops these changes for good.
    taken.swap(pending_);
    if (taken.empty() || !log_ || !working_ || !target())
        return;
    if (ask(korr::translate("External Modifications"),
            korr::translate("Update with External Modifications?")) != kFirstChoice)
        return;
    vellora::Ecu* ecu = target();
    // The opposite direction of apply(): values go from the target to the working copy, and only
    // for objects that were touched and really differ. The user's edits to other objects are kept.
    working_->retain();
    for (vellora::Option* option : log_->setupObjects()) {
        vellora::EcuObject* there = counterpart(ecu->vdf(), *option);
        const vellora::EcuDataRef ref = option->address(-1);
        const vellora::ChangeDetail own{ref.address, ref.size, ref.page};
        const bool touched = std::any_of(taken.begin(), taken.end(), [&](const auto& range) {
            return rangesOverlap(range, own);
        });
        if (!there || !touched || !setupObjectsDiffer(*option, working_.get(), *there, ecu))
            continue;
        // Same split as in apply(): a value over 8 bytes does not fit one raw value and is copied
        // as bytes.
        if (there->address(0, ecu).size > 8) {
            std::vector<std::uint8_t> bytes;
            if (maskedBytes(*there, ecu, bytes))
                working_->writeObjectBytes(option->address(0, working_.get()), std::move(bytes), 2,
                                           option->name());
            continue;
        }
        const vellora::Var raw = there->readRaw({}, ecu);
        if (!raw.isUndefined())
            option->writeRaw(raw, {}, 2, working_.get());
    }
    working_->release();
    refresh();
}

// The current row if there is one, otherwise the first empty slot; -1 when neither exists, which
// callers check for.
int InternalLoggingSetupDialog::insertionRow() const
{
    if (grid_->currentRow() >= 0)
        return grid_->currentRow();
    return log_ ? firstEmptyLogSlot(*log_) : -1;
}

std::vector<int> InternalLoggingSetupDialog::selectedRows() const
{
    std::vector<int> rows = grid_->selectionIn(model_.get()).sortedRows();
    // Rows outside the model are removed, so callers can use the result as slot numbers without
    // checking again.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= model_->count(); }),
               rows.end());
    // unique() only removes equal neighbours, so it depends on the rows being sorted already.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Fills slots downwards from the insertion row, overwriting what is there, and moves the current
// row along as it goes. The first object that does not fit ends the run with a message and a
// result of false; those placed before it stay.
bool InternalLoggingSetupDialog::insertObjects(const std::vector<vellora::EcuObject*>& objects)
{
    if (!log_ || !working_)
        return false;
    const wxWindowUpdateLocker frozen(grid_);
    working_->retain();
    bool placed = true;
    // Past the last row there is no place left: the next object is not
    // put over the one just placed there.
    bool room = true;
    for (vellora::EcuObject* object : objects) {
        // Asked again for each object, as the selection set at the end of the previous pass is the
        // new position. With three rows, starting at row 1, the first object goes to row 1, the
        // second to row 2, and the third is refused because room is then false.
        const int row = insertionRow();
        bool ok = room && row >= 0 && log_->channel(row);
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
        room = row + 1 < model_->count();
        grid_->selectRow(room ? row + 1 : row);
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
    // The names of the linked parameters for the program's lists, the slots
    // themselves as the text.
    auto* data = new gw::NameListClipboardData(std::move(names));
    data->setText(korr::String::fromUtf8(text));
    if (wxTheClipboard->Open()) {
        // SetData() hands the object over to the clipboard, so it is deleted here only when the
        // clipboard could not be opened.
        wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
    } else {
        delete data;
    }
}

void InternalLoggingSetupDialog::deleteSelection()
{
    if (!log_ || !working_)
        return;
    working_->retain();
    // Linking a slot to null empties it; the slots below do not move up.
    for (int row : selectedRows())
        log_->linkSlot(row, nullptr);
    working_->release();
    refresh();
}

void InternalLoggingSetupDialog::cutSelection()
{
    // The copy has to come first, as the deletion empties the slots it reads.
    copySelection();
    deleteSelection();
}

void InternalLoggingSetupDialog::paste()
{
    if (!log_ || !working_)
        return;
    const int row = insertionRow();
    if (row < 0)
        return;
    // The slots' own text first; then names of definition items, from the
    // program's object lists or a list of names.
    std::optional<korr::String> text;
    std::vector<korr::String> names;
    if (wxTheClipboard->Open()) {
        wxTextDataObject plain;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(plain))
            text = plain.GetText();
        gw::ComponentDragData items(gw::kComponentDragFormat);
        if (wxTheClipboard->IsSupported(items.GetFormat()) && wxTheClipboard->GetData(items))
            names = items.names();
        // The second format is tried only when the first gave no names, so the names are not
        // pasted twice.
        if (names.empty()) {
            gw::NameListClipboardData list;
            // With the text form switched off, the object accepts the private format alone; plain
            // text was already read above.
            list.setOfferText(false);
            if (wxTheClipboard->IsSupported(list.privateFormat()) && wxTheClipboard->GetData(list))
                names = list.names();
        }
        wxTheClipboard->Close();
    }
    try {
        const wxWindowUpdateLocker frozen(grid_);
        // No result means the text is not in the slots' own format, and only then are the names
        // used.
        const std::optional<int> applied =
            text ? pasteLogSlots(*log_, text->toUtf8(), row) : std::nullopt;
        if (!applied && !names.empty()) {
            // A name without a parameter, or a parameter the slot does not
            // take, is left out; the names end at the last row.
            working_->retain();
            for (const korr::String& name : names) {
                vellora::Parameter* p = working_->vdf()->findParameterNoCase(name);
                // A name that is left out does not advance the row, so the next one takes its
                // place and no gap appears. The lookup ignores case.
                const int at = insertionRow();
                if (!p || at < 0 || !log_->channel(at))
                    continue;
                bool linked = false;
                try {
                    linked = log_->linkSlot(at, p);
                } catch (const std::domain_error&) {
                }
                if (!linked)
                    continue;
                // Past the last row the current row could not move on, and the next name would
                // replace the one just linked.
                if (at + 1 >= model_->count())
                    break;
                grid_->selectRow(at + 1);
            }
            working_->release();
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
    // With no rows the last index would be row -1.
    if (model_->count() == 0)
        return;
    korr::ModelSelection all;
    // Spans both columns, 0 and 1, from the first to the last row.
    all.selectRange(model_->index(0, 0), model_->index(model_->count() - 1, 1), model_.get());
    grid_->setRootSelection(all);
}

void InternalLoggingSetupDialog::selectNone()
{
    grid_->clearSelection();
}

void InternalLoggingSetupDialog::undo()
{
    // The shortcut can arrive with an empty history, so this is checked here and not left to the
    // greyed menu entry.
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
    // Closing the box without choosing counts as Cancel, the answer that changes nothing.
    return answer == wxID_YES ? kFirstChoice : answer == wxID_NO ? kSecondChoice : kCancelChoice;
}

void InternalLoggingSetupDialog::showError(const korr::String& message)
{
    if (prompts_.showError)
        prompts_.showError(message);
    else
        gw::AppMessageBox(message, wxOK | wxICON_ERROR, this);
}

// Questions are asked only if the close can be refused; a forced close drops unapplied edits
// without asking.
void InternalLoggingSetupDialog::onClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        // Comes before the comparison because it can sort or repair the list, and such changes
        // have to be part of what is offered for applying.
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
    // Destroy() deletes the window later, so the listener is withdrawn now instead of staying
    // active until the destructor runs.
    unregisterResetListener();
    Destroy();
}

} // namespace txcore
