#include "app/wizards/UserWizardModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "app/wizards/UserWizard.h"

#include <gtest/gtest.h>

#include <string>

namespace txcore {
namespace {

std::string save(UserWizardModel& model)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        serializeWizardTree(archive, model);
    }
    korr::String text;
    archive.writeToString(text, false);
    return text.toStdString();
}

void load(UserWizardModel& model, const std::string& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(korr::String::fromUtf8(xml));
    korr::ArchiveElement root(L"template", archive);
    serializeWizardTree(archive, model);
}

TEST(UserWizardModelTest, KeepsTheLayoutsWizardsAndClearsWithoutThem)
{
    UserWizardModel model;
    EXPECT_EQ(UserWizardModel::instance(), &model);
    int changes = 0;
    model.changed.connect([&] { ++changes; });

    load(model, "<template><wizards><folder name=\"Setup\"><wizard title=\"Idle\" id=\"idle\">"
                "<step kind=\"page\"/></wizard></folder><wizard title=\"Lambda\"/></wizards>"
                "</template>");
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(changes, 1);
    const std::string written = save(model);
    for (const char* part :
         {"<wizards>", "<folder name=\"Setup\">", "<wizard title=\"Idle\"", "id=\"idle\"",
          "<step kind=\"page\"/>", "<wizard title=\"Lambda\""})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;

    load(model, "<template/>");
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(save(model).find("<folder"), std::string::npos);
}

TEST(UserWizardModelTest, TheInstanceIsTheLiveModel)
{
    {
        UserWizardModel model;
        EXPECT_EQ(UserWizardModel::instance(), &model);
    }
    EXPECT_EQ(UserWizardModel::instance(), nullptr);
}

class Window : public IUserWizardWindow
{
public:
    Window(UserWizardModel& model, bool shown) : model_(model), shown_(shown)
    {
        model_.addWindow(this);
    }
    bool isWindowShown() const override { return shown_; }
    void closeWindow(bool force) override
    {
        closes.push_back(force);
        model_.removeWindow(this);
        if (alsoClose)
            model_.removeWindow(alsoClose);
    }
    void refreshWizard() override { ++refreshes; }

    std::vector<bool> closes;
    int refreshes = 0;
    IUserWizardWindow* alsoClose = nullptr;

private:
    UserWizardModel& model_;
    bool shown_;
};

// Every shown window gets a forced close; a window that goes meanwhile is
// not called.
TEST(UserWizardModelTest, ClosesTheShownWindowsWithForce)
{
    UserWizardModel model;
    Window first(model, true);
    Window hidden(model, false);
    Window gone(model, true);
    first.alsoClose = &gone;
    model.addWindow(&first); // once only
    EXPECT_EQ(model.windows().size(), 3u);

    model.refreshWizardWindows();
    EXPECT_EQ(first.refreshes + hidden.refreshes + gone.refreshes, 3);

    model.closeWizardWindows();
    EXPECT_EQ(first.closes, std::vector<bool>{true});
    EXPECT_TRUE(hidden.closes.empty());
    EXPECT_TRUE(gone.closes.empty());
    EXPECT_EQ(model.windows(), std::vector<IUserWizardWindow*>{&hidden});
}


// A wizard's stored layout goes through the working layout's document
// archive and comes back whole.
TEST(UserWizardModelTest, AWizardsLayoutSurvivesTheLayoutDocument)
{
    const std::string file =
        "<template><wizards><wizard title=\"Boost\" script_id=\"boost\"><steps/>"
        "<layout><wizard_layout width_dp=\"640\" height_dp=\"300\"><workpage a=\"1\"/>"
        "</wizard_layout></layout></wizard></wizards></template>";
    UserWizardModel model;
    load(model, file);
    ASSERT_FALSE(model.isEmpty());
    const korr::String kept = model.root().children.front()->wizard->layout().xml();
    ASSERT_FALSE(kept.empty());

    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        serializeWizardTree(out, model);
    }
    std::string text;
    out.toText(text);
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadString(korr::String::fromUtf8(text));
    {
        korr::ArchiveElement root(L"template", in);
        serializeWizardTree(in, model);
    }
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(model.root().children.front()->wizard->layout().xml(), kept) << text;
}

} // namespace
} // namespace txcore
