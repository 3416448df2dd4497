// The User folder of the view catalogue across sessions on the real main
// frame connected to the in-process simulator: a frame made after another
// one's test starts with an empty User folder (nothing the earlier frame
// kept reaches it), and the working layout that a leaving definition stores
// carries the folder, which comes back with that definition.
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/session/Session.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "ecu/definition/Vdf.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace mainframeuserfoldersessiontest {

using korr::String;

class MainFrameUserFolderSessionTest : public walkframe::SimulatedFrameTest
{
protected:
    txcore::ViewItemModel* catalogue() const
    {
        return frame->session() ? frame->session()->viewItemModel() : nullptr;
    }
    static const txcore::AbstractViewItem* childNamed(const txcore::AbstractViewItem* folder,
                                                      const char* name)
    {
        if (!folder)
            return nullptr;
        for (const txcore::ViewItemPtr& child : folder->children())
            if (child->name() == String(name))
                return child.get();
        return nullptr;
    }
    txcore::AbstractViewItem* makeUserFolder(const char* name)
    {
        txcore::AbstractViewItem* folder =
            catalogue()->addFolder(String(name), catalogue()->userFolder());
        folder->addFlagsRecursively(txcore::kUserFolderFlags);
        return folder;
    }
    static std::string fileText(const String& path)
    {
        std::ifstream in(std::filesystem::path(path.toStdWString()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Run after the other walks of the program in one process (the dialog's walk
// leaves a working layout with a User folder of its own): what they made and
// kept stays theirs.
TEST_F(MainFrameUserFolderSessionTest, AFreshFrameStartsWithAnEmptyUserFolder)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(catalogue(), nullptr);
    ASSERT_NE(catalogue()->userFolder(), nullptr);
    EXPECT_EQ(catalogue()->userFolder()->childCount(), 0);
}

TEST_F(MainFrameUserFolderSessionTest, ALeavingDefinitionsWorkingLayoutKeepsItsUserFolder)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(catalogue(), nullptr);
    user.setTabsSaveMode(korr::TabsSaveMode::alwaysSave);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents, nullptr);
    if (documents->pageCount() == 0)
        ASSERT_NE(documents->addWorkPage(String("Walk")), nullptr);
    makeUserFolder("Leaving Folder");
    const String working = frame->workingLayoutPath();
    ASSERT_FALSE(working.empty());
    std::error_code gone;
    std::filesystem::remove(std::filesystem::path(working.toStdWString()), gone);

    // Another definition comes: the leaving one's working layout is stored
    // with the User folder it had.
    const std::shared_ptr<vellora::Vdf> original = frame->mediator()->definition();
    ASSERT_NE(original, nullptr);
    std::shared_ptr<vellora::Vdf> other = simtest::makeHostDefinition();
    other->setName(String("OTHERUNIT"));
    frame->mediator()->setVdf(other);
    korr::testing::pumpEvents();
    const std::string stored = fileText(working);
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored.find("Leaving Folder"), std::string::npos);
    // The new definition's catalogue has its own, empty User folder.
    ASSERT_NE(catalogue(), nullptr);
    EXPECT_EQ(childNamed(catalogue()->userFolder(), "Leaving Folder"), nullptr);

    // The first definition back: its working layout brings the folder.
    frame->mediator()->setVdf(original);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return catalogue() && childNamed(catalogue()->userFolder(), "Leaving Folder");
    }));
    const txcore::AbstractViewItem* back = childNamed(catalogue()->userFolder(), "Leaving Folder");
    EXPECT_TRUE(back->isUserFolder());
    EXPECT_EQ(back->flags(), txcore::kUserFolderFlags);
}

} // namespace mainframeuserfoldersessiontest
