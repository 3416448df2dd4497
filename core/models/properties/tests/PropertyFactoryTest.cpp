// Field properties made by the property factory: where they go in the model,
// what they are described by, how they keep and give up their record, and
// their archive form.
#include "core/models/properties/PropertyFactory.h"

#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace korr;

// The record whose members the field properties refer to; it is shared so that a property can hold
// on to it.
struct Options
{
    double scale = 1.5;
    double offset = 0.0;
};

// The title becomes the property's name and the tip its hint. Calling it again sets the same
// texts.
HelpIdData& scaleHelp()
{
    HelpIdData& help = defineHelpId("PropertyFactoryTest/scale");
    help.title = "Scale";
    help.tip = "The factor of every value.";
    return help;
}

TEST(PropertyFactory, FieldsReadAndWriteTheRecordUnderTheCurrentCategory)
{
    scaleHelp();
    PropertyModel model;
    auto options = std::make_shared<Options>();
    PropertyFactory factory(model, options);
    PropertyCategory* input = factory.setCategory("input", "Input");
    auto* scale = factory.createField<double, RealPropertyPolicy>(
        options->scale, "PropertyFactoryTest/scale", 0, RealPropertyPolicy());
    // A null category ends the current one, so fields created from here on go to the top level of
    // the model.
    factory.setCategory(nullptr);
    auto* offset = factory.createField(options->offset, "PropertyFactoryTest/offset",
                                       PropertyDescription::kNoMultiEdit, RealPropertyPolicy());

    // The category row holds the scale; the offset sits at the top level.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.propertyAt(model.index(0, 0)), input);
    EXPECT_EQ(model.propertyAt(model.index(0, 0, model.index(0, 0))), scale);
    EXPECT_EQ(model.propertyAt(model.index(1, 0)), offset);

    EXPECT_EQ(scale->id(), "PropertyFactoryTest/scale");
    EXPECT_EQ(scale->name(), "Scale");
    EXPECT_EQ(scale->hint(), "The factor of every value.");
    EXPECT_EQ(scale->description()->flags(), 0u);
    EXPECT_EQ(offset->description()->flags(), PropertyDescription::kNoMultiEdit);
    EXPECT_EQ(offset->name(), "") << "an id without help texts";

    EXPECT_DOUBLE_EQ(scale->typedValue(), 1.5);
    scale->setValueText("2.25");
    EXPECT_DOUBLE_EQ(options->scale, 2.25);
    // Written straight into the record: the property keeps no copy, so its next read shows -4.
    options->offset = -4;
    EXPECT_EQ(offset->valueText(), "-4");
}

TEST(PropertyFactory, AFieldKeepsItsRecordAliveUntilItExpires)
{
    PropertyModel model;
    auto options = std::make_shared<Options>();
    std::weak_ptr<Options> watch = options;
    PropertyFactory factory(model, options);
    // A counted reference of the test's own, beside the one the model holds.
    RCPtr<FieldProperty<RealPropertyPolicy>> scale(
        factory.createField(options->scale, "PropertyFactoryTest/scale", 0, RealPropertyPolicy()));
    options.reset();
    ASSERT_FALSE(watch.expired()) << "the field holds its owner";
    EXPECT_FALSE(scale->isReadOnly());

    // Expiry cuts the property off from the record although both still exist: typed reads raise,
    // while text and value writes are dropped without an error.
    scale->expire();
    EXPECT_TRUE(scale->isReadOnly());
    EXPECT_THROW(scale->typedValue(), ObjectExpiredException);
    scale->setValueText("9");
    scale->writeValue(9);
    EXPECT_DOUBLE_EQ(watch.lock()->scale, 1.5) << "writes ignored";
}

TEST(PropertyFactory, TheValueIsTheTextOfTheValueElement)
{
    PropertyModel model;
    auto options = std::make_shared<Options>();
    PropertyFactory factory(model, options);
    auto* scale =
        factory.createField(options->scale, "PropertyFactoryTest/scale", 0, RealPropertyPolicy());
    int changes = 0;
    // Counts announced changes. The plain assignment to the record further down is not one of
    // them, which leaves the write made by reading the archive as the single change.
    scale->changedSignal.connect([&] { ++changes; });

    korr::testing::ArchiveNode root;
    {
        // The second argument selects the direction: false writes into the tree, true reads from
        // it.
        korr::testing::TreeArchive out(root, false);
        scale->serialize(out);
    }
    ASSERT_NE(root.child(L"value"), nullptr);
    EXPECT_EQ(root.child(L"value")->text, "1.5");
    // The field writes its value as a child element with text and puts no attribute on the node it
    // was given.
    EXPECT_TRUE(root.attributes.empty());

    // Moves the record away from the archived 1.5, so that the value checked after reading can
    // come only from the tree.
    options->scale = 7;
    {
        korr::testing::TreeArchive in(root, true);
        scale->serialize(in);
    }
    EXPECT_DOUBLE_EQ(options->scale, 1.5);
    EXPECT_EQ(changes, 1) << "read back through the write path";

    // No element: the value stays.
    korr::testing::ArchiveNode empty;
    korr::testing::TreeArchive in(empty, true);
    // A tree without the "value" element must neither reset the field nor announce a change, so
    // archives that lack the field can still be read.
    scale->serialize(in);
    EXPECT_DOUBLE_EQ(options->scale, 1.5);
    EXPECT_EQ(changes, 1);
}

} // namespace
