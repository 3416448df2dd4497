// The frame's layouts part on its own: what a workspace file holds of the
// full-screen options reaches the frame (only the four options there are,
// and nothing when the file has no workspace), the full-screen commands'
// checks follow every read, and a workspace without a layout of its windows
// goes back to the default one with a new session.
#include "app/frame/FrameLayouts.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <wx/frame.h>

namespace {

using txcore::FrameLayouts;

class LayoutsHost final : public FrameLayouts::Host
{
public:
    txcore::Session* session() override { return nullptr; }
    txcore::MainDocumentPanel* documentPanel() override { return nullptr; }
    EcuMediator* mediator() override { return nullptr; }
    txcore::WorkspaceDockArea* dockArea() override { return nullptr; }
    txcore::UserWizardModel* wizardModel() override { return nullptr; }
    txcore::AppActions* actions() override { return nullptr; }
    korr::gui::wx::AuiToolBar* toolBar() override { return nullptr; }
    korr::gui::wx::MenuPopup* layoutFileButtonsMenu() override { return nullptr; }
    bool frameReady() override { return true; }
    korr::String productName() override { return korr::String("Layouts"); }
    void updateTitle() override {}
    void rebuildUserObjectMenu() override {}
    void rebuildWizardsMenu() override {}
    void setStatusText(const korr::String&) override {}
    bool closeCalibration(bool) override { return true; }
    void newSession() override { ++sessions; }
    std::uint32_t fullScreenOptions() override { return options; }
    void setFullScreenOptionsRead(std::uint32_t read) override
    {
        options = read;
        ++reads;
    }
    void syncFullscreenChecks() override { ++syncs; }

    // The start value differs from every value a read is expected to bring (0b1111, 0b0100,
    // 0b0110), so a read that never reached the host cannot pass.
    std::uint32_t options = 0b1011;
    int reads = 0;
    int syncs = 0;
    int sessions = 0;
};

class FrameLayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "layouts"); }
    void TearDown() override
    {
        // Destroy() defers the deletion of a top-level window, so the pending calls run here,
        // while the graphics scope of the fixture still stands.
        window->Destroy();
        korr::testing::runPendingCalls();
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* window = nullptr;
    korr::UserSettings user;
};

TEST_F(FrameLayoutsTest, AWorkspaceFileHandsTheFrameItsFullScreenOptions)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::uint32_t options;
        int reads;
        int sessions;
    };
    // 255 has eight bits set and only the low four survive, giving 0b1111. In the last row nothing
    // is read, so the host keeps 0b1011 with zero reads, yet the checks are still synced once.
    const Case cases[] = {
        {"the four options kept, the rest dropped",
         "<workspace fullscreenopt=\"255\"><layout/></workspace>", 0b1111, 1, 0},
        {"no layout of the windows: the default one, with a new session",
         "<workspace fullscreenopt=\"4\"/>", 0b0100, 1, 1},
        {"no workspace: the frame's options stay", "<template/>", 0b1011, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutsHost host;
        FrameLayouts layouts({*window, user, false, host});
        korr::ArchiveXmlDoc doc(korr::ArchiveRead);
        doc.loadString(korr::String(c.text));
        layouts.archiveWorkspace(doc);
        EXPECT_EQ(host.options, c.options);
        EXPECT_EQ(host.reads, c.reads);
        EXPECT_EQ(host.syncs, 1);
        EXPECT_EQ(host.sessions, c.sessions);
    }
}

TEST_F(FrameLayoutsTest, TheFullScreenOptionsWrittenReadBack)
{
    LayoutsHost writer;
    // Not the default 0b1011, so the reader can only get this value out of the written text.
    writer.options = 0b0110;
    std::string text;
    {
        FrameLayouts layouts({*window, user, false, writer});
        korr::ArchiveXmlDoc doc(korr::ArchiveWrite);
        layouts.archiveWorkspace(doc);
        doc.toText(text);
    }
    EXPECT_EQ(writer.options, 0b0110u);
    LayoutsHost reader;
    FrameLayouts layouts({*window, user, false, reader});
    korr::ArchiveXmlDoc doc(korr::ArchiveRead);
    doc.loadString(korr::String::fromUtf8(text));
    layouts.archiveWorkspace(doc);
    EXPECT_EQ(reader.options, 0b0110u);
    // A workspace without a layout would start a new session, so zero shows that one was written
    // even though the writer has no dock area.
    EXPECT_EQ(reader.sessions, 0);
}

} // namespace
