// The parameter list over the real session: the hold mode in the "Value"
// column, the minimum and maximum child rows, its archive form, where new
// rows go and how rows are removed.
#include "app/item_lists/ParameterGridModel.h"
#include "app/calmodel/HoldMode.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace parametergridtest {

using korr::ModelIndex;
using korr::String;

class ParameterGrid : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session = makeSession();
        model.setSource(session.get());
        model.setColumnKinds({0, 1, 2, 3, 4, 5});
        model.rowsRemoved.connect(
            [this](const ModelIndex&, int a, int b) { removed.emplace_back(a, b); });
    }
    void TearDown() override
    {
        korr::HoldModeHandler::instance().setMode(korr::HoldMode::Off);
        model.setSource(nullptr);
        SessionTest::TearDown();
    }
    vellora::MetaObject* trim() const { return vdf->findParameter(String("trim")); }
    void load(const std::string& text)
    {
        korr::ArchiveXmlDoc in(korr::ArchiveRead);
        in.loadBytes(text.data(), text.data() + text.size());
        ASSERT_TRUE(in.beginElement(L"objects"));
        model.serializeItems(in);
    }

    int resets = 0;
    txcore::ParameterGridModel model;
    std::vector<std::pair<int, int>> removed;
};

TEST_F(ParameterGrid, ValueFollowsTheHoldMode)
{
    model.setItemAt(0, trim());
    model.setDecimalPlaces(0, 1);
    for (double v : {5.0, 9.0, 2.0, 4.0})
        model.onLiveValue(0, v);
    const ModelIndex value = model.index(0, 1);
    EXPECT_EQ(model.text(value, 0), String("4.0"));
    EXPECT_EQ(model.text(model.index(0, 3), 0), String("2.0"));
    EXPECT_EQ(model.text(model.index(0, 4), 0), String("9.0"));
    // The count outlives the test's body: tearing down resets the model once more.
    model.changed.connect([this](const korr::ModelSelection&, const korr::Model*) { ++resets; });
    // Holding starts afresh from the value last read.
    korr::HoldModeHandler::instance().setMode(korr::HoldMode::Max);
    EXPECT_GT(resets, 0);
    EXPECT_EQ(model.text(value, 0), String("4.0"));
    for (double v : {7.0, 3.0})
        model.onLiveValue(0, v);
    EXPECT_EQ(model.text(value, 0), String("7.0"));
    EXPECT_DOUBLE_EQ(model.cellValue(value), 7.0);
    korr::HoldModeHandler::instance().setMode(korr::HoldMode::Min);
    EXPECT_EQ(model.text(value, 0), String("3.0"));
    model.onLiveValue(0, 1.0);
    model.onLiveValue(0, 6.0);
    EXPECT_EQ(model.text(value, 0), String("1.0"));
    EXPECT_EQ(model.text(model.index(0, 4), 0), String("6.0"));
    korr::HoldModeHandler::instance().setMode(korr::HoldMode::Off);
    EXPECT_EQ(model.text(value, 0), String("6.0"));
}

TEST_F(ParameterGrid, ExpandableRowsShowMinimumAndMaximum)
{
    model.setItemAt(0, trim());
    model.insertItems(1, 1);
    model.onLiveValue(0, 3);
    model.onLiveValue(0, 7);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    model.setExpandable(true);
    const ModelIndex row = model.index(0, 0);
    ASSERT_EQ(model.rowCount(row), 2);
    EXPECT_TRUE(model.hasChildren(row));
    const ModelIndex low = model.index(0, 0, row);
    const ModelIndex high = model.index(1, 1, row);
    EXPECT_EQ(model.text(low, 0), String("minimum"));
    EXPECT_EQ(model.text(model.index(1, 0, row), 0), String("maximum"));
    EXPECT_EQ(model.text(model.index(0, 1, row), 0), String("3"));
    EXPECT_EQ(model.text(high, 0), String("7"));
    EXPECT_DOUBLE_EQ(model.cellValue(high), 7.0);
    EXPECT_EQ(model.parent(high).row(), 0);
    // A row without an object has no children and no request.
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 0);
    EXPECT_FALSE(model.hasChildren(model.index(1, 0)));
}

TEST_F(ParameterGrid, RowWithoutObjectHasNoRequest)
{
    model.insertItems(0, 2);
    model.addAllRequests();
    EXPECT_EQ(model.requestCount(), 0);
    EXPECT_EQ(model.itemAt(0), nullptr);
}

TEST_F(ParameterGrid, DecimalPlacesAreKeptInRange)
{
    struct Case
    {
        const char* dp;
        int stored;
    };
    for (const Case& c : {Case{"12", 8}, Case{"-5", -1}, Case{"3", 3}}) {
        load(std::string("<objects><entry><rate>99</rate><dp>") + c.dp +
             "</dp><object>trim</object></entry><entry/></objects>");
        ASSERT_EQ(model.itemCount(), 2) << c.dp;
        EXPECT_EQ(model.entry(0)->decimalPlaces, c.stored) << c.dp;
        EXPECT_EQ(model.itemAt(0), trim());
        EXPECT_EQ(model.entry(0)->rate, txcore::ParameterGridModel::kDefaultRate)
            << "a rate out of range takes the default";
        EXPECT_EQ(model.itemAt(1), nullptr);
    }
}

TEST_F(ParameterGrid, SavedRowsReadBack)
{
    model.setItemAt(0, trim());
    model.rerequest(0, 4);
    model.setDecimalPlaces(0, 2);
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"objects");
    model.serializeItems(out);
    out.endElement();
    std::string text;
    out.toText(text);
    txcore::ParameterGridModel back;
    back.setSource(session.get());
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(text.data(), text.data() + text.size());
    ASSERT_TRUE(in.beginElement(L"objects"));
    back.serializeItems(in);
    ASSERT_EQ(back.itemCount(), 1) << text;
    EXPECT_EQ(back.itemAt(0), trim());
    EXPECT_EQ(back.entry(0)->rate, 4);
    EXPECT_EQ(back.entry(0)->decimalPlaces, 2);
    back.setSource(nullptr);
}

TEST_F(ParameterGrid, SettingBeyondTheEndAppends)
{
    model.insertItems(0, 2);
    model.setItemAt(9, trim());
    ASSERT_EQ(model.itemCount(), 3);
    EXPECT_EQ(model.itemAt(2), trim());
    // Null objects in a list set nothing.
    EXPECT_FALSE(model.setItems({nullptr}, 0));
    EXPECT_EQ(model.itemCount(), 3);
    model.setItemAt(0, nullptr);
    EXPECT_EQ(model.itemCount(), 2);
    EXPECT_EQ(removed.back(), std::make_pair(0, 0));
}

TEST_F(ParameterGrid, RemovingRowsGoesFromTheHighest)
{
    model.insertItems(0, 7);
    korr::ModelSelection selection;
    selection.add(model.index(2, 0));
    selection.add(model.index(5, 1));
    EXPECT_TRUE(model.removeRows(selection));
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{5, 5}, {2, 2}}));
    EXPECT_EQ(model.itemCount(), 5);
}

TEST_F(ParameterGrid, ScaledValuesShowAsTheObjectShowsThem)
{
    auto* scaled = static_cast<vellora::Parameter*>(vdf->findParameter(String("trim")));
    scaled->setFactor(0.5);
    model.setItemAt(0, scaled);
    for (double raw : {10.0, 40.0, 20.0})
        model.onLiveValue(0, raw);
    // The object's own text of the raw value, and its real value for the
    // bars and for a chosen number of decimal places.
    EXPECT_EQ(model.text(model.index(0, 1), 0), scaled->rawToText(vellora::Var::ofDouble(20)));
    EXPECT_DOUBLE_EQ(model.cellValue(model.index(0, 1)), 10.0);
    EXPECT_DOUBLE_EQ(model.cellValue(model.index(0, 4)), 20.0);
    model.setDecimalPlaces(0, 1);
    EXPECT_EQ(model.text(model.index(0, 3), 0), String("5.0"));
    EXPECT_EQ(model.text(model.index(0, 4), 0), String("20.0"));
}

TEST_F(ParameterGrid, FrozenValuesHoldUnlessTheListIsNotFreezable)
{
    model.setItemAt(0, trim());
    model.setDecimalPlaces(0, 0);
    model.onLiveValue(0, 3.0);
    ecu->setFrozen(true);
    model.onLiveValue(0, 8.0);
    EXPECT_EQ(model.text(model.index(0, 1), 0), String("3"));
    EXPECT_EQ(model.text(model.index(0, 4), 0), String("3"));
    model.setFreezable(false);
    model.onLiveValue(0, 8.0);
    EXPECT_EQ(model.text(model.index(0, 1), 0), String("8"));
    ecu->setFrozen(false);
}

TEST_F(ParameterGrid, RefAndGeneratorColumnsAndTheirTextsReadBack)
{
    model.setColumnKinds({0, 6, 7, 8, 9, 10, 11, 12});
    model.setItemAt(0, trim());
    model.entry(0)->waveShape = korr::SimWaveformShape::SawDown;
    model.entry(0)->waveStep = 5;
    model.entry(0)->waveRateMs = 20;
    model.entry(0)->step(40); // state, never stored
    model.entry(0)->setScript(String("v * 2"));
    EXPECT_EQ(model.text(model.index(0, 1), 0), String("0x1010, 1"));
    EXPECT_EQ(model.text(model.index(0, 2), 0), String("Saw Down"));
    EXPECT_EQ(model.text(model.index(0, 5), 0), String("5"));
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"objects");
    model.serializeItems(out);
    out.endElement();
    std::string text;
    out.toText(text);
    load(text);
    ASSERT_EQ(model.itemCount(), 1) << text;
    const korr::ParamEntry& back = *model.entry(0);
    EXPECT_EQ(back.waveShape, korr::SimWaveformShape::SawDown);
    EXPECT_EQ(back.waveMin, 0.0);
    EXPECT_EQ(back.waveMax, 255.0);
    EXPECT_EQ(back.waveStep, 5.0);
    EXPECT_EQ(back.waveRateMs, 20.0);
    EXPECT_EQ(back.wavePhase, 0.0);
    EXPECT_EQ(back.waveElapsedMs, 0.0);
    EXPECT_EQ(back.waveOutput, 0.0);
    EXPECT_NE(text.find("<shape>Saw Down</shape>"), std::string::npos) << text;
    EXPECT_EQ(model.entry(0)->script(), String("v * 2"));
}

TEST_F(ParameterGrid, LoadedDecimalPlacesAreClamped)
{
    load("<objects><entry><dp>12</dp><object>trim</object></entry>"
         "<entry><dp>-5</dp><object>trim</object></entry>"
         "<entry><dp>3</dp><object>trim</object></entry></objects>");
    ASSERT_EQ(model.itemCount(), 3);
    EXPECT_EQ(model.entry(0)->decimalPlaces, 8);
    EXPECT_EQ(model.entry(1)->decimalPlaces, -1);
    EXPECT_EQ(model.entry(2)->decimalPlaces, 3);
}

// A script engine that counts the states it made.
struct CountingScriptEngine : korr::IChannelScriptEngine
{
    struct State : korr::IChannelScript
    {
        bool load(const String&, bool, vellora::Ecu*) override { return true; }
        bool hasCalculateRaw() const override { return true; }
        bool calculateRaw(double& result) override
        {
            result = 3.0;
            return true;
        }
        void report(const String&) override {}
    };
    std::unique_ptr<korr::IChannelScript> create(korr::ParamEntry&) override
    {
        ++made;
        return std::make_unique<State>();
    }
    int made = 0;
};

TEST_F(ParameterGrid, RowsGetTheirScriptStatesFromTheHandedInEngine)
{
    model.setColumnKinds({0, 12});
    model.setItemAt(0, trim());
    model.entry(0)->setScript(String("kept"));
    EXPECT_EQ(model.entry(0)->calculateRaw(nullptr), 0.0); // no engine: never run

    CountingScriptEngine engine;
    model.setChannelScriptEngine(&engine);
    EXPECT_EQ(engine.made, 1); // the existing script moved over
    EXPECT_EQ(model.entry(0)->script(), String("kept"));
    EXPECT_EQ(model.entry(0)->calculateRaw(nullptr), 3.0);

    model.insertItems(1, 1);
    model.setItemAt(1, trim());
    model.entry(1)->setScript(String("new"));
    EXPECT_EQ(engine.made, 2);

    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"objects");
    model.serializeItems(out);
    out.endElement();
    std::string text;
    out.toText(text);
    load(text);
    EXPECT_EQ(engine.made, 4); // the loaded rows' scripts too
    model.setChannelScriptEngine(nullptr);
}

TEST_F(ParameterGrid, WithoutAnEngineOfItsOwnTheListTakesTheSessions)
{
    CountingScriptEngine engine;
    services.channelScripts = &engine;
    const std::shared_ptr<txcore::Session> scripted = makeSession();
    txcore::ParameterGridModel list;
    list.setSource(scripted.get());
    list.setItemAt(0, trim());
    list.entry(0)->setScript(String("x"));
    EXPECT_EQ(engine.made, 1);
    EXPECT_EQ(list.entry(0)->calculateRaw(nullptr), 3.0);
    list.setSource(nullptr);
    services.channelScripts = nullptr;
}

} // namespace parametergridtest
