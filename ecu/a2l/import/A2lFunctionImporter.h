#pragma once
// vellora::A2lFunctionImporter: the categories of one A2L import and the
// descriptions made from ANNOTATIONs. Every FUNCTION and GROUP becomes a
// category of the definition, named after it; SUB_FUNCTION, a group's
// FUNCTION_LIST and SUB_GROUP give categories their parent (the first claim
// wins, later ones report 4004, and a claim that would close a loop is
// refused with 4004); a group's REF_CHARACTERISTIC and REF_MEASUREMENT and an
// object's FUNCTION_LIST put objects into categories. A name met anywhere
// gets its category on first use, named and titled with the name. The four
// fixed categories of the loader are not among them.
//
// Annotations become HTML: per ANNOTATION "<h1>label</h1>", "<i>origin</i>"
// and "<p>line</p>" per text line, each text escaped as HTML text, nothing
// between the pieces. Single-threaded.
#include "core/foundation/base/String.h"

#include <map>
#include <string>
#include <string_view>

namespace A2L {
class ANNOTATION;
class FUNCTION;
class FUNCTION_LIST;
class GROUP;
class Identifier;
template <class T>
class List;
} // namespace A2L

namespace vellora {

class A2lImportMessages;
class A2lObjectReferences;
class Category;
class Vdf;
class VdfItem;

class A2lFunctionImporter
{
public:
    // Group members are found through `references`.
    A2lFunctionImporter(Vdf& definition, A2lImportMessages& messages,
                        A2lObjectReferences& references);
    A2lFunctionImporter(const A2lFunctionImporter&) = delete;
    A2lFunctionImporter& operator=(const A2lFunctionImporter&) = delete;

    void importFunction(const A2L::FUNCTION& function);
    void importGroup(const A2L::GROUP& group);

    // Get-or-create by name (named and titled with the name).
    Category* categoryFor(std::string_view name);
    // Puts the object into the category of every function the list names.
    void addToFunctionCategories(VdfItem& object, const A2L::FUNCTION_LIST* functions);

    static korr::String annotationsToHtml(const A2L::List<A2L::ANNOTATION>& annotations);
    static void setDescriptionFromAnnotations(VdfItem& item,
                                              const A2L::List<A2L::ANNOTATION>& annotations);

private:
    // The named category takes `parent` unless it has another parent
    // (4004 `conflictMessage`) or the parent lies below it.
    void claimParent(Category& parent, const A2L::Identifier& childName,
                     const char* conflictMessage);

    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lObjectReferences& references_;
    // The categories made by name.
    std::map<std::string, Category*, std::less<>> categories_;
};

} // namespace vellora
