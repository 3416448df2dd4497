#include "ecu/services/DefinitionOffer.h"
#include "ecu/services/EcuServices.h"

#include <gtest/gtest.h>
#include <stdexcept>

using korr::String;
using namespace vellora;

namespace {

// Each test starts with the process-wide names the program starts with; the
// guard puts the ones before back.
struct DefinitionOfferTest : ::testing::Test
{
    const DefinitionOfferScope offer{String("KORR"), {}};
};

} // namespace

TEST_F(DefinitionOfferTest, TheMakerNameIsOneFolderNameAndNewRecordsStartWithIt)
{
    EXPECT_EQ(definitionMakerName(), String("KORR"));
    EXPECT_EQ(EcuServices().definitionMakerName, String("KORR"));
    for (const char* bad : {"", ".", "..", "KORR/../..", "a\\b", "/tmp"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(setDefinitionMakerName(String(bad)), std::invalid_argument);
        EXPECT_EQ(definitionMakerName(), String("KORR"));
    }
    setDefinitionMakerName(String("Other Maker"));
    EXPECT_EQ(EcuServices().definitionMakerName, String("Other Maker"));
}

TEST_F(DefinitionOfferTest, TheVendorFilterOffersItsVendorsOrEveryOneForAStar)
{
    const struct
    {
        const char* name;
        std::vector<String> filter;
        bool acme, other;
    } cases[] = {
        {"none set", {}, false, false},
        {"every vendor", {String("*")}, true, true},
        {"one vendor", {String("Acme")}, true, false},
        {"by exact name", {String("acme"), String("Acm")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setDefinitionVendorFilter(c.filter);
        EXPECT_EQ(definitionVendorFilter(), c.filter);
        EXPECT_EQ(definitionVendorOffered(String("Acme")), c.acme);
        EXPECT_EQ(definitionVendorOffered(String("Other")), c.other);
    }
}

TEST_F(DefinitionOfferTest, AGuardSetsBothNamesAndPutsTheOnesBeforeBack)
{
    {
        const DefinitionOfferScope inner(String("Other"), {String("*")});
        EXPECT_EQ(definitionMakerName(), String("Other"));
        EXPECT_TRUE(definitionVendorOffered(String("Acme")));
        EXPECT_THROW(DefinitionOfferScope(String(".."), {}), std::invalid_argument);
        EXPECT_EQ(definitionMakerName(), String("Other"));
    }
    EXPECT_EQ(definitionMakerName(), String("KORR"));
    EXPECT_EQ(definitionVendorFilter(), std::vector<String>{});
}
