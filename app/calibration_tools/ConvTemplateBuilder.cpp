/*
 * Builds conversion templates between two ECU definitions: the user picks a From and a To
 * definition, and gives items of the To side a value, a copy or a function of a From item. The
 * document holds the template and one session whose current position is shared state, so methods
 * that read it first move it to the object they need. Two item models, each behind a sort proxy,
 * feed the grids; rows carry the item's index in the document, which is what the assign methods
 * use. Each successful assignment changes the document, then rebuilds the lists and the
 * description line. The frame adds a toolbar, the title and the stored placement.
 */
#include "app/calibration_tools/ConvTemplateBuilder.h"

#include "app/calibration_tools/ConvTemplateGridDialog.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/ColourText.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

// One column, whose text is the item's name. The same class serves both lists; just the title
// differs, and the row's flag decides the background.
ConvTemplateItemModel::ConvTemplateItemModel(const char* title)
{
    auto& field = traits().addField(translate(title));
    field.displayTextFunction = [](const ConvTemplateItem& item) { return item.name; };
    // Assigned (used) rows: the window colour a fifth of the way to green.
    field.colourFunctions[korr::BackgroundColourRole] = [](const ConvTemplateItem& item,
                                                           korr::RgbaColour& colour) {
        // False means no colour of its own, so the grid's normal background stays.
        if (!item.flag)
            return false;
        // On a white window this gives about 204, 255, 204. The window colour is asked for at each
        // call, so the tint follows a change of system colours.
        colour = korr::RgbaColour::mix(
            korr::RgbaColour::fromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)),
            korr::RgbaColour{0, 255, 0, 255}, 0.2);
        return true;
    };
}

// Replaces the rows in one go. The held list is written directly, so the reset signal is what
// tells the sort proxy and the grid that their row numbers no longer hold.
void ConvTemplateItemModel::setRows(std::vector<ConvTemplateItem> rows)
{
    auto& held = items();
    held.assign(rows.begin(), rows.end());
    emitReset();
}

namespace {

constexpr long kBuilderGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;
constexpr const char* kFolderKey = "conv";
const String kTitle("Conversion Template Builder");

// Joins prefix and name into the control's help id, as in "ConvTemplateBuilderPanel/" and
// "toItems" giving "ConvTemplateBuilderPanel/toItems".
void nameBuilderControl(const char* prefix, const char* name, wxWindow* window)
{
    const std::string id = std::string(prefix) + name;
    korr::AssignHelpId(korr::defineHelpId(id.c_str()), window);
}

// Reads a value at the session's current position, least significant byte first: the bytes 44, 1,
// 0, 0 give 300. A missing value, or one that is not four bytes long, sets present to false and
// returns -1, which no item has as its index.
std::int32_t int32Of(Zephrin5::LegacySession& session, std::uint16_t vid, bool& present)
{
    std::vector<std::uint8_t> bytes;
    present = session.getValue(vid, bytes) && bytes.size() == 4;
    if (!present)
        return -1;
    // Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not
    // shift into the sign of an int.
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

} // namespace

// ---- ConvTemplateBuilderPanel -----------------------------------------------

ConvTemplateBuilderPanel::ConvTemplateBuilderPanel(wxWindow* parent,
                                                   ConvTemplateBuilderContext context)
    : gw::Panel(parent), context_(std::move(context)), document_(context_.lookup),
      toModel_(std::make_unique<ConvTemplateItemModel>("New Items (To)")),
      fromModel_(std::make_unique<ConvTemplateItemModel>("Old Items (From)")),
      toSort_(std::make_unique<korr::ModelProxySort>()),
      fromSort_(std::make_unique<korr::ModelProxySort>())
{
    const char* p = "ConvTemplateBuilderPanel/";
    toSort_->setSourceModel(toModel_.get());
    fromSort_->setSourceModel(fromModel_.get());

    auto* conversion = new gw::DivBoxSizer(this, translate("Conversion"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    auto row = [&](const char* label, const char* labelId, wxWindow* control,
                   const char* controlId) {
        auto* text = new gw::Label(this, translate(label));
        nameBuilderControl(p, labelId, text);
        nameBuilderControl(p, controlId, control);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    from_ = new InstalledEcuPicker(this, context_.store);
    from_->setTitle(translate("Pick 'From' ECU Type"));
    to_ = new InstalledEcuPicker(this, context_.store);
    to_->setTitle(translate("Pick 'To' ECU Type"));
    description_ = new gw::TextEdit(this, String());
    row("From", "convertFromLabel", from_, "convertFromPicker");
    row("To", "convertToLabel", to_, "convertToPicker");
    row("Description", "descriptionLabel", description_, "descriptionEdit");
    conversion->Add(grid, 0, wxEXPAND | wxALL, 5);

    auto* itemsDiv = new gw::LabelDivider(this, translate("Items"));
    nameBuilderControl(p, "itemsDiv", itemsDiv);
    unassignedOnly_ = new gw::CheckBox(this, translate("Show Unassigned Items Only"));
    nameBuilderControl(p, "showUnassignedOnly", unassignedOnly_);
    auto* kindRow = new wxBoxSizer(wxHORIZONTAL);
    const char* kindNames[] = {"Options", "Tables", "Maps"};
    const char* kindIds[] = {"displayOptions", "displayTables", "displayMaps"};
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = new gw::RadioButton(this, translate(kindNames[i]), i == 0 ? wxRB_GROUP : 0);
        nameBuilderControl(p, kindIds[i], kinds_[i]);
        kindRow->Add(kinds_[i], 0, wxRIGHT, 10);
        // Set by code or clicked: the lists of the new kind, nothing chosen.
        const auto kindChosen = [this](bool on) {
            // The first radio button is set further down, before the grids and the label are made,
            // so the handler has to return while they are null. A button being switched off is
            // ignored, since the one switched on does the work.
            if (!on || !toGrid_ || !fromGrid_ || !current_)
                return;
            // The new kind's items have their own numbering, so an old selection would point at an
            // unrelated item; both are dropped before the label is worked out again.
            refreshItems();
            toGrid_->selectRow(-1);
            fromGrid_->selectRow(-1);
            selectionChanged();
        };
        kinds_[i]->valueChanged.connect(this, kindChosen);
        kinds_[i]->valueChangedByUser.connect(this, kindChosen);
    }
    kinds_[0]->SetValue(true);

    toGrid_ = new gw::ModelGridAuto(this, kBuilderGridStyle);
    fromGrid_ = new gw::ModelGridAuto(this, kBuilderGridStyle);
    // The grids see the sort proxies and not the item models, so a grid row must go through
    // mapToSource before it is used as a model row.
    toGrid_->setModel(toSort_.get());
    fromGrid_->setModel(fromSort_.get());
    // A click on a list's header sorts it by name; the sort holds across
    // refreshes.
    const std::pair<gw::ModelGridAuto*, korr::ModelProxySort*> sorted[] = {
        {toGrid_, toSort_.get()}, {fromGrid_, fromSort_.get()}};
    for (const auto& entry : sorted) {
        korr::ModelProxySort* sort = entry.second;
        gw::HeaderView* header = entry.first->headerView();
        header->setSortable(true);
        header->sortChanged.connect(this, [sort](int column, int order) {
            sort->setSort(column, static_cast<korr::ModelSortMode>(order));
        });
    }
    toGrid_->SetMinSize(wxSize(-1, FromDIP(240)));
    fromGrid_->SetMinSize(wxSize(-1, FromDIP(240)));
    nameBuilderControl(p, "toItems", toGrid_);
    nameBuilderControl(p, "fromItems", fromGrid_);
    lists_ = new gw::SplitterLayout(this);
    lists_->split(toGrid_, fromGrid_, true);

    current_ = new gw::Label(this, translate("Current"), wxST_ELLIPSIZE_END);
    wxFont bold = current_->GetFont();
    bold.SetNumericWeight(700);
    current_->SetFont(bold);
    nameBuilderControl(p, "currentLabel", current_);

    auto* assignment = new gw::DivBoxSizer(this, translate("Item Assignment"));
    // Makes a button and records it under its id. button() finds it again by that text, and the
    // handlers and updateButtons use the result without a null check, so an id must be spelled the
    // same in all these places.
    auto makeButton = [&](const char* text, const char* id) {
        auto* b = new gw::Button(this, translate(text));
        nameBuilderControl(p, id, b);
        buttons_.emplace_back(id, b);
        return b;
    };
    value_ = new gw::TextEdit(this, String("0"));
    function_ = new gw::TextEdit(this, String());
    nameBuilderControl(p, "valueEdit", value_);
    nameBuilderControl(p, "functionEdit", function_);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    valueRow->Add(makeButton("Assign Raw", "assignValueRawButton"), 0, wxRIGHT, 5);
    gw::Button* real = makeButton("Assign Real", "assignValueReakButton");
    real->SetToolTip(translate("This sets the real value without taking into account user "
                               "scalars (e.g. AFR offset)"));
    valueRow->Add(real, 0, wxRIGHT, 5);
    gw::Button* gridButton = makeButton("T", "assignGridButton");
    gridButton->SetToolTip(translate("Assign values using grid"));
    // Wide enough for one letter plus a margin, in place of the usual button width.
    gridButton->SetMinSize(wxSize(GetTextExtent("M").GetWidth() + FromDIP(20), -1));
    valueRow->Add(gridButton, 0, wxRIGHT, 5);
    valueRow->Add(new gw::Label(this, translate("Value")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    valueRow->Add(value_, 1, wxEXPAND);
    auto* functionRow = new wxBoxSizer(wxHORIZONTAL);
    functionRow->Add(makeButton("Assign Function To Scaled Calibration", "assignFunctionButton"), 0,
                     wxRIGHT, 5);
    functionRow->Add(new gw::Label(this, translate("Function")), 0,
                     wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    functionRow->Add(function_, 1, wxEXPAND);
    auto* copyRow = new wxBoxSizer(wxHORIZONTAL);
    copyRow->Add(makeButton("Assign Scaled Calibration", "assignScaledButton"), 0, wxRIGHT, 5);
    copyRow->Add(makeButton("Assign Raw Calibration", "assignRawButton"), 0, wxRIGHT, 5);
    copyRow->Add(makeButton("Clear Assignment", "assignClearButton"), 0);
    for (wxSizer* r : {static_cast<wxSizer*>(valueRow), static_cast<wxSizer*>(functionRow),
                       static_cast<wxSizer*>(copyRow)})
        assignment->Add(r, 0, wxEXPAND | wxALL, 3);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(conversion, 0, wxEXPAND | wxALL, 5);
    sizer->Add(itemsDiv, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(unassignedOnly_, 0, wxALL, 5);
    sizer->Add(kindRow, 0, wxALL, 5);
    sizer->Add(lists_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(current_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(assignment, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    // Ties a button to a member function. The button must already have been made by makeButton.
    auto on = [this](const char* id, void (ConvTemplateBuilderPanel::*run)()) {
        button(id)->Bind(wxEVT_BUTTON, [this, run](wxCommandEvent&) { (this->*run)(); });
    };
    on("assignValueRawButton", &ConvTemplateBuilderPanel::assignRaw);
    on("assignValueReakButton", &ConvTemplateBuilderPanel::assignReal);
    on("assignFunctionButton", &ConvTemplateBuilderPanel::assignFunction);
    on("assignScaledButton", &ConvTemplateBuilderPanel::assignScaled);
    on("assignRawButton", &ConvTemplateBuilderPanel::assignRawCopy);
    on("assignClearButton", &ConvTemplateBuilderPanel::clearAssignment);
    on("assignGridButton", &ConvTemplateBuilderPanel::assignPerSite);
    unassignedOnly_->changed.connect(this, [this](bool) { refreshItems(); });
    // The line under the lists describes the selected To item, so a To selection rewrites it,
    // while a From selection can only change which buttons are usable.
    toGrid_->selectionChanged.connect(this,
                                      [this](const korr::ModelSelection&) { selectionChanged(); });
    fromGrid_->selectionChanged.connect(this,
                                        [this](const korr::ModelSelection&) { updateButtons(); });
    from_->changed.connect(this, [this] { picked(0); });
    to_->changed.connect(this, [this] { picked(1); });
    // Button states are worked out again on UI updates as well, so they do not depend on a
    // selection signal alone. Skip lets other handlers see the event.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        updateButtons();
        event.Skip();
    });
    // Comes last because it uses the buttons, the label and both models.
    resetView();
}

ConvTemplateBuilderPanel::~ConvTemplateBuilderPanel()
{
    // The sort proxies and item models are members and are destroyed before the base class takes
    // down the child windows. The grids are therefore detached first, then the proxies from their
    // models, so nothing is left pointing at a destroyed model.
    toGrid_->setModel(nullptr);
    fromGrid_->setModel(nullptr);
    toSort_->setSourceModel(nullptr);
    fromSort_->setSourceModel(nullptr);
}

// Compares the text of the ids, not the pointers. An unknown name gives null.
gw::Button* ConvTemplateBuilderPanel::button(const char* name) const
{
    for (const auto& [id, b] : buttons_)
        if (std::string(id) == name)
            return b;
    return nullptr;
}

// The record type of the chosen radio button, as used in the document. Options is the fallback, so
// there is a valid kind even when no button is set.
std::uint16_t ConvTemplateBuilderPanel::currentKind() const
{
    if (kinds_[1]->GetValue())
        return cvt::kTableRecord;
    if (kinds_[2]->GetValue())
        return cvt::kMapRecord;
    return cvt::kOptionRecord;
}

String ConvTemplateBuilderPanel::title() const
{
    if (!document_.isLoaded())
        return kTitle;
    const String path = document_.path();
    return kTitle + String(" - ") +
           (path.empty() ? translate(String("Untitled")) : korr::fileName(path));
}

// Also overwrites the description edit with the document's text. Whatever the user typed there has
// to be put into the document first, as saveTemplateFile does.
void ConvTemplateBuilderPanel::updateTitle()
{
    description_->setText(document_.description());
    titleChanged.emit(title());
}

// Returns false when the template must stay open: the user cancelled, or chose to save and the
// save did not go through. With nothing loaded or nothing modified it closes without asking.
// Callers that go on to replace the document must stop on false.
bool ConvTemplateBuilderPanel::closeTemplate()
{
    if (document_.isLoaded() && document_.isModified()) {
        int answer = wxID_CANCEL;
        const bool suppressed = context_.boxesSuppressed && context_.boxesSuppressed();
        const unsigned flags = context_.answerFlags ? context_.answerFlags() : 0u;
        // With boxes suppressed the flags answer instead: 0 gives yes, 2 or 4 gives no, and 8
        // brings the question up all the same. A yes still leads into saveTemplateAs.
        if (suppressed && !(flags & 8u))
            answer = (flags & 6u) ? wxID_NO : wxID_YES;
        else
            answer = gw::AppMessageBox(translate("Template has changed. Save Changes?"),
                                       wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == wxID_CANCEL)
            return false;
        if (answer == wxID_YES && !saveTemplateAs())
            return false;
    }
    document_.close();
    updateTitle();
    updatePickers();
    resetView();
    return true;
}

// The document's own folder comes first, then the one last stored in the settings; empty when
// there is neither.
String ConvTemplateBuilderPanel::folder() const
{
    if (!document_.folder().empty())
        return document_.folder();
    return context_.settings ? context_.settings->value(String(kFolderKey)).toString() : String();
}

// Takes the path of a file and stores the folder that holds it. Without settings nothing is
// remembered.
void ConvTemplateBuilderPanel::storeFolder(const String& path)
{
    if (!context_.settings)
        return;
    context_.settings->setValue(String(kFolderKey), korr::Variant(korr::parentPath(path)));
    context_.settings->save();
}

void ConvTemplateBuilderPanel::openTemplate()
{
    // The current template is dealt with before the dialog opens, so cancelling this step leaves
    // it loaded, while cancelling the file dialog later leaves none loaded.
    if (!closeTemplate())
        return;
    wxFileDialog dialog(
        this, translate("Open Conversion Template"), folder(), korr::fileName(document_.path()),
        translate("Conversion Templates (*.cvt)|*.cvt"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const String path(dialog.GetPath());
    storeFolder(path);
    openTemplateFile(path);
}

bool ConvTemplateBuilderPanel::openTemplateFile(const String& path)
{
    busy_ = true;
    const bool opened = document_.open(path);
    // The pickers, lists and title are brought up to date whether or not the file opened, so they
    // show what the document now holds; the result goes to the caller.
    updatePickers();
    resetView();
    updateTitle();
    busy_ = false;
    return opened;
}

// A template that has a path keeps its file name; one that has none is named after the
// description, so "A to B" proposes "A to B.cvt".
String ConvTemplateBuilderPanel::proposedFileName() const
{
    if (!document_.path().empty())
        return korr::fileName(document_.path());
    return description_->text() + String(".cvt");
}

bool ConvTemplateBuilderPanel::saveTemplateAs()
{
    const String description = description_->text();
    document_.setDescription(description);
    // The description is required and is checked before the dialog, so the user does not choose a
    // file in vain. False also makes closeTemplate keep the template open.
    if (description.empty()) {
        gw::AppWarningMessageBox(translate("A description must be provided for the template.\n"
                                           "This is used to identify the conversion process"),
                                 wxOK, this);
        return false;
    }
    // Falls back to the program data folder when neither the document nor the settings name one.
    String start = folder();
    if (start.empty())
        start = korr::programDataPath(String("conversion templates"), true);
    wxFileDialog dialog(this, translate("Save Conversion Template"), start, proposedFileName(),
                        translate("Conversion Templates (*.cvt)|*.cvt"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return false;
    const String path(dialog.GetPath());
    storeFolder(path);
    return saveTemplateFile(path);
}

bool ConvTemplateBuilderPanel::saveTemplateFile(const String& path)
{
    // Must come before updateTitle, which copies the document's description back into the edit and
    // would otherwise undo what was typed.
    document_.setDescription(description_->text());
    if (!document_.saveAs(path)) {
        gw::AppWarningMessageBox(translate("Failed to Save"), wxOK, this);
        return false;
    }
    updateTitle();
    return true;
}

// Handles a change in a picker; side 0 is From, 1 is To. An empty identity, a missing lookup or a
// lookup that throws leaves the definition null, and chooseDefinition then clears the picker.
void ConvTemplateBuilderPanel::picked(int side)
{
    // Set while code writes to the pickers, so that such a write is not taken for a choice by the
    // user.
    if (busy_)
        return;
    InstalledEcuPicker* picker = side == 0 ? from_ : to_;
    std::shared_ptr<vellora::Vdf> definition;
    const vellora::EcuIdentity identity = picker->identity();
    if (!identity.empty() && context_.lookup) {
        try {
            definition = context_.lookup({identity});
        } catch (const korr::Exception& e) {
            gw::showError(e.message(), wxOK, this);
        }
    }
    chooseDefinition(side, definition);
}

// Takes a definition for one side and starts a new template once both sides have one. A refused
// definition is handled like none: the picker is emptied and the side is left unset. A loaded
// template is closed first, with the usual question about saving.
void ConvTemplateBuilderPanel::chooseDefinition(int side, std::shared_ptr<vellora::Vdf> definition)
{
    InstalledEcuPicker* picker = side == 0 ? from_ : to_;
    if (definition && definition->restrictedToIsp) {
        gw::showError(
            translate("The selected ECU definition file may only be used for ISP purposes."), wxOK,
            this);
        definition.reset();
    } else if (definition && definition->isPartial() &&
               !(context_.boxesSuppressed && context_.boxesSuppressed())) {
        const int answer = gw::AppMessageBox(
            translate("Partial ECU Definition File Selected\n\nThe selected ECU definition has "
                      "had some elements removed from it.\nConversion templates derived from "
                      "this definition may not convert\nall calibration data.\n\nContinue "
                      "Anyway?"),
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
        if (answer != wxID_YES)
            definition.reset();
    }
    if (!definition) {
        // busy_ stops picked() from running again if clearing the text signals a change.
        busy_ = true;
        picker->gw::ButtonEdit::setValue(String());
        busy_ = false;
    }
    // Stored before the old template is closed. If the user cancels that, updatePickers puts the
    // loaded document's definition back into chosen_ and into the picker.
    chosen_[side] = definition;
    if (document_.isLoaded() && !closeTemplate()) {
        updatePickers();
        return;
    }
    // Each picker is given the name of the definition chosen on the other side.
    if (chosen_[1])
        from_->setDefaultName(chosen_[1]->name());
    if (chosen_[0])
        to_->setDefaultName(chosen_[0]->name());
    // With one side still missing nothing is created; the choice waits in chosen_ until the other
    // side is picked.
    if (chosen_[0] && chosen_[1]) {
        wxBusyCursor busy;
        document_.create(chosen_[0], chosen_[1]);
        updatePickers();
        refreshItems();
        updateTitle();
        resetView();
    }
}

// Copies the document's definitions into the pickers and chosen_. With no template loaded both are
// left alone, so after closing one the earlier choices remain, and changing one side is enough to
// start the next template.
void ConvTemplateBuilderPanel::updatePickers()
{
    busy_ = true;
    for (int side = 0; side < 2; ++side) {
        InstalledEcuPicker* picker = side == 0 ? from_ : to_;
        if (!document_.isLoaded())
            continue;
        const std::shared_ptr<vellora::Vdf>& held =
            side == 0 ? document_.sourceDefinition() : document_.destinationDefinition();
        const vellora::EcuIdentityList identities = document_.definitionIdentity(side);
        if (held) {
            // A definition that is already the chosen one is skipped, so its picker is not written
            // again.
            if (held != chosen_[side]) {
                chosen_[side] = held;
                picker->setIdentity(held->identity());
            }
        } else if (!identities.empty()) {
            // The template names an ECU whose definition is not held. The picker shows the name in
            // braces, as in "{ Name }", and the side counts as unchosen, so a new template cannot
            // be created from it until it is picked.
            chosen_[side].reset();
            picker->gw::ButtonEdit::setValue(
                String("{ %0 }").arg(identities.front().displayNameOrUnknown()));
        }
    }
    busy_ = false;
}

// Name of an item on one side of the template: k is 0 for From, 1 for To. Returns an empty text
// without a session, for a negative index or when the item is not found. It moves the session, so
// values of another object must be read before the call.
korr::String ConvTemplateBuilderPanel::objectName(int k, std::uint16_t tid, int index)
{
    Zephrin5::LegacySession* session = document_.session();
    if (!session || index < 0)
        return String();
    // enterItem goes down from the current position, so the walk has to start at the root.
    session->gotoRoot();
    if (!session->enterItem(cvt::kDefinitionItem, std::uint32_t(k)) ||
        !session->enterItem(tid, std::uint32_t(index)))
        return String();
    return document_.readText(cvt::kName).value_or(String());
}

// Rebuilds both lists for the current kind. The To items are read first, because their assignments
// tell which From items are in use. Without a session both lists end up empty. The selection is
// not restored here; refreshKeepingSelection does that.
void ConvTemplateBuilderPanel::refreshItems()
{
    wxWindowUpdateLocker freeze(this);
    std::vector<ConvTemplateItem> to, from;
    Zephrin5::LegacySession* session = document_.session();
    if (session) {
        const std::uint16_t kind = currentKind();
        const bool unassignedOnly = unassignedOnly_->GetValue();
        std::uint32_t sources = 0, destinations = 0;
        session->gotoRoot();
        if (session->enterItem(cvt::kDefinitionItem, 0))
            sources = session->childCount(kind);
        // Back to the root before entering the other definition, since the session is still inside
        // the first.
        session->gotoRoot();
        if (session->enterItem(cvt::kDefinitionItem, 1))
            destinations = session->childCount(kind);
        // One mark per From item, set while the To items are read. With 3 sources and one To item
        // copying from index 2, the marks end as false, false, true.
        std::vector<bool> used(sources, false);
        for (std::uint32_t j = 0; j < destinations; ++j) {
            if (!document_.goToObject(kind, int(j)))
                break;
            ConvTemplateItem row{document_.readText(cvt::kName).value_or(String()), std::int32_t(j),
                                 false};
            bool copy = false;
            for (std::uint16_t vid :
                 {cvt::kCopyRaw, cvt::kCopyPhysical, cvt::kCopyThroughExpression}) {
                bool present = false;
                const std::int32_t s = int32Of(*session, vid, present);
                // A value that exists but is not four bytes long still counts as an assignment; it
                // just marks no source, since the index read is -1.
                if (!present && !session->hasValue(vid))
                    continue;
                copy = true;
                // The index comes from the template file, so it is checked against the number of
                // sources before it is used as a position.
                if (s >= 0 && std::uint32_t(s) < sources)
                    used[std::size_t(s)] = true;
            }
            // A To item counts as assigned by a copy of one of the three kinds, by a fixed value
            // or by element entries.
            row.flag = copy || session->hasValue(cvt::kFixedUInt16) ||
                       session->childCount(cvt::kElementItem) > 0;
            // The index was stored in the row before filtering, so leaving out assigned rows does
            // not renumber the others.
            if (!(row.flag && unassignedOnly))
                to.push_back(row);
        }
        for (std::uint32_t i = 0; i < sources; ++i) {
            // objectName moves the session, which does no harm here as the To items have been
            // read.
            ConvTemplateItem row{objectName(0, kind, int(i)), std::int32_t(i), used[i]};
            if (!(row.flag && unassignedOnly))
                from.push_back(row);
        }
    }
    toModel_->setRows(std::move(to));
    fromModel_->setRows(std::move(from));
}

void ConvTemplateBuilderPanel::resetView()
{
    toModel_->setRows({});
    fromModel_->setRows({});
    // Disabled until something is selected again; updateButtons turns them back on.
    for (const auto& entry : buttons_)
        entry.second->Enable(false);
    current_->SetLabel(String());
    refreshItems();
}

// Turns the grid's current row into the item's index in the document, or -1 for none. Sorting and
// the unassigned filter both make row and index differ: with items 0 and 1 hidden, the first
// unsorted row has index 2.
int ConvTemplateBuilderPanel::selectedIndex(gw::ModelGridAuto* grid, korr::ModelProxySort& sort,
                                            const ConvTemplateItemModel& model) const
{
    const int row = grid->currentRow();
    if (row < 0 || row >= sort.rowCount())
        return -1;
    const korr::ModelIndex source = sort.mapToSource(sort.index(row, 0));
    return source.isValid() && model.isValidRow(source.row()) ? model.at(source.row()).index : -1;
}

int ConvTemplateBuilderPanel::selectedDestination() const
{
    return selectedIndex(toGrid_, *toSort_, *toModel_);
}

int ConvTemplateBuilderPanel::selectedSource() const
{
    return selectedIndex(fromGrid_, *fromSort_, *fromModel_);
}

// The reverse of selectedIndex: searches the sorted rows for the item. An index of -1, or an item
// the filter now hides, is not found, and the selection is cleared.
void ConvTemplateBuilderPanel::selectIndex(gw::ModelGridAuto* grid, korr::ModelProxySort& sort,
                                           const ConvTemplateItemModel& model, int index)
{
    for (int row = 0; row < sort.rowCount(); ++row) {
        const korr::ModelIndex source = sort.mapToSource(sort.index(row, 0));
        if (source.isValid() && model.at(source.row()).index == index) {
            grid->selectRow(row);
            return;
        }
    }
    grid->selectRow(-1);
}

void ConvTemplateBuilderPanel::refreshKeepingSelection()
{
    // Indexes are kept, not rows, because the refresh can add, drop or move rows. With only
    // unassigned items shown, an item just assigned leaves the list and the selection goes with
    // it.
    const int d = selectedDestination();
    const int s = selectedSource();
    refreshItems();
    selectIndex(toGrid_, *toSort_, *toModel_, d);
    selectIndex(fromGrid_, *fromSort_, *fromModel_, s);
    // Called directly so that the text is read again even when the same item ends up selected.
    selectionChanged();
}

// Describes the selected To item's assignment in the label and updates the buttons. The first kind
// found wins, in the order scaled copy, raw copy, function, fixed value, values per site. With
// nothing selected, or an item that cannot be reached, the label is emptied.
void ConvTemplateBuilderPanel::selectionChanged()
{
    const int d = selectedDestination();
    dimmed_ = false;
    if (d < 0 || !document_.goToObject(currentKind(), d)) {
        current_->SetLabel(String());
        current_->SetForegroundColour(wxNullColour);
        updateButtons();
        return;
    }
    Zephrin5::LegacySession& session = *document_.session();
    const std::uint16_t kind = currentKind();
    // Read while the session stands on the To item; objectName in the branches below moves it to
    // the From item.
    const String name = document_.readText(cvt::kName).value_or(String());
    String text;
    bool present = false;
    std::int32_t s = int32Of(session, cvt::kCopyPhysical, present);
    if (present) {
        text = translate(" is assigned the scaled value from ") + objectName(0, kind, s);
    } else if (s = int32Of(session, cvt::kCopyRaw, present); present) {
        text = translate(" is assigned the raw value from ") + objectName(0, kind, s);
    } else if (s = int32Of(session, cvt::kCopyThroughExpression, present); present) {
        // The expression belongs to the To item, so it must be read before objectName moves the
        // session. It also goes into the function edit, ready to be changed; without one the edit
        // keeps its text.
        const std::optional<String> function = document_.readText(cvt::kExpression);
        if (function)
            function_->setText(*function);
        text = (function ? translate(" is assigned a function upon ")
                         : translate(" is assigned a bad function upon ")) +
               objectName(0, kind, s);
    } else {
        std::vector<std::uint8_t> bytes;
        if (session.getValue(cvt::kFixedUInt16, bytes) && bytes.size() == 2) {
            // Two bytes, the low one first: 10 and 1 give 10 + 256 = 266.
            text = String(translate(" is assigned the raw value %1"))
                       .arg(unsigned(bytes[0] | bytes[1] << 8));
        } else if (kind == cvt::kOptionRecord || session.childCount(cvt::kElementItem) == 0) {
            // Options never get the per-site text, whatever elements they have; tables and maps
            // need at least one element for it.
            text = translate(" is unassigned");
            dimmed_ = true;
        } else {
            text = translate(" is assigned specific values per site");
        }
    }
    current_->SetLabel(name + text);
    if (dimmed_) {
        // Halfway between normal and grey text, channel by channel: 0 and 109 give 54.
        const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
        current_->SetForegroundColour(wxColour((normal.Red() + grey.Red()) / 2,
                                               (normal.Green() + grey.Green()) / 2,
                                               (normal.Blue() + grey.Blue()) / 2));
    } else {
        current_->SetForegroundColour(wxNullColour);
    }
    updateButtons();
}

// Values and clearing need just a To item; the copies and the function also need a From item. The
// grid is for tables and maps, so it is off for options.
void ConvTemplateBuilderPanel::updateButtons()
{
    const bool destination = selectedDestination() >= 0;
    const bool both = destination && selectedSource() >= 0;
    for (const char* id : {"assignValueRawButton", "assignValueReakButton", "assignClearButton"})
        button(id)->Enable(destination);
    button("assignGridButton")->Enable(destination && currentKind() != cvt::kOptionRecord);
    for (const char* id : {"assignFunctionButton", "assignScaledButton", "assignRawButton"})
        button(id)->Enable(both);
}

void ConvTemplateBuilderPanel::assignRaw()
{
    const int d = selectedDestination();
    if (d < 0)
        return;
    // Text that is no number gives an undefined value; the user is told and the document stays as
    // it was.
    const vellora::Var value = vellora::Var::fromString(value_->text());
    if (value.isUndefined()) {
        gw::AppWarningMessageBox(translate("Cannot convert value field to a number"), wxOK, this);
        return;
    }
    document_.assignRawValue(currentKind(), d, value);
    refreshKeepingSelection();
}

// Turns a real value into the raw one the template stores, through the To definition's own object.
// Needs that definition to be held; without it, or when it has no object of that name, the user
// gets the same warning and nothing is assigned.
void ConvTemplateBuilderPanel::assignReal()
{
    const int d = selectedDestination();
    if (d < 0)
        return;
    const vellora::Var value = vellora::Var::fromString(value_->text());
    if (value.isUndefined()) {
        gw::AppWarningMessageBox(translate("Cannot convert value field to a number"), wxOK, this);
        return;
    }
    const std::uint16_t kind = currentKind();
    // The index counts within the template, so the object in the definition is looked up by name.
    const String name = objectName(1, kind, d);
    const std::shared_ptr<vellora::Vdf>& vdf = document_.destinationDefinition();
    vellora::MetaObject* object = nullptr;
    if (vdf)
        object =
            kind == cvt::kOptionRecord  ? static_cast<vellora::MetaObject*>(vdf->findOption(name))
            : kind == cvt::kTableRecord ? static_cast<vellora::MetaObject*>(vdf->findTable(name))
                                        : static_cast<vellora::MetaObject*>(vdf->findMap(name));
    if (!object) {
        gw::AppWarningMessageBox(translate("Could not get object handle"), wxOK, this);
        return;
    }
    // User scalars would change the result of rawFromReal, and the template must hold a value that
    // does not depend on them. The earlier state is put back, as the definition is shared with its
    // other holders.
    const bool scalars = vdf->userScalarsActive();
    vdf->setUserScalarsActive(false);
    const vellora::Var raw = object->rawFromReal(value);
    vdf->setUserScalarsActive(scalars);
    document_.assignRawValue(kind, d, raw);
    refreshKeepingSelection();
}

void ConvTemplateBuilderPanel::assignFunction()
{
    const int d = selectedDestination(), s = selectedSource();
    if (d < 0 || s < 0)
        return;
    // The function is tried with 10 as its argument, and the outcome serves only as a test; the
    // document gets the text itself.
    const String text = function_->text();
    // A function that does not evaluate is left alone, without a word.
    if (!evaluateTemplateFunction(text, 10.0))
        return;
    document_.assignFunction(currentKind(), d, s, text);
    refreshKeepingSelection();
}

void ConvTemplateBuilderPanel::assignScaled()
{
    const int d = selectedDestination(), s = selectedSource();
    if (d < 0 || s < 0)
        return;
    document_.assignScaledCopy(currentKind(), d, s);
    refreshKeepingSelection();
}

void ConvTemplateBuilderPanel::assignRawCopy()
{
    const int d = selectedDestination(), s = selectedSource();
    if (d < 0 || s < 0)
        return;
    document_.assignRawCopy(currentKind(), d, s);
    refreshKeepingSelection();
}

void ConvTemplateBuilderPanel::assignPerSite()
{
    // The dialog is given the document itself to work on. The lists and the label are rebuilt only
    // when it ends with OK.
    const int d = selectedDestination();
    if (d < 0)
        return;
    try {
        // Built inside the try block, so an exception from setting up the dialog is shown as a
        // message too.
        ConvTemplateGridDialog dialog(this, document_, currentKind(), d, context_.settings,
                                      context_.frameCommand);
        if (dialog.ShowModal() == wxID_OK)
            refreshKeepingSelection();
    } catch (const korr::Exception& e) {
        gw::showError(e.message(), wxOK, this);
    }
}

void ConvTemplateBuilderPanel::clearAssignment()
{
    const int d = selectedDestination();
    if (d < 0)
        return;
    // Takes the assignment off the To item; the refresh then works out again which From items are
    // still in use, as another To item may copy from the same one.
    document_.clearAssignment(currentKind(), d);
    refreshKeepingSelection();
}

// ---- ConvTemplateBuilderFrame -----------------------------------------------

ConvTemplateBuilderFrame::ConvTemplateBuilderFrame(wxWindow* parent,
                                                   ConvTemplateBuilderContext context)
    : gw::Frame(parent, kTitle + String(" - ") + gw::appName(),
                wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, wxID_ANY),
      settings_(context.settings)
{
    // The initialiser list has already copied the settings pointer out of the context, which is
    // moved into the panel below and must not be read after that.
    toolBar_ = new gw::AuiToolBar(this, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
    panel_ = new ConvTemplateBuilderPanel(this, std::move(context));
    const char* f = "ConvTemplateBuilderFrame/";
    nameBuilderControl(f, "toolbar", toolBar_);
    nameBuilderControl(f, "panel", panel_);
    struct Entry
    {
        const char* label;
        const char* help;
        const char* icon;
        std::function<void()> run;
    };
    // The order counts: the update handler below reaches Save As as actions_[2].
    const Entry entries[] = {
        {"&New...", "Create a new (blank) template", "new.png",
         [this] { panel_->closeTemplate(); }},
        {"&Open...\tCtrl-O", "Open a template file", "folder-open.png",
         [this] { panel_->openTemplate(); }},
        {"Save &As...\tCtrl-Shift-S", "Save template under a new name", "saveas.png",
         [this] { panel_->saveTemplateAs(); }},
    };
    for (const Entry& e : entries) {
        auto action = std::make_unique<gw::Action>();
        action->set(this, translate(e.label), translate(e.help), gw::loadIcon(e.icon));
        // The entries are local to the constructor, so the handler keeps its own copy of the
        // function.
        action->triggered.connect(this, [run = e.run](bool, gw::ActionEventArgs&) {
            run();
            return true;
        });
        action->addToAuiToolBar(*toolBar_);
        actions_.push_back(std::move(action));
    }
    toolBar_->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolBar_, 0, wxEXPAND);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizerAndFit(sizer);

    // The placement and the lists' sash, kept in the user settings.
    placement_.push_back(gw::GeometrySetting(String("ConvTemplateBuilderFrame/geometry"), this));
    placement_.push_back(
        panel_->lists()->stateSetting(String("ConvTemplateBuilderFrame/splitter")));
    // Both settings must be in the list before loading, and the panel must exist, since the second
    // comes from its splitter.
    if (settings_)
        placement_.load(*settings_);
    panel_->titleChanged.connect(this, [this](const String& title) { SetTitle(title); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        // There is nothing to save until a template has been opened or both ECUs have been picked.
        actions_[2]->setEnabled(panel_->document().isLoaded());
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that can be refused asks about unsaved changes first and is vetoed if the
        // template stays open. One that cannot be refused skips the question and goes straight to
        // Destroy.
        if (event.CanVeto() && !panel_->closeTemplate()) {
            event.Veto();
            return;
        }
        Destroy();
    });
    CentreOnParent();
}

ConvTemplateBuilderFrame::~ConvTemplateBuilderFrame()
{
    // Saved here in the destructor body, while the frame and the splitter that the settings refer
    // to still exist. The list is emptied next, before the child windows go.
    if (settings_)
        placement_.save(*settings_);
    placement_.clear();
    // The action handler is a shared instance that outlives this frame, so it must drop the
    // toolbar before the toolbar is destroyed.
    gw::ActionHandler::instance().unregisterAuiToolBar(toolBar_);
}

} // namespace txcore
