// The properties several objects share, edited together.
#include "core/models/properties/CombinedProperties.h"

#include "core/models/properties/NumberPolicies.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korr;

namespace combined_properties_test {

// An int of its own under an id (the name is the id in capitals).
class IntProperty : public PropertyBase2<IntToType<1>, int, SignedIntPolicy>
{
public:
    IntProperty(const char* id, int value, unsigned flags = 0)
        : PropertyBase2(SignedIntPolicy(), describeProperty(id, String(id).Upper(), "", flags)),
          value_(value)
    {}
    int typedValue() const override { return value_; }
    void setTypedValue(const int& v) override { value_ = v; }

private:
    int value_;
};

// A view's model: "Appearance" with "size" and "title" (never edited for
// several), "Data" with `data` ints, and `extra` at the top level.
struct View
{
    explicit View(std::vector<const char*> data, int size = 1, const char* extra = nullptr)
        : model(std::make_shared<PropertyModel>())
    {
        PropertyCategory* look = model->findOrAddCategory("appearance", "Appearance");
        model->addProperty(keep(new IntProperty("size", size)), look);
        // The flag is what sets this one apart from size: both sit in the same category of every
        // view, yet only size may turn up in a combined model.
        model->addProperty(keep(new IntProperty("title", 0, PropertyDescription::kNoMultiEdit)),
                           look);
        PropertyCategory* values = model->findOrAddCategory("data", "Data");
        for (const char* id : data)
            model->addProperty(keep(new IntProperty(id, 0)), values);
        if (extra)
            model->addProperty(keep(new IntProperty(extra, 0)));
    }
    Property* keep(IntProperty* property)
    {
        // The counted reference keeps the property alive as long as the view, whatever the model
        // does with the raw pointer.
        kept.emplace_back(property);
        return property;
    }
    // Looks up by name, not id: the property made as "size" is found as "SIZE". The name has to be
    // one the model holds.
    Property* find(const char* name) { return model->findNode(String(name))->property.get(); }

    std::shared_ptr<PropertyModel> model;
    std::vector<RCPtr<IntProperty>> kept;
};

// The rows as "Category/NAME" paths, depth first.
std::vector<std::string> rows(const PropertyModel& model)
{
    std::vector<std::string> out;
    // A std::function, because the lambda calls itself through the captured name. A parent is
    // listed before its children: "Appearance" goes out first, then the call with the prefix
    // "Appearance/" yields "Appearance/SIZE".
    std::function<void(const PropertyNode&, const std::string&)> walk =
        [&](const PropertyNode& node, const std::string& prefix) {
            for (const RCPtr<PropertyNode>& child : node.children) {
                const std::string path = prefix + child->property->name().toUtf8();
                out.push_back(path);
                walk(*child, path + "/");
            }
        };
    walk(*model.root(), "");
    return out;
}

TEST(CombinedProperties, OnlyWhatEveryModelHoldsAtTheSamePlaceAndEditsThemAll)
{
    // All three hold rate and limits, though b has them in the other order. Only a and c have
    // gain, and only c has decimals, so neither may appear in the result.
    View a({"rate", "limits"}, 1, "gain");
    View b({"limits", "rate"}, 2);
    View c({"rate", "limits", "decimals"}, 1, "gain");
    std::shared_ptr<PropertyModel> both = combineProperties({a.model, b.model, c.model});
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(rows(*both), (std::vector<std::string>{"Appearance", "Appearance/SIZE", "Data",
                                                     "Data/RATE", "Data/LIMITS"}))
        << "the first model's order; no title, no extra, no property one model lacks";

    Property* size = both->findNode(String("SIZE"))->property.get();
    EXPECT_TRUE(size->isMulti());
    EXPECT_FALSE(size->isUniform()) << "1, 2 and 1";
    // One write has to reach all three views: 1, 2 and 1 all become 5, after which the values
    // agree and the property is uniform again.
    size->setValueText(String("5"));
    for (View* view : {&a, &b, &c})
        EXPECT_EQ(view->find("SIZE")->valueText(), String("5"));
    EXPECT_TRUE(size->isUniform());
}

TEST(CombinedProperties, EmptyCategoriesGoAndFewModelsNeedNoCombining)
{
    // Each model has a different property under Data, so the combined category would have no
    // children and must go too, while every view has a size.
    View a({"rate"});
    View b({"limits"});
    std::shared_ptr<PropertyModel> both = combineProperties({a.model, b.model});
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(rows(*both), (std::vector<std::string>{"Appearance", "Appearance/SIZE"}))
        << "Data has nothing in common";
    EXPECT_EQ(combineProperties({a.model}), a.model);
    EXPECT_EQ(combineProperties({}), nullptr);
    // A null model among the arguments gives a model without rows, not a null result as the empty
    // list does.
    EXPECT_TRUE(rows(*combineProperties({a.model, nullptr})).empty());
}

} // namespace combined_properties_test
