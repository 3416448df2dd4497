/*
 * Checks the list of parser messages and what opening one of them does: an external editor is
 * tried first, and a built-in viewer takes over if that fails. The fixture writes small files to a
 * temporary directory, keeps the settings in memory and replaces the editor launcher with one that
 * records its calls. The tests then open messages by row or open viewers directly, and find a
 * file's viewer again by its path. Dialogs and viewers store their geometry when they go, so the
 * settings must outlive them.
 */
#include "gui/windows/ParserMessagesDialog.h"
#include "gui/windows/ParserScriptDialog.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

TEST(ParserMessageModel, IconDescriptionFileAndLineOfEachMessage)
{
    struct Case
    {
        int code;
        const char* icon;
        const char* description;
    };
    // The codes 3999 and 4000 mark the border between errors and warnings. Codes with a text of
    // their own show it, the others the plain "Error" or "Warning", and a negative code counts as
    // an error.
    const Case cases[] = {
        {1001, "error.png", "Unexpected Symbol: bad"},
        {3999, "error.png", "Error: bad"},
        {4000, "warning.png", "Warning: bad"},
        {4002, "warning.png", "Inexact floating point type conversion: bad"},
        {-5, "error.png", "Error: bad"},
    };
    RCPtr<ParserMessageModel> model(new ParserMessageModel);
    for (const Case& c : cases)
        model->append({c.code, "bad", "/data/ecu/engine \"v2\".a2l", 17, 3});
    // The column within the line, 3 here, is part of a message but is not shown.
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->columnTitle(0), "Description");
    EXPECT_EQ(model->columnTitle(1), "File");
    EXPECT_EQ(model->columnTitle(2), "Line");
    for (int row = 0; row < model->count(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.code);
        EXPECT_EQ(model->data(model->index(row, 0), ImageRole).toString(), c.icon);
        EXPECT_EQ(model->text(model->index(row, 0), DisplayRole), c.description);
        // Only the name is shown, without its directory; the quotes and the space in it stay as
        // they are.
        EXPECT_EQ(model->text(model->index(row, 1), DisplayRole), "engine \"v2\".a2l");
        EXPECT_EQ(model->text(model->index(row, 2), DisplayRole), "17");
    }
}

namespace {

// One recorded call of the editor launcher.
struct Launch
{
    String path;
    int line;
    int column;
};

// Files to open, the user settings in memory, a recording editor launcher
// that answers `editorStarts`.
struct ParserDialogs : ::testing::Test
{
    ParserDialogs()
    {
        // Installed before any dialog exists, so that all of them read and write the settings in
        // memory.
        settingsAccessor.emplace([this] { return &settings; });
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(500, 400));
        frame->Show();
        // The space, the quotes and the apostrophe in the name are deliberate: the title, the
        // lookup by path and the launcher have to pass them on unchanged.
        text = String::fromUtf8((dir / "engine \"v2\" it's.a2l").string());
        korr::testing::writeFile(text.toUtf8(), "/begin PROJECT p\n  x\n  /begin MODULE m\n"
                                                "    abc defgh\n  /end MODULE\n/end PROJECT\n");
        other = String::fromUtf8((dir / "other.a2l").string());
        korr::testing::writeFile(other.toUtf8(), "one\ntwo\n");
        messages = new ParserMessageModel;
        // Lines and columns count from 1. The second message points far beyond the end of its
        // line, and the third names a file that is never written.
        messages->append({1001, "first", text, 4, 7});
        messages->append({4001, "second", text, 2, 99});
        messages->append({3000, "gone", String::fromUtf8((dir / "missing.a2l").string()), 1, 1});
        messages->append({2005, "other", other, 2, 1});
        // The call is recorded before a possible exception, so a failing launch is counted too.
        editorLauncher.emplace([this](const String& path, int line, int column) {
            launches.push_back({path, line, column});
            if (throws)
                throw Exception("no editor");
            return editorStarts;
        });
    }
    // The order matters. The launcher goes first, as it refers to this object. Viewers left open
    // are destroyed next, then the frame. The settings stay until the pending calls have deleted
    // the windows, because these store their geometry on the way out.
    ~ParserDialogs() override
    {
        editorLauncher.reset();
        for (const String& path : {text, other})
            if (ParserScriptDialog* viewer = ParserScriptDialog::viewerFor(path))
                viewer->Destroy();
        frame->Destroy();
        korr::testing::runPendingCalls(1);
        settingsAccessor.reset();
    }

    korr::testing::TempDir dir;
    MemorySettings settings;
    // Optional, like the launcher below, so that the destructor can end each one at the right
    // moment instead of leaving it to the order of the members.
    std::optional<UserSettingsAccessorHook::Scope> settingsAccessor;
    std::optional<ParserMessagesDialog::EditorLauncherHook::Scope> editorLauncher;
    wxFrame* frame = nullptr;
    String text;
    String other;
    RCPtr<ParserMessageModel> messages;
    std::vector<Launch> launches;
    bool editorStarts = false;
    bool throws = false;
};

} // namespace

TEST_F(ParserDialogs, TitleStyleGridAndLineColumn)
{
    struct Case
    {
        const char* title;
        const char* shown;
    };
    // An empty title is replaced by the standard one.
    for (const Case& c : {Case{"", "Errors/Warnings"}, Case{"engine.a2l", "engine.a2l"}}) {
        SCOPED_TRACE(c.title);
        auto* dialog = new ParserMessagesDialog(frame, c.title, messages);
        EXPECT_EQ(dialog->GetTitle(), c.shown);
        // Requires these style bits and ignores any others that are set.
        EXPECT_EQ(dialog->GetWindowStyleFlag() & 0x20001840, 0x20001840);
        AbstractModelGrid* grid = dialog->messagesEditor().grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->cellText(0, 0), "Unexpected Symbol: first");
        EXPECT_EQ(grid->cellText(1, 2), "2");
        EXPECT_NEAR(grid->columnAxis().cellSize(ParserMessagesDialog::kLineColumn), 80.0f, 1.0f);
        // In the second round the geometry stored by the first dialog is already in the settings,
        // and the size must come out the same.
        EXPECT_EQ(dialog->GetSize(), wxSize(680, 320));
        dialog->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // Destruction stored the geometry and the column widths.
    EXPECT_TRUE(settings.values.count("ParserMessagesDialog/geometry"));
    EXPECT_TRUE(settings.values.count("ParserMessagesDialog/grid"));
}

TEST_F(ParserDialogs, TheEditorThatStartsIsAllThatOpens)
{
    editorStarts = true;
    auto* dialog = new ParserMessagesDialog(frame, "", messages);
    dialog->openMessage(0);
    // The launcher receives the line and column as the message has them, still counted from 1.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, text);
    EXPECT_EQ(launches[0].line, 4);
    EXPECT_EQ(launches[0].column, 7);
    EXPECT_EQ(ParserScriptDialog::viewerFor(text), nullptr);

    // A missing file and rows outside the list open nothing, not even the
    // editor.
    for (int row : {2, -1, 4, 1000})
        dialog->openMessage(row);
    EXPECT_EQ(launches.size(), 1u);
    dialog->Destroy();
}

TEST_F(ParserDialogs, WithoutAnEditorOneViewerPerFileMovesToEachMessage)
{
    // An editor that reports failure and one that throws have to lead to the same result: the
    // built-in viewer opens and the exception does not get out.
    for (bool throwing : {false, true}) {
        SCOPED_TRACE(throwing);
        throws = throwing;
        auto* dialog = new ParserMessagesDialog(frame, "", messages);
        dialog->openMessage(0);
        ParserScriptDialog* viewer = ParserScriptDialog::viewerFor(text);
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->IsShown());
        EXPECT_EQ(viewer->GetTitle(), "engine \"v2\" it's.a2l");
        wxStyledTextCtrl* stc = viewer->editor();
        EXPECT_EQ(stc->GetName(), "stcwindow");
        // The text has six lines, and the line break at its end begins a seventh, empty one.
        EXPECT_EQ(stc->GetLineCount(), 7);
        EXPECT_EQ(stc->GetCurrentLine(), 3);
        EXPECT_EQ(stc->GetColumn(stc->GetCurrentPos()), 6);

        // The same file again: the one viewer, at the other place (a column
        // beyond the line's end stops at the end).
        dialog->openMessage(1);
        EXPECT_EQ(ParserScriptDialog::viewerFor(text), viewer);
        EXPECT_EQ(stc->GetCurrentLine(), 1);
        EXPECT_EQ(stc->GetCurrentPos(), stc->GetLineEndPosition(1));

        // Another file: a viewer of its own.
        dialog->openMessage(3);
        ParserScriptDialog* second = ParserScriptDialog::viewerFor(other);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, viewer);
        EXPECT_EQ(second->editor()->GetCurrentLine(), 1);

        viewer->Close();
        second->Close();
        // A closed viewer is forgotten only when the pending calls have run. Without this the
        // second round could find the viewer of the first.
        korr::testing::runPendingCalls(1);
        EXPECT_EQ(ParserScriptDialog::viewerFor(text), nullptr);
        dialog->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

TEST_F(ParserDialogs, TheViewerMovesInsideTheFileWhateverTheLineAndColumn)
{
    struct Case
    {
        int line;
        int column;
        int atLine;
        int atColumn; // -1: the line's end
    };
    const int least = std::numeric_limits<int>::min();
    const int most = std::numeric_limits<int>::max();
    // Values of 0 and below go to the start and values too large go to the last line or the line's
    // end. The smallest int is the hard one, as subtracting 1 from it would overflow. The largest
    // line ends up at index 6, the empty line after the last line break.
    const Case cases[] = {
        {4, 7, 3, 6},     {4, 1, 3, 0},        {1, 1, 0, 0},
        {0, 0, 0, 0},     {-3, -3, 0, 0},      {least, least, 0, 0},
        {4, most, 3, -1}, {most, most, 6, -1}, {2, 100, 1, -1},
    };
    // One viewer serves all cases, so each move starts from wherever the one before it ended.
    ParserScriptDialog* viewer = ParserScriptDialog::openScript(frame, text);
    wxStyledTextCtrl* stc = viewer->editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << ":" << c.column);
        viewer->moveTo(c.line, c.column);
        EXPECT_EQ(stc->GetCurrentLine(), c.atLine);
        if (c.atColumn < 0)
            EXPECT_EQ(stc->GetCurrentPos(), stc->GetLineEndPosition(c.atLine));
        else
            EXPECT_EQ(stc->GetColumn(stc->GetCurrentPos()), c.atColumn);
    }
}

TEST_F(ParserDialogs, AViewerMadeAgainTakesTheStoredGeometry)
{
    ParserScriptDialog* viewer = ParserScriptDialog::openScript(frame, text);
    // The size used as long as the settings hold no geometry.
    EXPECT_EQ(viewer->GetSize(), wxSize(600, 800));
    viewer->SetSize(wxRect(60, 70, 420, 380));
    viewer->Close();
    korr::testing::runPendingCalls(1);
    // Closing the viewer has stored its rectangle, which the next viewer picks up.
    ASSERT_TRUE(settings.values.count("A2LScriptDialog/geometry"));

    ParserScriptDialog* again = ParserScriptDialog::openScript(frame, text);
    EXPECT_NE(ParserScriptDialog::viewerFor(text), nullptr);
    EXPECT_EQ(again->GetSize(), wxSize(420, 380));

    // Opened again before the closed one went: a new viewer, which stays.
    again->Close();
    // The closed viewer is still waiting for its deletion here. It must not be handed out again,
    // since it would vanish as soon as the pending calls run.
    ParserScriptDialog* third = ParserScriptDialog::openScript(frame, text);
    EXPECT_NE(third, again);
    EXPECT_TRUE(third->IsShown());
    wxWeakRef<wxWindow> alive(third);
    // Deletes the closed viewer. That must not remove the entry for this path, which by now
    // belongs to the new one.
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(alive);
    EXPECT_EQ(ParserScriptDialog::viewerFor(text), third);
}

// Paths are keys as written: a path in other letter case is another
// viewer (on a file system that tells the two apart, another file). A file
// beyond the size cap is not read into the editor.
TEST_F(ParserDialogs, PathsInOtherCaseAreOtherViewersAndAFileBeyondTheCapShowsEmpty)
{
    const String upper = String::fromUtf8((dir / "OTHER.a2l").string());
    korr::testing::writeFile(upper.toUtf8(), "ONE\n");
    ParserScriptDialog* lower = ParserScriptDialog::openScript(frame, other);
    ParserScriptDialog* capital = ParserScriptDialog::openScript(frame, upper);
    EXPECT_NE(lower, capital);
    EXPECT_EQ(ParserScriptDialog::viewerFor(upper), capital);
    EXPECT_EQ(lower->editor()->GetText(), "one\ntwo\n");
    // The fixture destroys only the viewers of its own two files, so a test has to destroy those
    // it opens for other paths.
    capital->Destroy();

    // A sparse file one byte beyond the cap: no data written to the disk.
    const std::filesystem::path big = dir / "big.a2l";
    korr::testing::writeFile(big.string(), "x");
    std::filesystem::resize_file(big, ParserScriptDialog::kMaxSourceBytes + 1);
    const String bigPath = String::fromUtf8(big.string());
    ParserScriptDialog* viewer = ParserScriptDialog::openScript(frame, bigPath);
    EXPECT_TRUE(viewer->IsShown());
    // The viewer opens all the same, just without any text.
    EXPECT_EQ(viewer->editor()->GetLength(), 0);
    viewer->Destroy();
    korr::testing::runPendingCalls(1);
}

TEST_F(ParserDialogs, TheViewersStylesAndMargins)
{
    ParserScriptDialog* viewer = ParserScriptDialog::openScript(frame, other);
    wxStyledTextCtrl* stc = viewer->editor();
    EXPECT_EQ(stc->GetLexer(), 3);
    struct Colour
    {
        int style;
        wxColour foreground;
    };
    const Colour colours[] = {
        {33, wxColour("DARK GREY")},    {32, wxColour("DARK GREY")}, {37, wxColour("DARK GREY")},
        {1, wxColour(255, 0, 0)},       {2, wxColour(255, 0, 0)},    {3, wxColour(255, 0, 0)},
        {15, wxColour(255, 0, 0)},      {9, wxColour("GREY")},       {6, wxColour("FOREST GREEN")},
        {12, wxColour("FOREST GREEN")}, {4, wxColour("PURPLE")},     {5, wxColour(0, 0, 255)},
        {10, wxColour("GREY")},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(stc->StyleGetForeground(c.style), c.foreground);
        EXPECT_EQ(stc->StyleGetSize(c.style), 10);
        EXPECT_TRUE(stc->StyleGetFont(c.style).IsFixedWidth());
    }
    EXPECT_EQ(stc->StyleGetBackground(33), wxColour("WHITE"));
    EXPECT_EQ(stc->GetMarginType(0), wxSTC_MARGIN_NUMBER);
    // Measured in the style of the line numbers, so the margin has room for five digits and a
    // space in that font.
    EXPECT_EQ(stc->GetMarginWidth(0), stc->TextWidth(33, "99999 "));
    EXPECT_EQ(stc->GetMarginWidth(1), 0);
    // The mask has the bits 25 to 31 set, which are the numbers of the markers checked below. The
    // cast is needed because the control returns a signed int.
    EXPECT_EQ(stc->GetMarginMask(2), static_cast<int>(0xFE000000));
    EXPECT_EQ(stc->GetMarginWidth(2), 16);
    EXPECT_TRUE(stc->GetMarginSensitive(2));
    for (const char* property : {"fold", "fold.compact", "fold.preprocessor"})
        EXPECT_EQ(stc->GetProperty(property), "1") << property;
    EXPECT_EQ(stc->GetTabWidth(), 4);
    EXPECT_FALSE(stc->GetUseTabs());
    EXPECT_EQ(stc->GetIndent(), 4);
    EXPECT_TRUE(stc->GetTabIndents());
    EXPECT_TRUE(stc->GetBackSpaceUnIndents());
    EXPECT_EQ(stc->GetMarginLeft(), 0);
    EXPECT_EQ(stc->GetMarginRight(), 0);
    struct Marker
    {
        int number;
        int symbol;
    };
    const Marker markers[] = {
        {25, wxSTC_MARK_DOTDOTDOT}, {26, wxSTC_MARK_ARROWDOWN}, {27, wxSTC_MARK_EMPTY},
        {28, wxSTC_MARK_EMPTY},     {29, wxSTC_MARK_EMPTY},     {30, wxSTC_MARK_DOTDOTDOT},
        {31, wxSTC_MARK_ARROWDOWN},
    };
    for (const Marker& m : markers)
        EXPECT_EQ(stc->GetMarkerSymbolDefined(m.number), m.symbol) << m.number;
}

// The editor's program gets the path as one argument, so quotes and spaces
// in it reach the editor as they are and are never read as a command.
TEST_F(ParserDialogs, TheDefaultLauncherPassesThePathAsOneArgument)
{
    // Replaces the fixture's recording launcher until the end of this test, so that the dialog
    // uses its built-in one.
    const ParserMessagesDialog::EditorLauncherHook::Scope defaultLauncher(nullptr);
    const auto bin = dir / "bin";
    const auto record = dir / "args.txt";
    // Stands in for the editor and writes each argument on a line of its own. It writes to a
    // temporary name and renames the file at the end, so once args.txt exists it is complete.
    korr::testing::writeFile(bin / "code",
                             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 record.string() + ".part\"\nmv \"" + record.string() +
                                 ".part\" \"" + record.string() + "\"\n");
    std::filesystem::permissions(bin / "code", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied, because the pointer from getenv may become invalid when the variable is set. The
    // script's directory goes in front, so it is found before an installed program of the same
    // name.
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

    auto* dialog = new ParserMessagesDialog(frame, "", messages);
    dialog->openMessage(0);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(ParserScriptDialog::viewerFor(text), nullptr);
    // The editor runs as a separate process, so its record may appear some time after openMessage
    // has returned.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return std::filesystem::exists(record); }));
    // Two lines mean two arguments: the option, and the path with line and column attached. A path
    // split at its space or stripped of its quotes would look different.
    EXPECT_EQ(korr::testing::readFile(record), "-g\n" + text.toUtf8() + ":4:7\n");
    dialog->Destroy();
}
