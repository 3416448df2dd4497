#include "platform/dynlib/FunctionTable.h"
#include "platform/dynlib/LibraryBinder.h"

#include "platform/errors/WinError.h"
#include "platform/hooks/GlobalHook.h"

#include <gtest/gtest.h>

namespace {

struct MathFunctions
{
    double (*cosine)(double);
    double (*sine)(double);
};

struct MathTableTag;
using MathTableHook = korr::GlobalHook<MathTableTag, const MathFunctions*>;
using MathTable = korr::platform::FunctionTable<MathFunctions, MathTableHook>;

int loads = 0;

const MathFunctions* loadMath()
{
    ++loads;
    static MathFunctions f{};
    korr::platform::LibraryBinder library({"libkorr-missing-library.so.9", "libm.so.6"});
    library.bind("cos", f.cosine);
    library.bind("sin", f.sine);
    return library.keep() ? &f : nullptr;
}

double half(double x)
{
    return x / 2;
}

} // namespace

TEST(LibraryBinder, KeepsALibraryOnlyWhenAGroupIsComplete)
{
    {
        korr::platform::LibraryBinder library({"libkorr-missing-library.so.9", "libm.so.6"});
        double (*cosine)(double) = nullptr;
        double (*missing)(double) = half;
        library.bind("cos", cosine);
        library.bind("korr_no_such_symbol", missing);
        ASSERT_NE(cosine, nullptr);
        EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
        EXPECT_EQ(missing, nullptr);
        EXPECT_EQ(korr::platform::lastError(), korr::platform::kErrorProcNotFound);
        EXPECT_FALSE(library.keep());
        // A later group is judged on its own.
        library.bind("cos", cosine);
        EXPECT_TRUE(library.keep());
    }
    {
        korr::platform::LibraryBinder library({"libkorr-missing-library.so.9"});
        double (*cosine)(double) = half;
        library.bind("cos", cosine);
        EXPECT_EQ(cosine, nullptr);
        EXPECT_EQ(korr::platform::lastError(), korr::platform::kErrorModNotFound);
        EXPECT_FALSE(library.keep());
    }
}

TEST(FunctionTable, LoadsOnceAndGivesWayToAnInstalledTable)
{
    MathTable table(loadMath);
    loads = 0;
    const MathFunctions* loaded = table.get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_DOUBLE_EQ(loaded->sine(0.0), 0.0);
    EXPECT_EQ(table.get(), loaded);
    EXPECT_EQ(loads, 1);

    {
        const MathFunctions fake{half, half};
        const MathTableHook::Scope installFake(&fake);
        EXPECT_EQ(table.get(), &fake);
        {
            // An empty table stands for a missing library.
            const MathFunctions absent{};
            const MathTableHook::Scope installAbsent(&absent);
            EXPECT_EQ(table.get(), nullptr);
        }
        EXPECT_EQ(table.get(), &fake);
    }
    EXPECT_EQ(table.get(), loaded);
    EXPECT_EQ(loads, 1);
}

TEST(FunctionTable, WithoutALoaderOnlyTheInstalledTableIsThere)
{
    MathTable table;
    EXPECT_EQ(table.get(), nullptr);
    const MathFunctions fake{half, nullptr};
    const MathTableHook::Scope installFake(&fake);
    EXPECT_EQ(table.get(), &fake); // partly filled is not empty
}
