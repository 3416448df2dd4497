/*
 * Turns the FUNCTIONs and GROUPs of a module into a tree of categories and puts objects into them.
 * Functions and groups share one set of names, and a category comes into being at its first
 * mention, so a reference may precede the definition that later fills in its texts. Nesting goes
 * through claimParent, which keeps the tree free of loops and gives each category one parent, the
 * first to claim it; the order of import therefore decides conflicts.
 */
#include "ecu/a2l/import/A2lFunctionImporter.h"

#include "core/foundation/base/FormatMessage.h"
#include "core/foundation/xml/XmlTextWriter.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lObjectReferences.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuObject.h"

namespace vellora {

namespace loadera2l_functions {

korr::String escaped(std::string_view utf8)
{
    return korr::XmlTextWriter::escapeHtmlText(korr::String::fromUtf8(utf8));
}

void setLongName(VdfItem& item, std::string_view utf8)
{
    // setIdentifiers takes the three texts together, so the other two are passed back unchanged.
    item.setIdentifiers(item.identifier(), korr::String::fromUtf8(utf8), item.displayIdentifier());
}

} // namespace loadera2l_functions

using loadera2l_functions::escaped;
using loadera2l_functions::setLongName;

A2lFunctionImporter::A2lFunctionImporter(Vdf& definition, A2lImportMessages& messages,
                                         A2lObjectReferences& references)
    : definition_(definition), messages_(messages), references_(references)
{}

// Title and name both start as the A2L name, so a category that is only referred to still has
// something to show. A FUNCTION and a GROUP of the same name get the same category.
Category* A2lFunctionImporter::categoryFor(std::string_view name)
{
    if (auto found = categories_.find(name); found != categories_.end())
        return found->second;
    Category* category = definition_.createCategory();
    const korr::String text = korr::String::fromUtf8(name);
    category->setName(text);
    category->setTitle(text);
    categories_.emplace(std::string(name), category);
    return category;
}

// A null list is allowed and adds nothing. Names without an imported FUNCTION get a category too.
void A2lFunctionImporter::addToFunctionCategories(VdfItem& object,
                                                  const A2L::FUNCTION_LIST* functions)
{
    if (!functions)
        return;
    for (const auto& name : functions->Name)
        object.addCategory(categoryFor(name.value())->vdfIndex());
}

// Each text is escaped before it is put between tags, so a label such as "a<b" shows as text and
// cannot open an element. An empty list gives an empty text.
korr::String A2lFunctionImporter::annotationsToHtml(const A2L::List<A2L::ANNOTATION>& annotations)
{
    korr::String html;
    for (const A2L::ANNOTATION& a : annotations) {
        if (a.ANNOTATION_LABEL)
            html += korr::String("<h1>") + escaped(a.ANNOTATION_LABEL->Label.value()) + "</h1>";
        if (a.ANNOTATION_ORIGIN)
            html += korr::String("<i>") + escaped(a.ANNOTATION_ORIGIN->Origin.value()) + "</i>";
        if (a.ANNOTATION_TEXT)
            for (const auto& line : a.ANNOTATION_TEXT->Text)
                html += korr::String("<p>") + escaped(line.value()) + "</p>";
    }
    return html;
}

void A2lFunctionImporter::setDescriptionFromAnnotations(
    VdfItem& item, const A2L::List<A2L::ANNOTATION>& annotations)
{
    // The description is replaced even when there are no annotations, which leaves it empty.
    item.setDescription(annotationsToHtml(annotations));
}

void A2lFunctionImporter::claimParent(Category& parent, const A2L::Identifier& childName,
                                      const char* conflictMessage)
{
    Category* child = categoryFor(childName.value());
    const std::int32_t parentIndex = parent.vdfIndex();
    // The loop check is needed only for a child without a parent, since a child that has one is
    // never moved. If A holds B and B holds C, a claim of C on A walks up C, B, A, meets the child
    // and is refused. The walk starts at the parent itself, which also catches a category that
    // lists itself.
    if (child->parentIndex() < 0) {
        // A parent that is the category itself or below it would close a
        // loop that every walk up the tree would follow for ever.
        for (const Category* up = &parent; up; up = up->parent())
            if (up == child) {
                messages_.reportAt(
                    4004,
                    korr::formatMessage(korr::String("%0: Categories may not be their own "
                                                     "parent categories"),
                                        childName.value())
                        .toUtf8(),
                    &childName);
                return;
            }
        child->setParent(parentIndex);
    } else if (child->parentIndex() != parentIndex) {
        // A repeated claim by the same parent passes silently; another parent gets the message and
        // the child stays where it is. The message text is a pattern whose %0 takes the child's
        // name.
        messages_.reportAt(
            4004, korr::formatMessage(korr::String(conflictMessage), childName.value()).toUtf8(),
            &childName);
    }
}

void A2lFunctionImporter::importFunction(const A2L::FUNCTION& function)
{
    Category* c = categoryFor(function.Name.value());
    c->setDescription(annotationsToHtml(function.ANNOTATION));
    setLongName(*c, function.LongIdentifier.value());
    if (const A2L::SUB_FUNCTION* subFunctions = function.SUB_FUNCTION.object())
        for (const auto& name : subFunctions->Identifier)
            claimParent(*c, name,
                        "Function: %0: Categories currently may not have multiple parent "
                        "categories");
}

void A2lFunctionImporter::importGroup(const A2L::GROUP& group)
{
    Category* g = categoryFor(group.GroupName.value());
    g->setDescription(annotationsToHtml(group.ANNOTATION));
    setLongName(*g, group.GroupLongIdentifier.value());
    // A group shows its long identifier as title, whereas a function keeps its name there.
    g->setTitle(korr::String::fromUtf8(group.GroupLongIdentifier.value()));
    // The group's functions become child categories of the group, and they are claimed before its
    // sub-groups.
    if (const A2L::FUNCTION_LIST* functions = group.FUNCTION_LIST.object())
        for (const auto& name : functions->Name)
            claimParent(*g, name,
                        "%0: Categories currently may not have multiple parent categories");
    if (const A2L::SUB_GROUP* subGroups = group.SUB_GROUP.object())
        for (const auto& name : subGroups->Identifier)
            claimParent(*g, name,
                        "Group: %0: Categories currently may not have multiple parent categories");
    if (const A2L::REF_CHARACTERISTIC* refs = group.REF_CHARACTERISTIC.object())
        for (const auto& name : refs->Identifier)
            if (EcuObject* object = references_.findCharacteristic(name.value()))
                object->addCategory(g->vdfIndex());
    if (const A2L::REF_MEASUREMENT* refs = group.REF_MEASUREMENT.object())
        for (const auto& name : refs->Identifier)
            if (EcuObject* object = references_.findMeasurement(name.value()))
                object->addCategory(g->vdfIndex());
}

} // namespace vellora
