#include "platform/dynlib/DynamicLibrary.h"

#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

using namespace korr::platform;

TEST(DynamicLibrary, LoadsASystemLibraryAndFindsItsSymbols)
{
    void* lib = loadLibrary("libm.so.6");
    ASSERT_NE(lib, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(librarySymbol(lib, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(librarySymbol(lib, "no_such_symbol_here"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    freeLibrary(lib);
}

TEST(DynamicLibrary, MissingLibraryGivesNullAndModuleNotFound)
{
    setLastError(0);
    EXPECT_EQ(loadLibrary("libkorr-missing-library.so.9"), nullptr);
    EXPECT_EQ(lastError(), kErrorModNotFound);
    EXPECT_FALSE(libraryErrorText().empty());
    EXPECT_EQ(librarySymbol(nullptr, "cos"), nullptr);
}

TEST(DynamicLibrary, ProcessSymbolsComeFromWhatIsLoadedAlready)
{
    // The C library is linked into every program; its strlen is found.
    auto length = reinterpret_cast<unsigned long (*)(const char*)>(processSymbol("strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    setLastError(0);
    EXPECT_EQ(processSymbol("no_such_symbol_here"), nullptr);
    EXPECT_EQ(lastError(), kErrorProcNotFound);
    EXPECT_EQ(processSymbol(nullptr), nullptr);
}

TEST(DynamicLibrary, LoadedModulesStartWithTheProgramAndListLoadedLibraries)
{
    void* lib = loadLibrary("libm.so.6");
    ASSERT_NE(lib, nullptr);
    const std::vector<std::string> paths = loadedModulePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_NE(paths.front().find("platform_dynlib_tests"), std::string::npos);
    bool hasLibm = false;
    for (const std::string& path : paths) {
        EXPECT_FALSE(path.empty());
        hasLibm = hasLibm || path.find("libm.so") != std::string::npos;
    }
    EXPECT_TRUE(hasLibm);
    freeLibrary(lib);
}
