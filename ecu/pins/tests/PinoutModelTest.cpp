#include "ecu/pins/PinoutModel.h"

#include "ecu/pins/testsupport/PinTestFixture.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace vellora;

TEST(WireBandTable, StartsFollowTheWidths)
{
    struct Case
    {
        const char* name;
        std::size_t colours;
        std::vector<std::int64_t> widths;
        std::vector<std::int64_t> starts;
    };
    const Case cases[] = {
        {"widths 3 and 1", 2, {3, 1}, {0, 192}},
        {"no widths count 1 each", 4, {}, {0, 64, 128, 192}},
        {"missing widths take the last", 3, {2, 1}, {0, 128, 192}},
        {"sum 0 spreads evenly", 3, {0}, {0, 85, 170}},
        {"negative sum spreads evenly", 2, {-4, 1}, {0, 128}},
        {"a zero width starts with the next", 3, {1, 0, 1}, {0, 128, 128}},
        {"huge widths do not overflow", 2, {INT64_MAX, INT64_MAX}, {0, 128}},
        {"no colours", 0, {3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wireBandStarts(c.colours, c.widths), c.starts);
    }
}

TEST(WireBandTable, StepShowsTheColourWithTheLargestStartBelowIt)
{
    const auto table = wireBandTable(2, {3, 1});
    for (int s = 0; s <= 192; ++s)
        ASSERT_EQ(table[s], 0) << "step " << s;
    for (int s = 193; s < 256; ++s)
        ASSERT_EQ(table[s], 1) << "step " << s;

    // A colour of width 0 never shows; the one after it takes its start.
    const auto hidden = wireBandTable(3, {1, 0, 1});
    EXPECT_EQ(hidden[128], 0);
    EXPECT_EQ(hidden[129], 2);
    EXPECT_EQ(hidden[255], 2);
    EXPECT_EQ(wireBandTable(0, {}), (std::array<std::uint16_t, 256>{}));
}

namespace {

using vellora::testing::PinFixture;

const char* const kPinoutText = R"({"connectors": [
    {"id": "J1", "sections": [
        {"id": "A", "pins": [
            {"id": "A1", "func": "Coolant temp", "a2d": 1, "pullup": 4700,
             "comment": "Shielded", "wire": {"text": "GN/YE", "colour": ["#00FF00", "#FFFF00"],
                                             "widths": [3, 1], "pattern": "transverse"}},
            {"id": "A2", "func": "Idle valve", "out_pin": 4, "comment": "Fused",
             "pullup": "1 +"}
        ]},
        {"id": "B", "pins": {"id": "B1", "comment": "Spare"}}
    ]},
    {"id": "J2", "sections": {"id": "C", "pins": {"id": "C1", "swt": 2}}}
]})";

struct PinoutFixture : PinFixture
{
    PinoutFixture()
    {
        option("Coolant sensor", 0x10, 1, "a2d_in");
        extend(kPinoutText);
        model = new vellora::PinoutModel;
        model->changed.connect([this](const korr::ModelSelection& selection) {
            if (selection.isEmpty())
                ++resets;
        });
    }

    korr::String cell(int row, int column, int role = korr::DisplayRole) const
    {
        return model->text(model->index(row, column), role);
    }

    korr::RCPtr<vellora::PinoutModel> model;
    int resets = 0;
};

} // namespace

TEST(PinoutModelTest, SevenColumnsWithTitlesAndKinds)
{
    vellora::PinoutModel model;
    const char* const titles[] = {"Pin",     "Wire",   "Function", "Used By", "Internal Pin(s)",
                                  "PU / PD", "Comment"};
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.rowCount(), 0);
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.columnTitle(c), titles[c]);
        const korr::ModelIndex header = model.index(0, c);
        EXPECT_EQ(model.columnHeaderData(header, korr::ColumnIdRole).toInt(), c);
        EXPECT_EQ(model.columnHeaderData(header, korr::DisplayRole).toString(), titles[c]);
        EXPECT_EQ(model.columnHeaderData(header, korr::SecondTextRole).toString(),
                  c == 5 ? "Pull-Up / Pull-Down Resistor" : "");
    }
    EXPECT_EQ(model.columnTitle(7), "");
    EXPECT_EQ(model.columnTitle(-1), "");
    EXPECT_EQ(model.createEditor(nullptr, model, model.index(0, 0), {}, nullptr), nullptr);
}

TEST(PinoutModelTest, RowsAndTextsOfEveryPinInExtensionOrder)
{
    PinoutFixture f;
    f.model->setCalibration(&f.cal);
    EXPECT_EQ(f.resets, 1);
    ASSERT_EQ(f.model->rowCount(), 4);

    struct Case
    {
        int row;
        int column;
        int role;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 0, korr::DisplayRole, L"A1"},
        {0, 1, korr::DisplayRole, L"GN/YE"},
        {0, 2, korr::DisplayRole, L"Coolant temp"},
        {0, 3, korr::DisplayRole, L"Coolant sensor"},
        {0, 4, korr::DisplayRole, L"A01"},
        {0, 4, korr::SecondTextRole, L"A2D A01"},
        {0, 5, korr::DisplayRole, L"4k7Ω ↑PU"},
        {0, 6, korr::DisplayRole, L"Shielded"},
        {0, 6, korr::SecondTextRole, L"Shielded"},
        {0, 0, korr::HintRole, L""},
        {0, 7, korr::DisplayRole, L""},
        {2, 0, korr::DisplayRole, L"B1"},
        {2, 6, korr::DisplayRole, L"Spare"},
        {3, 0, korr::DisplayRole, L"C1"},
        {4, 0, korr::DisplayRole, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.column << " role " << c.role);
        EXPECT_EQ(f.cell(c.row, c.column, c.role), korr::String(c.text));
    }
    EXPECT_FALSE(f.model->flags(f.model->index(0, 0)).test(korr::ModelFlag::Editable));
}

TEST(PinoutModelTest, AnErrorReplacesTheCommentAndColoursTheRow)
{
    PinoutFixture f;
    f.model->setCalibration(&f.cal);
    const korr::String comment = f.cell(1, 6);
    EXPECT_TRUE(comment.StartsWith("ERROR: ")) << comment;
    EXPECT_TRUE(comment.EndsWith(" in script: 1 +")) << comment;

    const korr::ModelIndex broken = f.model->index(1, 3);
    EXPECT_EQ(f.model->data(broken, korr::BackgroundColourRole).toUInt(),
              vellora::PinUsage::kErrorColour);
    EXPECT_EQ(f.model->data(broken, korr::TextColourRole).toColour(),
              (korr::Variant::Rgba{0xFF, 0, 0, 0xFF}));
    korr::RgbaColour colour;
    ASSERT_TRUE(f.model->colour(broken, korr::BackgroundColourRole, colour));
    EXPECT_EQ(colour, (korr::RgbaColour{0xFF, 0, 0, 0xFF}));

    // A usage without colour answers nothing.
    const korr::ModelIndex plain = f.model->index(2, 3);
    EXPECT_TRUE(f.model->data(plain, korr::BackgroundColourRole).isEmpty());
    EXPECT_FALSE(f.model->colour(plain, korr::BackgroundColourRole, colour));
}

TEST(PinoutModelTest, BurstOfValueChangesGivesOneResetAndFreshUsages)
{
    PinoutFixture f;
    f.model->setCalibration(&f.cal);
    EXPECT_EQ(f.cell(0, 3), "Coolant sensor");
    f.resets = 0;

    f.setValue(0x10, 2); // the sensor now reads input 2
    for (int i = 0; i < 20; ++i)
        f.cal.changed(std::vector<vellora::ChangeDetail>{});
    EXPECT_TRUE(f.model->isNotifyPending());
    EXPECT_EQ(f.resets, 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(f.resets, 1);
    EXPECT_FALSE(f.model->isNotifyPending());
    EXPECT_EQ(f.cell(0, 3), "");

    // A reset still queued when the model dies is dropped.
    f.cal.changed(std::vector<vellora::ChangeDetail>{});
    f.model = nullptr;
    korr::testing::pumpEvents();
}

TEST(PinoutModelTest, CalibrationChangesRebuildTheRows)
{
    PinoutFixture f;
    f.model->setCalibration(&f.cal);
    f.model->setCalibration(&f.cal);
    EXPECT_EQ(f.resets, 1);

    // A new extension without a definition change: the old pins are gone.
    f.extend(R"({"connectors": {"id": "J9", "sections": {"id": "Z", "pins": {"id": "Z1"}}}})");
    EXPECT_EQ(f.model->rowCount(), 4);
    EXPECT_EQ(f.cell(0, 0), "");
    EXPECT_EQ(f.model->pinAt(0), nullptr);

    // The definition change sets the same calibration again and rebuilds.
    f.cal.constantsChanged();
    EXPECT_EQ(f.resets, 2);
    ASSERT_EQ(f.model->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 0), "Z1");

    // Without an extension the model is empty.
    f.cal.extension.reset();
    f.cal.constantsChanged();
    EXPECT_EQ(f.model->rowCount(), 0);
    f.model->setCalibration(nullptr);
    EXPECT_EQ(f.model->calibration(), nullptr);
    EXPECT_EQ(f.resets, 4);
}

TEST(PinoutModelTest, WireCellsAndTheCalibrationsLife)
{
    PinoutFixture f;
    {
        PinFixture other;
        other.extend(R"({"connectors": {"id": "J1", "sections": {"id": "A",
            "pins": {"id": "1", "a2d": 1, "wire": {"colour": "#FF0000"}}}}})");
        f.model->setCalibration(&other.cal);
        ASSERT_NE(f.model->wirePinAt(f.model->index(0, 1)), nullptr);
        EXPECT_EQ(f.model->wirePinAt(f.model->index(0, 0)), nullptr);
        EXPECT_EQ(f.model->calibration(), &other.cal);
    }
    // The calibration died: no calibration, and its pins with it.
    EXPECT_EQ(f.model->calibration(), nullptr);
    EXPECT_EQ(f.model->wirePinAt(f.model->index(0, 1)), nullptr);
    EXPECT_EQ(f.cell(0, 0), "");
    f.model->setCalibration(&f.cal);
    EXPECT_EQ(f.model->rowCount(), 4);
}
