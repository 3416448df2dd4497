/*
 * Builds the formula editing panel, checks its text and wraps the panel in a modal dialog. Typing
 * starts a one-shot timer that leads to check(), which compiles the text against the session's
 * formula context and turns the messages into underlined ranges, hover notes and status rows. The
 * tool bar handlers build a text and a caret offset through the FormulaTables functions, and
 * insert() puts both into the code editor. The session should be set before the text, because
 * setText() checks at once and check() does nothing without a calibration. While a check runs,
 * checking_ holds back commits and the check that setText() would start.
 */
#include "app/script_tools/FormulaEditor.h"

#include "analysis/logs/MathInfo.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/script_tools/FormulaTables.h"
#include "app/views/IViewSession.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/models/model/StandardItemModel.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

// A text drawn as a 16 by 16 tool picture: one or two characters large
// enough to read, a longer text smaller so that it fits.
gw::Icon textIcon(const String& text)
{
    // "<=" has two characters and gets size 13, while "f(x)" has four and gets 11.
    const int font = text.length() <= 2 ? 13 : 11;
    return gw::Icon(std::make_shared<gw::IconSourceText>(wxSize(16, 16), font, text));
}

// UTF-16 positions of a byte range of the UTF-8 text; at least one unit
// long, so that a mark at the end of the text still shows.
std::pair<std::int32_t, std::int32_t> utf16Range(const std::string& utf8,
                                                 const korr::parsers::Location& location)
{
    // Both ends are clamped to the text, so a location past the end cannot index outside it. The
    // result is a start and a length, not a start and an end. In "é+x" (4 bytes, 3 units) offset 2
    // with length 1 gives {1, 1}, and offset 4 with length 0 gives {3, 1}.
    const int start = int(std::min<std::size_t>(location.offset, utf8.size()));
    const int end =
        int(std::min<std::size_t>(std::size_t(location.offset) + location.length, utf8.size()));
    const std::int32_t from = lumo::utf16PositionOfByte(utf8, start);
    const std::int32_t to = lumo::utf16PositionOfByte(utf8, end);
    return {from, std::max<std::int32_t>(to - from, 1)};
}

bool isError(korr::parsers::ErrorCode code)
{
    // Error codes lie strictly between 0 and Warning. Zero, Warning itself and the values above it
    // are not errors, so the result depends on the numeric order of the enumeration.
    const auto value = static_cast<std::uint32_t>(code);
    return value != 0 && value < static_cast<std::uint32_t>(korr::parsers::ErrorCode::Warning);
}

} // namespace

std::vector<std::pair<String, String>>
formulaSystemConstants(const vellora::ICalibration& calibration)
{
    std::vector<std::pair<String, String>> out;
    std::set<String> seen;
    // The first source that lists a name fixes its position; later duplicates and empty names are
    // dropped. The value comes from the calibration's own lookup where it has one, and the listed
    // value only fills in when that lookup yields nothing.
    const auto add = [&](const String& name, const String& fallback) {
        if (name.empty() || !seen.insert(name).second)
            return;
        out.emplace_back(name, calibration.systemConstant(name).value_or(fallback));
    };
    if (const vellora::Vdf* vdf = calibration.vdf()) {
        for (const std::vector<String>& row : vdf->systemConstants())
            if (!row.empty())
                add(row[0], row.size() > 1 ? row[1] : String());
        // Element 0 is skipped and the rest is read as name and value pairs. A list of five gives
        // the pairs (1, 2) and (3, 4); a list of four gives only (1, 2), since a last name without
        // a value is left out.
        if (const std::vector<String>* list = vdf->findStringList(String("SYSTEM_CONSTANTS")))
            for (std::size_t i = 1; i + 1 < list->size(); i += 2)
                add((*list)[i], (*list)[i + 1]);
    }
    if (const std::shared_ptr<vellora::EcuDefExtension> extension = calibration.ecuDefExtension())
        for (const auto& constant : extension->systemConstants())
            if (constant)
                add(String::fromUtf8(constant->id), String::fromUtf8(constant->value));
    return out;
}

// ---- FormulaEditor ----

FormulaEditor::FormulaEditor(wxWindow* parent) : gw::Panel(parent, "FormulaEditor", wxTAB_TRAVERSAL)
{
    // 1. The tool bar and its actions.
    toolBar_ = new gw::AuiToolBar(this, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND |
                                            wxAUI_TB_NO_AUTORESIZE | wxAUI_TB_OVERFLOW);
    toolBar_->SetToolBitmapSize(FromDIP(wxSize(16, 16)));
    toolBar_->SetMinSize(wxSize(-1, FromDIP(24)));
    // The order of these calls is the order of the tools and of actions(). Realize() has to follow
    // them, as wxAuiToolBar lays out its tools there.
    addChannelsAction();
    addFunctionsAction();
    addConstantsAction();
    for (const FormulaOperator& op : formulaOperators())
        addOperatorAction(op);
    toolBar_->Realize();

    // 2. The code panel over the status list.
    code_ = new lumo::MathScriptPanel(this);
    // The list's rows are drawn (and given their height) by the toolkit's
    // cell painter.
    gw::installGridCellPainter();
    status_ = new gw::StandardItemGrid(this);
    status_->itemModel().setColumnTitles({korr::translate(String("Message"))});
    layout_ = new gw::SplitterLayout(this);
    layout_->split(code_, status_, false);
    // The status list starts with a height of eight character heights of the code editor, so it
    // follows the font rather than a fixed pixel count.
    layout_->setPaneSizes(-1, 8 * code_->editor().GetCharHeight());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolBar_, 0, wxEXPAND);
    sizer->Add(layout_, 1, wxEXPAND);
    SetSizer(sizer);

    // 3. Help ids and the checks.
    korr::AssignHelpId(korr::defineHelpId("FormulaEditor/code"), code_);
    korr::AssignHelpId(korr::defineHelpId("FormulaEditor/scriptStatus"), status_);
    code_->editor().textChanged.connect(this, [this] { onTextChanged(); });
    code_->editor().focusLost.connect(this, [this] { check(); });
    // SetOwner() gives the timer its id, so it must run before GetId() is read for the binding
    // below; otherwise the handler would be bound to a different id than the events carry.
    timer_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { check(); }, timer_.GetId());

    // 4. Usable once it has a text.
    setUsable(false);
}

FormulaEditor::~FormulaEditor()
{
    // The child windows are still alive in this body, as wxWidgets destroys them in the base class
    // destructor. That is why code_ and toolBar_ can still be used here, and why the links to them
    // are cut now and not later.
    timer_.Stop();
    // The code panel's model stops following this provider before it goes.
    code_->model().setMathInfoProvider(nullptr);
    gw::ActionHandler::instance().unregisterAuiToolBar(toolBar_);
}

gw::Action* FormulaEditor::addAction(const String& label, const String& tooltip,
                                     const gw::Icon& icon, std::function<void()> run)
{
    // actions_ owns the action and the caller gets a plain pointer. Growth of the vector moves the
    // unique_ptr but not the Action, so functionsAction_ and constantsAction_ stay valid for the
    // life of the editor.
    auto action = std::make_unique<gw::Action>();
    action->set(this, label, tooltip, icon);
    action->setTooltip(tooltip);
    action->triggered.connect(this, [run = std::move(run)](bool, gw::ActionEventArgs&) {
        run();
        return true;
    });
    action->addToAuiToolBar(*toolBar_);
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

void FormulaEditor::addChannelsAction()
{
    addAction(korr::translate(String("Object")), korr::translate(String("Insert Object")),
              gw::loadIcon("channels.png"), [this] { pickObject(); });
}

void FormulaEditor::addFunctionsAction()
{
    // The pointer is kept because showFunctionMenu() needs the action's id to find the tool's
    // rectangle. The handler reads it only on a click, when it has long been assigned.
    functionsAction_ =
        addAction(korr::translate(String("Function")), korr::translate(String("Insert Function")),
                  textIcon(String("f(x)")), [this] { showFunctionMenu(); });
}

void FormulaEditor::addConstantsAction()
{
    constantsAction_ =
        addAction(korr::translate(String("Constant")), korr::translate(String("Insert Constant")),
                  textIcon(String::fromUtf8("\xCF\x80")), [this] { showConstantMenu(); });
}

void FormulaEditor::addOperatorAction(const FormulaOperator& op)
{
    // The caption is translated first and then placed into the translated tooltip, so "Plus" gives
    // "Insert Operator: Plus" in an untranslated interface.
    const String caption = korr::translate(String(op.caption));
    const String tooltip = String(korr::translate(String("Insert Operator: %0"))).arg(caption);
    // The handler keeps its own copy of the operator.
    const FormulaOperator copy = op;
    addAction(caption, tooltip, textIcon(String(op.text)), [this, copy] { insertOperator(copy); });
}

void FormulaEditor::setUsable(bool usable)
{
    code_->Enable(usable);
    toolBar_->Enable(usable);
}

void FormulaEditor::setText(const String& text)
{
    // The math information is rebuilt before the check, because check() takes the function help
    // for its hover notes from it.
    code_->setScript(text);
    rebuildMathInfo();
    setUsable(true);
    Layout();
    // A call that arrives during a check replaces the text but starts no nested check.
    if (checking_)
        return;
    // Any pending delayed check is dropped, since the direct check below already covers the new
    // text.
    timer_.Stop();
    check();
}

String FormulaEditor::text() const
{
    return code_->script();
}

void FormulaEditor::setContext(IViewSession* session)
{
    // The session is held as a plain pointer and is not owned, so it must stay alive as long as
    // the editor may use it. No check starts here; the next setText(), text change or loss of
    // focus brings one.
    context_ = session;
    rebuildMathInfo();
}

void FormulaEditor::commit()
{
    if (checking_)
        return;
    formulaCommitted.emit(code_->script());
}

void FormulaEditor::onTextChanged()
{
    // A running timer is not restarted. With changes at 0, 200 and 400 ms the check comes at 500
    // ms and sees all three; a change at 600 ms then leads to a check at 1100 ms. Restarting it
    // would put the check off for as long as the user keeps typing.
    if (!timer_.IsRunning())
        timer_.StartOnce(kCheckDelayMs);
}

void FormulaEditor::runPendingCheck()
{
    if (!timer_.IsRunning())
        return;
    // Stopped first, so that the timer does not run the same check a second time.
    timer_.Stop();
    check();
}

void FormulaEditor::rebuildMathInfo()
{
    // The model is detached before the old information is released, and attached again only when
    // the new one is complete. Without a session both stay empty: the function and constant menus
    // then have no entries.
    code_->model().setMathInfoProvider(nullptr);
    mathInfo_.reset();
    if (!context_)
        return;
    korr::RCPtr<lumo::MathInfo> info(new lumo::MathInfo);
    info->setFunctionModel(sharedFormulaFunctionTable());
    // A session without a calibration still gets the function table, only no constants. The
    // constant's value is passed on as text beside a default MathValue.
    if (const vellora::ICalibration* calibration = context_->calibration())
        for (auto& [name, value] : formulaSystemConstants(*calibration))
            info->symbols().push_back(lumo::MathConstant{name, lumo::MathValue(), value});
    mathInfo_ = info;
    code_->model().setMathInfoProvider(this);
    mathInfoChanged();
}

void FormulaEditor::clearStatus()
{
    // rows_ mirrors the rows of the grid for statusRows(), so the two must be cleared and filled
    // together.
    rows_.clear();
    status_->detachModel();
}

void FormulaEditor::addStatusRow(const String& text, const char* icon)
{
    rows_.push_back({text, String(icon)});
    korr::RCPtr<korr::StandardModelItem> item =
        korr::makeRC<korr::StandardModelItem>(text, int(korr::kDefaultModelFlags.bits()));
    const gw::Icon picture = gw::loadIcon(icon);
    // The list draws a bitmap before the text.
    item->setIcon(korr::Variant(picture.bitmap(status_)));
    status_->addItem(item);
}

bool FormulaEditor::check()
{
    // This exit leaves the earlier marks, rows and hasErrors_ untouched, so false can also mean
    // that nothing was checked.
    if (!context_ || !context_->calibration())
        return false;
    // The guard resets the flag on every way out, the return from the catch block included. A flag
    // left set would make commit() ignore OK and Apply from then on.
    struct Checking
    {
        bool& flag;
        explicit Checking(bool& f) : flag(f) { flag = true; }
        ~Checking() { flag = false; }
    } checking(checking_);
    hasErrors_ = false;
    try {
        const String text = code_->script();
        // Old marks and rows go before the compile, as their positions belong to the earlier text.
        // An empty formula is not compiled at all: it ends with the "No Errors" row and returns
        // true.
        code_->clearErrorRanges();
        code_->clearNoteRanges();
        clearStatus();
        if (!text.empty()) {
            vellora::FormulaA2L formula;
            korr::parsers::ListReporter reporter;
            std::vector<vellora::FormulaUsedName> tokens;
            formula.compile(text, context_->formulaContext(), &reporter, &tokens);
            // Locations from the compiler are byte offsets into the UTF-8 form, while the code
            // panel takes UTF-16 positions. The text is converted once here and used for messages
            // and tokens alike.
            const std::string utf8 = text.toUtf8();
            for (const korr::parsers::Message& message : reporter.records) {
                const String messageText = String::fromUtf8(message.message);
                // Only errors are underlined and make the result false. Other messages get a row
                // with the info picture, and "No Errors" can still follow them.
                if (isError(message.code)) {
                    hasErrors_ = true;
                    const auto [start, length] = utf16Range(utf8, message.location);
                    code_->addErrorRange(start, length, messageText);
                    addStatusRow(messageText, "cross.png");
                } else {
                    addStatusRow(messageText, "info.png");
                }
            }
            const lumo::ConstMathFunctionModel* functions =
                mathInfo_ ? &mathInfo_->functionModel() : nullptr;
            for (const vellora::FormulaUsedName& token : tokens) {
                const String hover = formulaHoverText(
                    token.name, token.kind == vellora::FormulaUsedName::Kind::SystemConstant,
                    functions);
                // An empty hover text means that the token is neither a system constant nor a
                // function of the table, so it gets no note.
                if (hover.empty())
                    continue;
                const auto [start, length] = utf16Range(utf8, token.location);
                code_->addNoteRange(start, length, hover);
            }
        }
        if (!hasErrors_)
            addStatusRow(korr::translate(String("No Errors")), "tick.png");
    } catch (const std::exception& error) {
        // An exception ends as a row in the list instead of leaving the event handler. Rows and
        // marks added before it was thrown stay.
        String text = korr::translate(String("Exception: "));
        text += String::fromUtf8(error.what());
        addStatusRow(text, "cross.png");
        return false;
    }
    return !hasErrors_;
}

void FormulaEditor::insert(const String& text, std::int32_t caret)
{
    gw::CodeEditor& editor = code_->editor();
    // Read before the replacement, which changes the selection. The smaller end is taken because a
    // selection can run backwards.
    const int start = std::min(editor.GetSelectionStart(), editor.GetSelectionEnd());
    editor.replaceSelectionAndMoveCaret(text);
    // The caret counts characters of the inserted text, but editor positions count UTF-8 bytes, so
    // the part before the caret is converted and measured. For "sysc(ö)" caret 7 becomes 8 bytes;
    // for "abs() " inserted at 10, caret 4 gives position 14. A negative caret counts as 0.
    const std::string before = String(text.Left(std::size_t(std::max(caret, 0)))).toUtf8();
    // Anchor and caret move together: a caret moved on its own would select
    // the text it passes for a moment, and GTK would take that for the
    // primary selection.
    editor.SetEmptySelection(start + int(before.size()));
}

void FormulaEditor::insertFunction(const lumo::MathFunction& function)
{
    const FormulaInsertion insertion = formulaCallInsertion(function);
    insert(insertion.text, insertion.caret);
}

void FormulaEditor::insertConstant(const String& name)
{
    const FormulaInsertion insertion = formulaConstantInsertion(name);
    insert(insertion.text, insertion.caret);
}

void FormulaEditor::insertOperator(const FormulaOperator& op)
{
    const FormulaInsertion insertion = formulaOperatorInsertion(op);
    insert(insertion.text, insertion.caret);
}

bool FormulaEditor::insertObject(const vellora::MetaObject& object)
{
    const FormulaInsertion insertion = formulaObjectInsertion(object);
    // An empty text marks an object that a formula cannot refer to. Returning before insert()
    // keeps the user's selection, which an empty insertion would delete.
    if (insertion.text.empty())
        return false;
    insert(insertion.text, insertion.caret);
    return true;
}

void FormulaEditor::showMenuBelow(gw::Action& action, gw::MenuPopup& menu)
{
    // Below the tool, at its left edge, one pixel above its bottom edge.
    const wxRect tool = toolBar_->GetToolRect(action.id());
    // The tool's rectangle is relative to the tool bar, but PopupMenu() expects coordinates of
    // this panel, hence the way through the screen.
    const wxPoint at =
        ScreenToClient(toolBar_->ClientToScreen(wxPoint(tool.GetLeft(), tool.GetBottom())));
    if (menuShower_)
        menuShower_(*this, menu, at);
    else
        PopupMenu(&menu, at);
}

void FormulaEditor::showFunctionMenu()
{
    // The menu lives only for this call, so a replaced menu shower must be done with it when it
    // returns. Entries show the signature, and the handler holds its own reference to the
    // function.
    gw::MenuPopup menu;
    if (mathInfo_)
        for (const lumo::MathFunctionRef& function : mathInfo_->functionModel().items())
            if (function)
                menu.appendItem(function->signature,
                                [this, function] { insertFunction(*function); });
    showMenuBelow(*functionsAction_, menu);
}

void FormulaEditor::showConstantMenu()
{
    gw::MenuPopup menu;
    if (mathInfo_)
        for (const lumo::MathConstant& constant : mathInfo_->symbols()) {
            // The handler takes a copy, because the constant belongs to mathInfo_, which
            // rebuildMathInfo() may replace.
            const String name = constant.name;
            menu.appendItem(name, [this, name] { insertConstant(name); });
        }
    showMenuBelow(*constantsAction_, menu);
}

void FormulaEditor::pickObject()
{
    // Both the session and the picker are needed. A null choice, or an object that insertObject()
    // refuses, leaves the text as it was.
    if (!context_ || !objectPicker_)
        return;
    if (vellora::MetaObject* object = objectPicker_(this, context_))
        insertObject(*object);
}

// ---- FormulaEditorDialog ----

FormulaEditorDialog::FormulaEditorDialog(wxWindow* parent, const String& title)
    : gw::Dialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
                 "FormulaEditorDialog")
{
    editor_ = new FormulaEditor(this);
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);
    apply_ = new gw::Button(this, korr::translate(String("&Apply")), 0, wxID_APPLY);
    // Apply commits here; the dialog's own handling of the id (a data
    // transfer) is not wanted.
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onApply(); });

    const int gap = FromDIP(6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_, 0, wxRIGHT, gap);
    buttons->Add(apply_, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(editor_, 1, wxEXPAND);
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
    const int height = GetCharHeight();
    // The size scales with the font: a character height of 16 gives 480 by 320 pixels.
    SetSize(wxSize(30 * height, 20 * height));
    Layout();
}

FormulaEditorDialog::~FormulaEditorDialog() = default;

void FormulaEditorDialog::onApply()
{
    editor_->commit();
}

void FormulaEditorDialog::accept()
{
    // commit() runs the owner's handlers, and one of them may destroy this dialog. The guarded
    // pointer then turns null and the base class is not called on a dead object.
    korr::GuardedPtr<Dialog> self(this);
    editor_->commit();
    if (self)
        Dialog::accept();
}

bool runFormulaEditor(wxWindow* parent, const String& title, IViewSession* session,
                      const String& text, const std::function<void(const String&)>& apply,
                      FormulaEditor::ObjectPicker picker)
{
    FormulaEditorDialog dialog(parent, title);
    dialog.editor().setObjectPicker(std::move(picker));
    // The session goes in before the text, so that the first check in setText() already has a
    // calibration to compile against.
    dialog.setSession(session);
    dialog.setText(text);
    // The lambda refers to the caller's apply function, which is valid because the connection is
    // cut before this function returns. An empty function is allowed; commits are then ignored.
    const korr::SignalConnectionTemporary connection =
        dialog.formulaCommitted().connect([&apply](const String& committed) {
            if (apply)
                apply(committed);
        });
    if (parent)
        dialog.CentreOnParent();
    gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    connection.disconnect();
    // Cancel gives true as well, so the caller learns of a change only through apply.
    return true;
}

} // namespace txcore
