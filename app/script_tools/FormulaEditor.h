#pragma once
// The formula editor of enable conditions (a tab's "Enable If..."): a tool
// bar that inserts objects, functions, system constants and operators at
// the caret, a math script panel in which the formula is checked while the
// user types (errors underlined, help over functions and system constants)
// and a list of the check's messages; and its dialog with OK, Cancel and
// "&Apply".
//
// The formula is checked 500 ms after a change at the latest (a one-shot
// timer that a change starts only when it is not running, so a typist gets
// a check at most every 500 ms), when the code loses the focus and at once
// in setText. Checks compile against the session's formula context; a
// session without a calibration is not checked and the list keeps what it
// showed. Commits (OK, "&Apply") hand the text to formulaCommitted as it is,
// errors or not; Cancel and the close box commit nothing.
//
// The object picker lives above this library: the owner hands it in
// (setObjectPicker); without one the Object tool does nothing. The
// function and constant menus go through the menu shower, which a test
// replaces to read them and choose an entry. Main thread only.
#include "analysis/logs/MathInfoProvider.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/timer.h>

class wxWindow;

namespace lumo {
class MathScriptPanel;
}

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace korr::gui::wx {
class Action;
class AuiToolBar;
class Button;
class MenuPopup;
class SplitterLayout;
class StandardItemGrid;
} // namespace korr::gui::wx

namespace txcore {

class IViewSession;
struct FormulaOperator;

// The system constants of a calibration, name and value, in the order the
// calibration gathers them: the definition's table, its "SYSTEM_CONSTANTS"
// list, then the definition extension's; a name is listed once.
std::vector<std::pair<korr::String, korr::String>>
formulaSystemConstants(const vellora::ICalibration& calibration);

class FormulaEditor : public korr::gui::wx::Panel, public lumo::MathInfoProvider
{
public:
    // Opens the object picker over `parent` for the session; the chosen
    // object, or null.
    using ObjectPicker =
        std::function<vellora::MetaObject*(wxWindow* parent, IViewSession* session)>;
    // Shows a tool's menu at a point of the editor (the pop-up by default).
    using MenuShower =
        std::function<void(wxWindow& editor, korr::gui::wx::MenuPopup& menu, const wxPoint& at)>;

    static constexpr int kCheckDelayMs = 500;

    explicit FormulaEditor(wxWindow* parent);
    ~FormulaEditor() override;

    // The text, the math information rebuilt, the editor enabled and
    // checked at once.
    void setText(const korr::String& text);
    korr::String text() const;
    void setContext(IViewSession* session);
    IViewSession* context() const { return context_; }
    // formulaCommitted with the text, unless a check is running.
    void commit();
    // The delayed check's work; false without a session or calibration and
    // when the formula has errors.
    bool check();

    void setObjectPicker(ObjectPicker picker) { objectPicker_ = std::move(picker); }
    void setMenuShower(MenuShower shower) { menuShower_ = std::move(shower); }

    // ---- the tools ----
    void insertFunction(const lumo::MathFunction& function);
    void insertConstant(const korr::String& name);
    void insertOperator(const FormulaOperator& op);
    // Inserts the object's reference; false (nothing inserted) for an
    // object of another kind.
    bool insertObject(const vellora::MetaObject& object);
    // The tools' handlers: the menus below the tool and the picker.
    void showFunctionMenu();
    void showConstantMenu();
    void pickObject();

    // ---- lumo::MathInfoProvider ----
    lumo::MathInfoPtr mathInfo() const override { return mathInfo_; }

    bool hasErrors() const { return hasErrors_; }
    bool isChecking() const { return checking_; }
    bool isCheckPending() const { return timer_.IsRunning(); }
    // Runs the pending check now, as the timer would.
    void runPendingCheck();

    lumo::MathScriptPanel& codePanel() const { return *code_; }
    korr::gui::wx::StandardItemGrid& statusList() const { return *status_; }
    korr::gui::wx::AuiToolBar& toolBar() const { return *toolBar_; }
    // The tool bar's actions in their order: Object, Function, Constant,
    // then the operators.
    const std::vector<std::unique_ptr<korr::gui::wx::Action>>& actions() const { return actions_; }
    // The status list's rows: text and icon name.
    struct StatusRow
    {
        korr::String text;
        korr::String icon;
    };
    const std::vector<StatusRow>& statusRows() const { return rows_; }

    korr::Signal<const korr::String&> formulaCommitted;

private:
    korr::gui::wx::Action* addAction(const korr::String& label, const korr::String& tooltip,
                                     const korr::gui::wx::Icon& icon, std::function<void()> run);
    void addChannelsAction();
    void addFunctionsAction();
    void addConstantsAction();
    void addOperatorAction(const FormulaOperator& op);
    void insert(const korr::String& text, std::int32_t caret);
    void rebuildMathInfo();
    void addStatusRow(const korr::String& text, const char* icon);
    void clearStatus();
    void showMenuBelow(korr::gui::wx::Action& action, korr::gui::wx::MenuPopup& menu);
    void setUsable(bool usable);
    void onTextChanged();

    korr::gui::wx::AuiToolBar* toolBar_ = nullptr;
    lumo::MathScriptPanel* code_ = nullptr;
    korr::gui::wx::StandardItemGrid* status_ = nullptr;
    korr::gui::wx::SplitterLayout* layout_ = nullptr;
    std::vector<std::unique_ptr<korr::gui::wx::Action>> actions_;
    korr::gui::wx::Action* functionsAction_ = nullptr;
    korr::gui::wx::Action* constantsAction_ = nullptr;
    IViewSession* context_ = nullptr;
    korr::RCPtr<lumo::MathInfo> mathInfo_;
    wxTimer timer_;
    bool checking_ = false;
    bool hasErrors_ = false;
    std::vector<StatusRow> rows_;
    ObjectPicker objectPicker_;
    MenuShower menuShower_;
};

// The editor with OK, Cancel and "&Apply" (wxID_APPLY): Apply commits and
// stays, OK commits and closes, Cancel closes without a commit.
class FormulaEditorDialog : public korr::gui::wx::Dialog
{
public:
    FormulaEditorDialog(wxWindow* parent, const korr::String& title);
    ~FormulaEditorDialog() override;

    void setSession(IViewSession* session) { editor_->setContext(session); }
    void setText(const korr::String& text) { editor_->setText(text); }
    FormulaEditor& editor() const { return *editor_; }
    // The editor's commits: the owner connects before showing the dialog.
    korr::Signal<const korr::String&>& formulaCommitted() { return editor_->formulaCommitted; }

    void onApply();
    void accept() override;

    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }
    korr::gui::wx::Button* applyButton() const { return apply_; }

private:
    FormulaEditor* editor_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
    korr::gui::wx::Button* apply_ = nullptr;
};

// The host's formula editor: the dialog titled `title` over `parent` for
// the session and text, each committed text handed to `apply`, the picker
// given to the editor; run modally (through the toolkit's modal loop) and
// destroyed before it returns. True: the dialog was shown.
bool runFormulaEditor(wxWindow* parent, const korr::String& title, IViewSession* session,
                      const korr::String& text,
                      const std::function<void(const korr::String&)>& apply,
                      FormulaEditor::ObjectPicker picker = {});

} // namespace txcore
