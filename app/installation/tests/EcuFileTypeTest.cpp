// The file kinds' dialog filter and the name-and-version key.
#include "app/installation/EcuFileType.h"
#include "app/installation/EcuNameVersion.h"

#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

TEST(EcuFileType, FilterListsTheKindsOnlyForSeveral)
{
    struct Case
    {
        unsigned kinds;
        const wchar_t* filter;
    };
    const Case cases[] = {
        {EcuFileAll,
         L"ECU Definition Files (*.ecudef;*.vdf;*.a2l)|*.ecudef;*.vdf;*.a2l"
         L"|Ecudef Files (*.ecudef)|*.ecudef|VDF Files (*.vdf)|*.vdf|A2L Files (*.a2l)|*.a2l"},
        {EcuFileVdf, L"ECU Definition Files (*.vdf)|*.vdf"},
        {EcuFileVdf | EcuFileA2l,
         L"ECU Definition Files (*.vdf;*.a2l)|*.vdf;*.a2l|VDF Files (*.vdf)|*.vdf"
         L"|A2L Files (*.a2l)|*.a2l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        EXPECT_EQ(EcuDefinitionFileFilter(c.kinds), korr::String(c.filter));
    }
    setArchiveExtension(L"txdef");
    EXPECT_EQ(EcuDefinitionFileFilter(EcuFileArchive),
              korr::String(L"ECU Definition Files (*.txdef)|*.txdef"));
    setArchiveExtension(L"ecudef");
}

TEST(EcuNameVersion, NameThenVersionEmptyWithoutOne)
{
    vellora::Vdf a;
    a.setName(L"KX9");
    a.setIdentity(vellora::EcuIdentity::legacy(L"KX9", L"1.00"));
    vellora::Vdf b;
    b.setName(L"KX9");
    b.setIdentity(vellora::EcuIdentity::legacy(L"KX9", L"1.01"));
    vellora::Vdf none;
    none.setName(L"KX9");
    vellora::EcuIdentity noVersion;
    noVersion.setString("Name", "KX9");
    none.setIdentity(noVersion);

    const EcuNameVersion ka(a), kb(b), kn(none);
    EXPECT_EQ(ka.name, korr::String(L"KX9"));
    EXPECT_EQ(ka.version, korr::String(L"1.00"));
    EXPECT_NE(ka, kb);
    EXPECT_TRUE(ka < kb);
    EXPECT_TRUE(kn.version.empty());
    EcuNameVersion copy = kb;
    copy = ka;
    EXPECT_EQ(copy, ka);
}

} // namespace
} // namespace txcore
