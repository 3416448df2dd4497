#include "ecu/definition/TemplateCopy.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;

struct DescribedVdf : Vdf
{
    DescribedVdf()
    {
        createParameter()->setName("rpm");
        createOption()->setName("gear");
        createTable()->setName("fuel");
        createMap()->setName("spark");
        createLogMap()->setName("lambda");
        createParameterTable()->setName("temps");
    }
};

TEST(DescriptionsTest, ElementsNameKindsAndObjects)
{
    DescribedVdf vdf;
    vdf.setDescriptionsDocument(R"(<?xml version="1.0"?>
<descriptions>
  <param name="rpm" tip="Engine speed">Crank <b>speed</b></param>
  <option name="gear">Selected gear</option>
  <table name="fuel">Base fuel</table>
  <map name="spark" tip="Timing"/>
  <logmap name="lambda">Lambda log</logmap>
  <logtarget name="lambda">Lambda target</logtarget>
  <paramtable name="temps">Temperatures</paramtable>
  <param name="missing">Nothing here</param>
  <unknown name="rpm">Ignored</unknown>
  <param>No name</param>
</descriptions>)");
    ASSERT_TRUE(vdf.loadDescriptions());
    // The markup as the XML writer writes it: a space beside markup is kept
    // as "&nbsp;".
    EXPECT_EQ(vdf.parameterAt(0)->description(), "Crank&nbsp;<b>speed</b>");
    EXPECT_EQ(vdf.parameterAt(0)->toolTip(), "Engine speed");
    EXPECT_EQ(vdf.optionAt(0)->description(), "Selected gear");
    EXPECT_EQ(vdf.tableAt(0)->description(), "Base fuel");
    EXPECT_EQ(vdf.mapAt(0)->description(), "");
    EXPECT_EQ(vdf.mapAt(0)->toolTip(), "Timing");
    EXPECT_EQ(vdf.logMapAt(0)->description(), "Lambda log");
    EXPECT_EQ(vdf.logMapTargetAt(0)->description(), "Lambda target");
    EXPECT_EQ(vdf.parameterTableAt(0)->description(), "Temperatures");
    EXPECT_EQ(vdf.parameterAt(0)->text(MetaObject::TextKind::Description),
              vdf.parameterAt(0)->description());
    // Once per document.
    vdf.parameterAt(0)->setDescription("changed");
    EXPECT_TRUE(vdf.loadDescriptions());
    EXPECT_EQ(vdf.parameterAt(0)->description(), "changed");
}

TEST(DescriptionsTest, BadDocuments)
{
    for (const char* text :
         {"", "<descriptions>", "<other><param name=\"rpm\">x</param></other>", "not xml at all"}) {
        DescribedVdf vdf;
        vdf.setDescriptionsDocument(text);
        EXPECT_FALSE(vdf.loadDescriptions()) << text;
        EXPECT_EQ(vdf.parameterAt(0)->description(), "");
    }
}

// A copy stripped for a conversion template: the descriptions document is
// dropped (a later load has nothing to read), every item's description is
// emptied and each "pin_config" row goes; the other constants and the tool
// tips stay.
TEST(DescriptionsTest, StrippingForATemplateDropsTheTextsAndThePins)
{
    DescribedVdf vdf;
    vdf.setDescriptionsDocument(R"(<descriptions><param name="rpm" tip="Speed">Crank</param>
<map name="spark">Timing</map></descriptions>)");
    ASSERT_TRUE(vdf.loadDescriptions());
    vdf.addSystemConstant({"pin_config", "<pin_config/>"});
    vdf.addSystemConstant({"UNSECURE_PAGES", "4"});
    vdf.addSystemConstant({"pin_config"});
    stripDefinitionForTemplate(vdf);
    EXPECT_EQ(vdf.parameterAt(0)->description(), "");
    EXPECT_EQ(vdf.mapAt(0)->description(), "");
    EXPECT_EQ(vdf.parameterAt(0)->toolTip(), "Speed");
    EXPECT_EQ(vdf.findSystemConstant("pin_config"), nullptr);
    ASSERT_EQ(vdf.systemConstants().size(), 1u);
    EXPECT_EQ(vdf.systemConstants().front().front(), "UNSECURE_PAGES");
    EXPECT_FALSE(vdf.loadDescriptions()) << "the document went with the texts";
    EXPECT_EQ(vdf.parameterAt(0)->description(), "");
}

} // namespace
