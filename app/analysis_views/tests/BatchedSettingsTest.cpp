// Settings changed in batches: one notice per batch with a change, none for
// equal values, NaN always a change, nothing once the object is gone.
#include "app/analysis_views/BatchedSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace batchedsettingstest {

using lumo::BatchedSettings;

TEST(BatchedSettings, OneNoticePerBatch)
{
    int notices = 0;
    BatchedSettings settings([&] { ++notices; });
    double width = 1.0;
    int mode = 0;
    {
        BatchedSettings::Scope batch(settings);
        EXPECT_TRUE(settings.store(width, 2.0));
        EXPECT_TRUE(settings.store(mode, 3));
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(settings.openScopes(), 1);
    }
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(settings.store(width, 2.0));
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(settings.store(width, std::nan("")));
    EXPECT_TRUE(settings.store(width, std::nan("")));
    EXPECT_EQ(notices, 3);
}

TEST(BatchedSettings, AScopeOutlivingItsObjectTellsNobody)
{
    int notices = 0;
    auto settings = std::make_unique<BatchedSettings>([&] { ++notices; });
    double value = 0;
    {
        BatchedSettings::Scope batch(*settings);
        settings->store(value, 5.0);
        settings.reset();
    }
    EXPECT_EQ(notices, 0);
}

} // namespace batchedsettingstest
