// The script editors: the name before the caret, summaries and file names
// (headless), the code editor's completion and indentation, the editor
// window's registry and buttons, the outside editor's file, and the
// "Script Error" window leading to the line of an error.
#include "app/script_tools/CodeEditor.h"
#include "app/script_tools/ExternalScriptEditor.h"
#include "app/script_tools/JSErrorDialog.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <wx/frame.h>
#include <wx/stc/stc.h>

namespace scripttoolstest {

using txcore::CodeEditor;
using txcore::ExternalScriptEditor;
using txcore::IScriptable;
using txcore::JSErrorDialog;
using txcore::ScriptEditorFrame;

// A scriptable with a text and a title; counts the texts it is given.
class TestScript : public IScriptable
{
public:
    explicit TestScript(const char* title, const char* text = "") : title_(title), text_(text) {}
    korr::String script() const override { return text_; }
    void setScript(const korr::String& text) override
    {
        ++sets;
        if (text == text_)
            return;
        text_ = text;
        changed.emit();
    }
    korr::String defaultScript() const override { return korr::String("// new script"); }
    korr::String scriptTitle() const override { return title_; }

    int sets = 0;

private:
    korr::String title_;
    korr::String text_;
};

TEST(ScriptWordStart, TheNameBeforeTheCaret)
{
    struct Case
    {
        const char* text;
        bool found;
        int position;
    };
    const Case cases[] = {
        {"var x = ap", true, 8}, {"x = 12", false, 0}, {"x = a1", false, 0}, {"_private", true, 0},
        {"a.b", true, 2},        {"", false, 0},       {"x = ", false, 0},   {"1ab", false, 0},
    };
    for (const Case& c : cases) {
        const txcore::ScriptWordStart word =
            txcore::findScriptWordStart(c.text, int(std::strlen(c.text)));
        EXPECT_EQ(word.found, c.found) << c.text;
        EXPECT_EQ(word.position, c.position) << c.text;
    }
    EXPECT_EQ(std::strlen(txcore::kScriptKeywords), 400u);
    EXPECT_EQ(std::string(txcore::kScriptKeywords).back(), ' ');
}

TEST(ScriptTexts, SummariesAndFileNames)
{
    EXPECT_EQ(txcore::scriptSummary(korr::String()).toUtf8(), "");
    EXPECT_EQ(txcore::scriptSummary(korr::String("print(1)")).toUtf8(), "print(1)");
    EXPECT_EQ(txcore::scriptSummary(korr::String("a()\nb()")).toUtf8(), "{Script}");

    const std::pair<const char*, const char*> names[] = {
        {"Button: Start Engine", "Start_Engine"},
        {"  plain  ", "plain"},
        {"Page: 9 lives", "__lives"},
        {"a: b: c", "b__c"},
        {"$ok-1.x", "$ok-1.x"},
        {"", ""},
    };
    for (const auto& [title, name] : names)
        EXPECT_EQ(txcore::externalScriptBaseName(korr::String(title)).toUtf8(), name) << title;
}

class ScriptEditorTest : public ::testing::Test
{
protected:
    ScriptEditorTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(500, 400));
        frame->Show();
    }
    ~ScriptEditorTest() override
    {
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    static void typeCharacter(CodeEditor& editor, char ch)
    {
        korr::gui::wx::CodeEditor* control = editor.control();
        const int caret = control->GetCurrentPos();
        const char text[2] = {ch, 0};
        control->InsertText(caret, text);
        control->GotoPos(caret + 1);
        wxStyledTextEvent added(wxEVT_STC_CHARADDED, control->GetId());
        added.SetEventObject(control);
        added.SetKey(ch);
        control->GetEventHandler()->ProcessEvent(added);
    }

    static void pressControlSpace(CodeEditor& editor)
    {
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_SPACE;
        key.m_controlDown = true;
        key.SetEventObject(editor.control());
        editor.control()->GetEventHandler()->ProcessEvent(key);
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(ScriptEditorTest, CompletionOffersTheGlobalsAndAFullStopTakesTheChoice)
{
    auto* editor = new CodeEditor(frame);
    editor->SetSize(frame->GetClientSize());
    editor->setText(korr::String("x = 12"));
    editor->control()->GotoPos(editor->control()->GetLength());
    pressControlSpace(*editor);
    EXPECT_FALSE(editor->control()->isCompletionShown()) << "no name before the caret";

    editor->setText(korr::String("var x = ap"));
    editor->control()->GotoPos(editor->control()->GetLength());
    pressControlSpace(*editor);
    ASSERT_TRUE(editor->control()->isCompletionShown());
    EXPECT_EQ(editor->completions().count(), 10) << "the fixed list without a context";
    EXPECT_EQ(editor->completions().at(0).toUtf8(), "InvokeAction") << "ordinal order";
    EXPECT_EQ(editor->control()->completionStart(), 8);

    typeCharacter(*editor, '.');
    EXPECT_FALSE(editor->control()->isCompletionShown());
    EXPECT_EQ(editor->text().toUtf8(), "var x = app.");
    EXPECT_EQ(editor->control()->GetCurrentPos(), editor->control()->GetLength());
}

TEST_F(ScriptEditorTest, EnterKeepsTheIndentationAndPositionsCountCharacters)
{
    auto* editor = new CodeEditor(frame);
    editor->setText(korr::String("        call()"));
    editor->control()->GotoPos(editor->control()->GetLength());
    typeCharacter(*editor, '\n');
    EXPECT_EQ(editor->text().toUtf8(), "        call()\n        ");
    EXPECT_EQ(editor->control()->GetCurrentPos(), editor->control()->GetLength());

    editor->setText(korr::String::fromUtf8("a\n\xc3\xa9t\xc3\xa9 = 1\nz"));
    editor->gotoPosition(1, 3);
    EXPECT_EQ(editor->control()->GetCurrentPos(), 2 + 5) << "three characters, five bytes";
    editor->gotoPosition(9, 40);
    EXPECT_EQ(editor->control()->GetCurrentPos(), editor->control()->GetLength()) << "clamped";
    editor->insertText(korr::String("yx"));
    EXPECT_EQ(editor->text().toUtf8().substr(editor->text().toUtf8().size() - 3), "zyx");
}

TEST_F(ScriptEditorTest, OneFramePerScriptThatAppliesFollowsAndEndsWithIt)
{
    auto script = std::make_unique<TestScript>("Button: Start", "one()");
    ScriptEditorFrame* first = ScriptEditorFrame::open(script.get());
    EXPECT_EQ(ScriptEditorFrame::open(script.get()), first);
    EXPECT_EQ(first->GetTitle(), "Button: Start");
    EXPECT_EQ(first->editor()->text().toUtf8(), "one()");

    first->editor()->setText(korr::String("two()"));
    first->onApply();
    EXPECT_EQ(script->script().toUtf8(), "two()");
    script->setScript(korr::String("three()"));
    EXPECT_EQ(first->editor()->text().toUtf8(), "three()") << "a change made elsewhere shows";

    first->onClear();
    EXPECT_EQ(script->script().toUtf8(), "");
    korr::testing::runPendingCalls();
    EXPECT_EQ(ScriptEditorFrame::find(script.get()), nullptr) << "Clear closes";

    ScriptEditorFrame* second = ScriptEditorFrame::open(script.get());
    EXPECT_EQ(second->editor()->text().toUtf8(), "// new script") << "an empty script's default";
    script.reset();
    korr::testing::runPendingCalls();
    EXPECT_FALSE(wxTopLevelWindows.Member(second)) << "the owner's end closes the frame";
}

TEST_F(ScriptEditorTest, ThePropertyFieldSummarisesAndOpensTheEditor)
{
    TestScript script("Page: Main", "a()\nb()");
    auto* field = new txcore::ScriptEditorButtonEdit(frame, wxID_ANY, &script, 0);
    EXPECT_EQ(field->text().toUtf8(), "{Script}");
    field->openEditor();
    ScriptEditorFrame* opened = ScriptEditorFrame::find(&script);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsShown());
    opened->Destroy();
    korr::testing::runPendingCalls();
}

TEST_F(ScriptEditorTest, TheOutsideEditorsFileComesBackIntoTheScriptOnce)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("scripttools-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    const korr::DocumentsOverrideScope documents(korr::String::fromUtf8(home.string()));
    std::string path;
    {
        auto script = std::make_unique<TestScript>("Button: Start Engine", "old()");
        ExternalScriptEditor& editor = ExternalScriptEditor::forScript(script.get());
        EXPECT_EQ(&ExternalScriptEditor::forScript(script.get()), &editor);
        path = editor.filePath().toUtf8();
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.rfind("Start_Engine_", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("Start_Engine_").size() + 32 + 3) << name;
        EXPECT_EQ(name.substr(name.size() - 3), ".js");
        EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "Temp");

        const auto writeOutside = [&](const char* text) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            // A later write time than the one the editor saw.
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                       std::chrono::seconds(2));
            editor.checkFile();
        };
        writeOutside("saved()");
        EXPECT_EQ(script->script().toUtf8(), "saved()");
        const int sets = script->sets;
        writeOutside("saved()");
        EXPECT_EQ(script->sets, sets) << "the same text a second time changes nothing";

        writeOutside("bad(\"\xff\xfe\")");
        EXPECT_EQ(script->script(), korr::String(L"bad(\"\xfffd\xfffd\")"))
            << "bytes that are not UTF-8 read as replacement characters";
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        script->setScript(korr::String("edited()"));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "edited()");
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the owner's end deletes the file";
    std::filesystem::remove_all(home);
}

// "Edit in VS Code" shows when the editor's command is on the search path,
// and starts it on the script's own file, the path as one argument.
TEST_F(ScriptEditorTest, EditInCodeStartsTheOutsideEditorOnTheScriptsFile)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("scripttools-code-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bin");
    const std::filesystem::path told = root / "told.txt";
    {
        std::ofstream stub(root / "bin" / "code");
        stub << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << told.string()
             << ".part'\nmv '" << told.string() << ".part' '" << told.string() << "'\n";
    }
    std::filesystem::permissions(root / "bin" / "code", std::filesystem::perms::owner_all);
    const korr::DocumentsOverrideScope documents(korr::String::fromUtf8(root.string()));
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", ((root / "bin").string() + ":" + savedPath).c_str(), 1);
    {
        TestScript script("Button: Go", "go()");
        ScriptEditorFrame* editor = ScriptEditorFrame::open(&script);
        ASSERT_NE(editor->editInCodeButton(), nullptr);
        editor->onEditInCode();
        ASSERT_TRUE(korr::testing::waitUntil([&] { return std::filesystem::exists(told); }));
        std::ifstream in(told);
        std::string flag, file;
        std::getline(in, flag);
        std::getline(in, file);
        EXPECT_EQ(flag, "-g");
        EXPECT_EQ(file, ExternalScriptEditor::forScript(&script).filePath().toUtf8());
        editor->Destroy();
        korr::testing::runPendingCalls();
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    {
        TestScript script("Button: Stay", "");
        ScriptEditorFrame* editor = ScriptEditorFrame::open(&script);
        EXPECT_EQ(editor->editInCodeButton(), nullptr) << "no editor: no button";
        editor->Destroy();
        korr::testing::runPendingCalls();
    }
    std::filesystem::remove_all(root);
}

TEST_F(ScriptEditorTest, TheErrorWindowListsErrorsAndLeadsToTheLine)
{
    txcore::ScriptErrorDialogInstaller installer;
    TestScript script("Button: Run", "a = 1;\n  b();\n");
    txcore::queueScriptError(
        txcore::JSError(&script, 2, 2, korr::String("ReferenceError: b is not defined")));
    txcore::queueScriptError(txcore::JSError(nullptr, 0, 0, korr::String("no source")));
    ASSERT_TRUE(korr::testing::pumpUntil([] { return JSErrorDialog::existing() != nullptr; }));
    JSErrorDialog* dialog = JSErrorDialog::existing();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return dialog->errors().count() == 2; }));
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Script Error");
    EXPECT_STREQ(txcore::JSErrorModelTraits::iconName(dialog->errors().at(0)), "error.png");
    EXPECT_STREQ(txcore::JSErrorModelTraits::iconName(dialog->errors().at(1)), "warning.png");
    EXPECT_FALSE(dialog->errors().data(korr::ModelIndex(0, 0), korr::ImageRole).isEmpty());
    EXPECT_FALSE(dialog->gotoButton()->IsEnabled());
    dialog->grid()->selectRow(0);
    EXPECT_TRUE(dialog->gotoButton()->IsEnabled());
    dialog->grid()->selectRow(1);
    EXPECT_FALSE(dialog->gotoButton()->IsEnabled()) << "no script to go to";

    dialog->gotoError(0);
    ScriptEditorFrame* editor = ScriptEditorFrame::find(&script);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->control()->GetCurrentPos(), 7 + 2) << "line 2, column 2";

    dialog->blockCheck()->SetValue(true);
    txcore::queueScriptError(txcore::JSError(nullptr, 0, 0, korr::String("blocked")));
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(dialog->errors().count(), 2);
    dialog->clear();
    EXPECT_EQ(dialog->errors().count(), 0);
    editor->Destroy();
    dialog->Destroy();
    korr::testing::runPendingCalls();
}

TEST(ScriptErrorRows, OneLineWithoutTheBlankOnes)
{
    const struct
    {
        const char* message;
        const char* row;
    } cases[] = {
        {"ReferenceError: missing is not defined\n\n", "ReferenceError: missing is not defined"},
        {"TypeError: x\n    at onClick (script:3)\r\n", "TypeError: x at onClick (script:3)"},
        {"\n\n", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::errorRowText(korr::String(c.message)), korr::String(c.row)) << c.message;
}

TEST_F(ScriptEditorTest, TheErrorWindowGoesToTheFirstLineAndClearsToNothing)
{
    txcore::ScriptErrorDialogInstaller installer;
    TestScript script("Button: Run", "a = 1;\n  b();\n");
    const struct
    {
        int line;
        int column;
        int position;
    } cases[] = {
        {1, 0, 0}, // the very start
        {0, 0, 0}, // a line counted from 0 still lands on the first line
        {2, 0, 7}, // the second line's start
    };
    for (const auto& c : cases)
        txcore::queueScriptError(txcore::JSError(&script, c.line, c.column, korr::String("e")));
    ASSERT_TRUE(korr::testing::pumpUntil([] { return JSErrorDialog::existing() != nullptr; }));
    JSErrorDialog* dialog = JSErrorDialog::existing();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return dialog->errors().count() == 3; }));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        dialog->gotoError(row);
        ScriptEditorFrame* editor = ScriptEditorFrame::find(&script);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->editor()->control()->GetCurrentPos(), cases[row].position);
    }
    dialog->grid()->selectRow(0);
    EXPECT_TRUE(dialog->gotoButton()->IsEnabled());
    dialog->clear();
    EXPECT_EQ(dialog->errors().count(), 0);
    EXPECT_FALSE(dialog->gotoButton()->IsEnabled());
    dialog->clear();
    EXPECT_EQ(dialog->errors().count(), 0) << "clearing an empty list";
    EXPECT_FALSE(dialog->gotoButton()->IsEnabled());
    dialog->gotoError(0);
    if (ScriptEditorFrame* editor = ScriptEditorFrame::find(&script))
        editor->Destroy();
    dialog->Destroy();
    korr::testing::runPendingCalls();
}

// Pictures of the editor window and the error window in both themes, at 100
// and 150 %.
TEST_F(ScriptEditorTest, PicturesOfTheEditorAndTheErrorWindow)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const auto shoot = [](wxWindow* window, const std::string& name) {
        window->Show();
        window->Layout();
        window->Update();
        korr::testing::settle(10);
        korr::gui::wx::captureScreen(window->GetScreenRect())
            .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    };
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            const korr::testing::ThemeScope theme(mode);
            const korr::testing::DisplayScale scale(percent);
            const std::string suffix =
                std::string(mode ? "-dark-" : "-light-") + std::to_string(percent) + ".png";
            TestScript script("Button: Start Engine",
                              "// Starts the engine when the button is pressed.\n"
                              "function onClick() {\n"
                              "    var rpm = ecu.get(\"Engine Speed\");\n"
                              "    if (rpm < 500)\n"
                              "        InvokeAction(\"actions/startEngine\");\n"
                              "    print('rpm ' + rpm, 42);\n"
                              "}\n");
            ScriptEditorFrame* editor = ScriptEditorFrame::open(&script);
            editor->editor()->control()->Colourise(0, -1);
            shoot(editor, "script-editor" + suffix);

            txcore::ScriptErrorDialogInstaller installer;
            JSErrorDialog::flushPending(
                {txcore::JSError(&script, 3, 14,
                                 korr::String("ReferenceError: ecu is not defined")),
                 txcore::JSError(nullptr, 0, 0,
                                 korr::String("TypeError: view.setValue is not a function"))});
            JSErrorDialog* dialog = JSErrorDialog::existing();
            ASSERT_NE(dialog, nullptr);
            dialog->grid()->selectRow(0);
            shoot(dialog, "script-error" + suffix);
            dialog->Destroy();
            editor->Destroy();
            korr::testing::runPendingCalls();
        }
}

} // namespace scripttoolstest
