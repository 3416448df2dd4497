// The frame's tests keep the user's own folders out of reach: the frame
// writes its workspace, working layouts and window state into the user data
// and documents folders, which point into a temporary folder of the test
// program for its whole run.
#include "core/runtime/files/Files.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class UserFoldersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dir_ = std::make_unique<korr::testing::TempDir>();
        roaming_.emplace(korr::testing::pathText(dir_->path() / "roaming"));
        documents_.emplace(korr::testing::pathText(dir_->path() / "documents"));
    }
    void TearDown() override
    {
        documents_.reset();
        roaming_.reset();
        dir_.reset();
    }

private:
    std::unique_ptr<korr::testing::TempDir> dir_;
    std::optional<korr::RoamingDataOverrideScope> roaming_;
    std::optional<korr::DocumentsOverrideScope> documents_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UserFoldersEnvironment);

} // namespace
