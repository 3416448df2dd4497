/*
 * Shows the channels of the loaded log as editable rows and sends their mappings to the transport
 * panel. rebuildRows makes fresh rows from the log, and applyMappings lays a list over them. A
 * cell editor's change goes through setTarget, setMultiplierText or setOffsetText into its row,
 * then through pushMappings, which sends the mappings of all rows. The column traits create those
 * editors and reach the panel through a pointer that the constructor sets and the destructor
 * clears. Without a transport panel there are no rows and nothing is sent.
 */
#include "app/logging/windows/LogChannelMappingPanel.h"

#include "analysis/logdata/LogFile.h"
#include "app/calmodel/ISession.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <wx/choice.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

constexpr const char* kFileTitle = "Log Channel Mappings";
constexpr const char* kWildcard = "Log Channel Setup Files *.qxcs|*.qxcs";

// An integer or a real, or nothing.
bool parseFactor(const korr::String& text, vellora::Var& out)
{
    // Spaces and tabs around the number are dropped first: for " 2 " both the first and the last
    // kept index are 1, so one character remains. Text of blanks alone is refused here, so the
    // parsers below get at least one character.
    std::string s = text.toUtf8();
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    std::int64_t whole = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), whole);
    // The integer reading counts only when it uses the whole text. "2.5" stops at the point and
    // "1e3" at the letter, so both go on to strtod. An integer too large for 64 bits sets the
    // error and becomes a double as well.
    if (error == std::errc() && end == s.data() + s.size()) {
        // The narrowest type that holds the value is stored: 2147483647 stays a 32-bit integer,
        // 3000000000 becomes a 64-bit one.
        out = whole >= INT32_MIN && whole <= INT32_MAX ? vellora::Var::ofInt32(std::int32_t(whole))
                                                       : vellora::Var::ofInt64(whole);
        return true;
    }
    char* stop = nullptr;
    const double real = std::strtod(s.c_str(), &stop);
    // Anything left after the number refuses the text, so "12 3" and "5x" return false and leave
    // out untouched.
    if (stop != s.c_str() + s.size())
        return false;
    out = vellora::Var::ofDouble(real);
    return true;
}

int rowOf(const korr::FieldTraitsEditorParams& params)
{
    return params.index.row();
}

} // namespace

korr::String LogChannelMappingPanel::factorText(const vellora::Var& value)
{
    std::ostringstream out;
    out << value.toDouble();
    return korr::String(out.str().c_str());
}

LogChannelMappingPanel::ChannelTraits::ChannelTraits()
{
    addField(korr::translate("Source")).displayTextFunction = [](const Channel& c) {
        return c.name;
    };
    Field& linked = addField(korr::translate("Linked Channel"));
    linked.displayTextFunction = [](const Channel& c) {
        const vellora::EcuObject* target = c.mapping.target.get();
        return target ? target->name() : korr::String();
    };
    linked.editorFunction = [this](const Channel& c,
                                   const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        // The pointer is read when the editor opens, not when the field is set up: the traits are
        // constructed with the model, before the panel's constructor body stores itself. With no
        // panel there is no editor. The lambda holds the address of the traits, so they must stay
        // in place while the fields are in use.
        LogChannelMappingPanel* owner = panel;
        if (!owner)
            return nullptr;
        auto* choice = new wxChoice(params.parent, wxID_ANY);
        const std::vector<vellora::EcuObject*> objects = owner->linkableParameters();
        // The blank entry at index 0 stands for no link and shifts the parameters by one, hence
        // the i + 1 below. A target that is not among the parameters leaves the blank entry
        // selected.
        choice->Append(wxString());
        int selected = 0;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            choice->Append(objects[i]->name());
            if (objects[i] == c.mapping.target.get())
                selected = int(i) + 1;
        }
        choice->SetSelection(selected);
        const int row = rowOf(params);
        const korr::GuardedPtr<LogChannelMappingPanel> self(owner);
        // The handler keeps its own copy of the parameter list, so an index means the entry that
        // was offered even if the definition's list changes later. Choosing entry 3 links
        // objects[2]; entry 0 or no selection (-1) clears the link. The guarded pointer covers an
        // event that arrives after the panel is gone.
        choice->Bind(wxEVT_CHOICE, [self, row, objects](wxCommandEvent& event) {
            const int at = event.GetSelection();
            if (LogChannelMappingPanel* p = self.get())
                p->setTarget(row, at > 0 && std::size_t(at) <= objects.size() ? objects[at - 1]
                                                                              : nullptr);
        });
        return choice;
    };
    // Both factor columns share this code. The lambdas take `which` by value because they run long
    // after the loop variable has ended: 0 is the multiplier, 1 the offset.
    for (int which = 0; which < 2; ++which) {
        Field& factor = addField(korr::translate(which == 0 ? "Multipler" : "Offset"));
        factor.displayTextFunction = [which](const Channel& c) {
            return factorText(which == 0 ? c.mapping.multiplier() : c.mapping.offset());
        };
        factor.editorFunction = [this,
                                 which](const Channel& c,
                                        const korr::FieldTraitsEditorParams& params) -> wxWindow* {
            LogChannelMappingPanel* owner = panel;
            if (!owner)
                return nullptr;
            auto* edit =
                new gw::TextEdit(params.parent, factorText(which == 0 ? c.mapping.multiplier()
                                                                      : c.mapping.offset()));
            edit->setValidator(korr::RCPtr<gw::Validator>(new gw::DoubleValidator()));
            const int row = rowOf(params);
            const korr::GuardedPtr<LogChannelMappingPanel> self(owner);
            // Connected after the editor has its starting text, so the handler sees later changes.
            // Each one is parsed and pushed at once: typing "1.5" stores 1, then 1.0 for "1.",
            // then 1.5.
            edit->textChanged.connect(edit, [self, row, which](const korr::String& text) {
                if (LogChannelMappingPanel* p = self.get()) {
                    if (which == 0)
                        p->setMultiplierText(row, text);
                    else
                        p->setOffsetText(row, text);
                }
            });
            return edit;
        };
    }
}

LogChannelMappingPanel::LogChannelMappingPanel(wxWindow* parent, LogTransportPanel* transport)
    : Panel(parent, "LogChannelMappingPanel", wxTAB_TRAVERSAL), transport_(transport)
{
    // Has to come before the grid can ask for an editor, since the editor functions return null
    // while this pointer is null.
    model_.traits().panel = this;
    mappings_ = transport_ ? transport_->mappings() : LogChannelMappingList();
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, &model_);
    gw::attachHeaderView(grid_);
    defaults_ =
        new gw::Button(this, gw::loadIcon("reset-default.png"), korr::translate("&Set Defaults"));
    clear_ = new gw::Button(this, gw::loadIcon("cross.png"), korr::translate("&Clear"));
    load_ = new gw::Button(this, gw::loadIcon("folder-open.png"), korr::translate("&Load..."));
    save_ = new gw::Button(this, gw::loadIcon("save.png"), korr::translate("&Save..."));

    // Pairs each control with the name its help id is defined under; a new control needs an entry
    // here to get one.
    const struct
    {
        const char* id;
        wxWindow* window;
    } ids[] = {{"LogChannelMappingPanel/grid", grid_},
               {"LogChannelMappingPanel/resetButton", defaults_},
               {"LogChannelMappingPanel/clearButton", clear_},
               {"LogChannelMappingPanel/loadButton", load_},
               {"LogChannelMappingPanel/saveButton", save_}};
    for (const auto& i : ids)
        korr::AssignHelpId(korr::defineHelpId(i.id), i.window);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (gw::Button* b : {defaults_, clear_, load_, save_})
        buttons->Add(b, 0, wxRIGHT, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND | wxALL, 4);
    column->Add(buttons, 0, wxLEFT | wxBOTTOM, 4);
    SetSizer(column);
    // The page's size at the display's scale, within three quarters of the
    // display and never smaller than its row of buttons under a row.
    wxSize size = gw::scaleByDpi(this, 520, 640);
    const wxRect display = wxGetClientDisplayRect();
    // The order matters: the minimum is applied last and wins over the display limit. On a 1024 by
    // 768 display at standard scale the limit is 768 by 576, so 520 by 640 becomes 520 by 576,
    // unless the buttons need more.
    size.DecTo(wxSize(display.width * 3 / 4, display.height * 3 / 4));
    size.IncTo(column->GetMinSize());
    SetInitialSize(size);

    defaults_->clicked.connect(this, [this] { setDefaults(); });
    clear_->clicked.connect(this, [this] { clear(); });
    load_->clicked.connect(this, [this] { load(); });
    save_->clicked.connect(this, [this] { save(); });
    rebuildRows();
}

LogChannelMappingPanel::~LogChannelMappingPanel()
{
    // An editor requested from here on finds no panel and is not created, instead of calling into
    // one that is being destroyed.
    model_.traits().panel = nullptr;
}

void LogChannelMappingPanel::rebuildRows()
{
    // Earlier edits are lost here, so callers that want to keep mappings must lay them over the
    // new rows. No reset is emitted; applyMappings does that once the rows are complete.
    model_.items().clear();
    lumo::LogFile* file = transport_ ? transport_->logFile() : nullptr;
    if (file) {
        std::set<korr::String> taken;
        for (const korr::String& name : transport_->logChannelNames()) {
            // Mappings are matched by source name, so a second row of the same name could not be
            // told apart. The names "RPM", "MAP", "RPM" give two rows, in the order of their first
            // appearance.
            if (!taken.insert(name).second)
                continue;
            Channel row;
            row.name = name;
            row.mapping = LogChannelMapping(name, korr::String());
            model_.items().push_back(std::move(row));
        }
    }
}

void LogChannelMappingPanel::applyMappings(const LogChannelMappingList& list)
{
    // Starting from fresh rows means that a channel the list does not name loses its former
    // mapping. List entries whose source is not in the log find no row and are left out of
    // mappings_.
    rebuildRows();
    for (Channel& row : model_.items()) {
        for (const LogChannelMapping& mapping : list) {
            if (mapping.source == row.mapping.source) {
                row.mapping = mapping;
                break;
            }
        }
    }
    mappings_ = collectMappings();
    model_.emitReset();
}

LogChannelMappingList LogChannelMappingPanel::collectMappings() const
{
    LogChannelMappingList out;
    for (const Channel& row : model_.items())
        out.push_back(row.mapping);
    return out;
}

void LogChannelMappingPanel::pushMappings()
{
    if (transport_)
        transport_->setMappings(collectMappings());
}

void LogChannelMappingPanel::setDefaults()
{
    const LogChannelMappingList list =
        transport_ ? transport_->defaultMappings() : LogChannelMappingList();
    // The rows take what matches, while the transport panel gets the full list, including entries
    // for channels this log lacks. A later edit sends only the rows' mappings through
    // pushMappings.
    applyMappings(list);
    if (transport_)
        transport_->setMappings(list);
}

void LogChannelMappingPanel::clear()
{
    // An empty list leaves each row with the new mapping from rebuildRows, so the channels stay
    // visible without a link.
    applyMappings({});
    if (transport_)
        transport_->setMappings({});
}

void LogChannelMappingPanel::setTarget(int row, vellora::EcuObject* target)
{
    if (!model_.isValidRow(row))
        return;
    LogChannelMapping& mapping = model_.at(row).mapping;
    mapping.target = target;
    // The output name follows the target and must be set together with it; a null target empties
    // both.
    mapping.output = target ? target->name() : korr::String();
    model_.emitReset();
    pushMappings();
}

void LogChannelMappingPanel::setMultiplierText(int row, const korr::String& text)
{
    // Text that does not parse, such as a lone "-" while a negative number is being typed, returns
    // before anything is stored or pushed. No reset is emitted on success, so the grid is not told
    // to rebuild during typing.
    vellora::Var value;
    if (!model_.isValidRow(row) || !parseFactor(text, value))
        return;
    model_.at(row).mapping.setMultiplier(value);
    pushMappings();
}

void LogChannelMappingPanel::setOffsetText(int row, const korr::String& text)
{
    vellora::Var value;
    if (!model_.isValidRow(row) || !parseFactor(text, value))
        return;
    model_.at(row).mapping.setOffset(value);
    pushMappings();
}

std::vector<vellora::EcuObject*> LogChannelMappingPanel::linkableParameters() const
{
    std::vector<vellora::EcuObject*> out;
    const vellora::Vdf* definition = transport_ ? transport_->sessionDefinition() : nullptr;
    if (!definition)
        return out;
    for (int i = 0; i < definition->parameterCount(); ++i)
        if (vellora::Parameter* p = definition->parameterAt(i))
            out.push_back(p);
    // The sort ignores case, so "boost" comes before "RPM". The editor lists the parameters in
    // this order.
    std::sort(out.begin(), out.end(), [](const vellora::EcuObject* a, const vellora::EcuObject* b) {
        return a->name().CmpNoCase(b->name()) < 0;
    });
    return out;
}

korr::String LogChannelMappingPanel::startFolder() const
{
    std::error_code error;
    try {
        const korr::String last = korr::UserSettings::instance().folders().lastExport;
        if (!last.empty() &&
            std::filesystem::is_directory(std::filesystem::path(last.ToStdWstring()), error))
            return last;
    } catch (const std::exception&) {
        // No settings store: the program's export folder.
    }
    return korr::programDataPath(korr::String("export"), true);
}

korr::String LogChannelMappingPanel::runFileDialog(bool save)
{
    // A set choosePath replaces the dialog entirely, so its result is returned as it is and an
    // empty one counts as a cancel.
    if (choosePath)
        return choosePath(save);
    gw::FileDialog dialog(
        this, korr::translate(kFileTitle), startFolder(), wxString(), korr::String(kWildcard),
        save ? long(wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : long(wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    if (dialog.ShowModal() != wxID_OK)
        return korr::String();
    return korr::String(dialog.GetPath());
}

void LogChannelMappingPanel::load()
{
    const korr::String path = runFileDialog(false);
    if (path.empty() || !transport_)
        return;
    // A failure while the file is read arrives as an exception and ends in a message, so it does
    // not escape into the button's signal.
    try {
        transport_->loadMappings(path);
    } catch (const std::exception& e) {
        gw::showError(korr::String(e.what()), wxOK, this);
    }
}

void LogChannelMappingPanel::save()
{
    const korr::String path = runFileDialog(true);
    if (path.empty() || !transport_)
        return;
    try {
        transport_->saveMappings(path);
    } catch (const std::exception& e) {
        gw::showError(korr::String(e.what()), wxOK, this);
    }
}

} // namespace txcore
