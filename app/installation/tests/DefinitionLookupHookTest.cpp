// The application's definition lookup from the main thread and from others,
// its shut-down, and the extension files of the "edx" folders.
#include "app/installation/DefinitionLookupHook.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/tests/FakePrompts.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace txcore {
namespace {

namespace fs = std::filesystem;
using vellora::EcuIdentity;

korr::String writeNamedDefinition(const fs::path& path, const std::string& name)
{
    vellora::Vdf vdf;
    vdf.setName(korr::String::fromUtf8(name));
    vdf.setIdentity(EcuIdentity::legacy(korr::String::fromUtf8(name), L"1.00"));
    vdf.createParameter()->setName("RPM");
    fs::create_directories(path.parent_path());
    vellora::saveVdfFile(vdf, korr::testing::pathText(path), 35);
    return korr::testing::pathText(path);
}

EcuIdentity lookupPathIdentity(const korr::String& path)
{
    EcuIdentity id;
    id.setString("Path", path.toUtf8());
    return id;
}

struct HookTest : ::testing::Test
{
    korr::testing::TempDir dir;
    testing::FakePrompts prompts{korr::testing::pathText(dir / "store")};
    int policies = 0;
    DefinitionLookupHook hook{[this] {
        ++policies;
        return LocalEcuLoadPolicy::forParent(prompts);
    }};
    korr::String file = writeNamedDefinition(dir / "kx.vdf", "KX9");
};

TEST_F(HookTest, MainThreadIsServedAtOnceAndOtherThreadsThroughIt)
{
    vellora::EcuServices services;
    installDefinitionLookup(services, hook);
    ASSERT_TRUE(services.findDefinition);
    EXPECT_TRUE(vellora::loadVdfForIdentity(services, lookupPathIdentity(file)));
    EXPECT_EQ(policies, 1);

    std::atomic<bool> done{false};
    std::shared_ptr<vellora::Vdf> found;
    std::thread worker([&] {
        found = vellora::loadVdfForIdentity(services, lookupPathIdentity(file));
        done = true;
    });
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), korr::String(L"KX9"));
    EXPECT_EQ(policies, 2);
}

TEST_F(HookTest, SeveralThreadsAtOnceAreEachServed)
{
    const vellora::DefinitionLookup lookup = hook.lookup();
    constexpr int kThreads = 4;
    std::atomic<int> done{0};
    std::vector<std::shared_ptr<vellora::Vdf>> found(kThreads);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i)
        workers.emplace_back([&, i] {
            found[i] = lookup({lookupPathIdentity(file)});
            ++done;
        });
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load() == kThreads; }));
    for (std::thread& worker : workers)
        worker.join();
    for (const auto& vdf : found)
        EXPECT_TRUE(vdf);
    EXPECT_EQ(policies, kThreads);
}

TEST_F(HookTest, OfSeveralIdentitiesTheInstalledOneIsLoaded)
{
    vellora::installEcuFromPath(prompts.handler, file);
    const vellora::DefinitionLookup lookup = hook.lookup();
    const std::shared_ptr<vellora::Vdf> vdf =
        lookup({EcuIdentity::legacy(L"NONE", L"1.00"), EcuIdentity::legacy(L"KX9", L"1.00")});
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->name(), korr::String(L"KX9"));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(prompts.searches.empty());
}

TEST_F(HookTest, ExceptionOfTheMainThreadReachesTheCaller)
{
    prompts.searchOpen = true;
    const vellora::DefinitionLookup lookup = hook.lookup();
    std::atomic<bool> done{false};
    bool refused = false;
    std::thread worker([&] {
        try {
            lookup({EcuIdentity::legacy(L"NONE", L"1.00")});
        } catch (const vellora::EcuInstallationInProgress&) {
            refused = true;
        }
        done = true;
    });
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(refused);
}

TEST_F(HookTest, ShutDownReleasesWaitingThreadsAndRefusesNewOnes)
{
    const vellora::DefinitionLookup lookup = hook.lookup();
    std::promise<std::shared_ptr<vellora::Vdf>> result;
    auto answer = result.get_future();
    // The main thread does not serve: it shuts down instead.
    std::thread worker([&] { result.set_value(lookup({lookupPathIdentity(file)})); });
    // The request is queued for the main thread before it shuts down.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    hook.shutDown();
    ASSERT_EQ(answer.wait_for(korr::testing::kEventWait), std::future_status::ready);
    EXPECT_FALSE(answer.get());
    worker.join();
    // The queued request finds the hook shut down and loads nothing.
    korr::testing::pumpEvents();
    EXPECT_EQ(policies, 0);
    EXPECT_FALSE(lookup({lookupPathIdentity(file)}));
}

TEST(ExtensionLookup, FindsTheDefinitionsFileInTheEdxFolderOnly)
{
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const fs::path edx = fs::path(korr::specialFolderPath(1, true).toUtf8()) / "edx";
    korr::testing::writeFile(edx / "KX9.pins.edx", "<edx/>");
    korr::testing::writeFile(edx / "OTHER.edx", "<other/>");
    // Beside the edx folder, where a name with ".." would lead.
    korr::testing::writeFile(edx.parent_path() / "outside.edx", "<outside/>");

    struct Case
    {
        const char* name;
        const char* content; // null: nothing added
    };
    for (const Case& c : {Case{"KX9", "<edx/>"}, Case{"../outside", nullptr},
                          Case{"NONE", nullptr}}) {
        SCOPED_TRACE(c.name);
        vellora::Vdf vdf;
        vdf.setName(korr::String::fromUtf8(c.name));
        LoadExtensionFiles(vdf);
        if (c.content == nullptr) {
            EXPECT_TRUE(vdf.extensionSources().empty());
        } else {
            ASSERT_EQ(vdf.extensionSources().size(), 1u);
            EXPECT_EQ(vdf.extensionSources()[0]->content, c.content);
            // A definition that has an extension gets no further one.
            LoadExtensionFiles(vdf);
            EXPECT_EQ(vdf.extensionSources().size(), 1u);
        }
    }
}

} // namespace
} // namespace txcore
