/*
 * Gives SmartValue its gradient-specific parts: the shared unset source, the error and the display
 * name, and adds the text and archive forms. serialize writes a qualified name when there is one
 * and the literal gradient otherwise; reading takes the same two ways and uses parse to turn a
 * name back into a source.
 */
#include "gui/graphics/SmartGradient.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/GradientGroups.h"

#include <algorithm>
#include <list>

namespace korr::gui::wx {

// --- the unset source -------------------------------------------------------

InvalidGradientSource& InvalidGradientSource::instance()
{
    static InvalidGradientSource source;
    return source;
}

InvalidGradientSource::~InvalidGradientSource()
{
    // Observers still registered get null here, while this object is still whole.
    handOver(nullptr);
}

const Gradient& InvalidGradientSource::gradient() const
{
    static const Gradient unset;
    return unset;
}

// --- SmartGradient ----------------------------------------------------------

IGradientSource* GradientTraits::unset()
{
    return &InvalidGradientSource::instance();
}

CircularReferenceError GradientTraits::circularReference()
{
    return CircularReferenceError(translate("SmartGradient: Circular reference detected."));
}

String GradientTraits::literalName(const Gradient&)
{
    return translate("{Gradient}");
}

// Pairs with the extern template declaration in the header, so the members are instantiated once,
// here.
template class SmartValue<GradientTraits>;

namespace {

IGradientSource* unset()
{
    return GradientTraits::unset();
}

} // namespace

bool SmartGradient::parse(const String& text)
{
    std::list<String> parts;
    split(parts, text, L'/', true);
    if (parts.size() >= 2) {
        if (GradientGroup* group = GradientGroupRegistry::instance().find(parts.front())) {
            if (IGradientSource* entry = group->find(*std::next(parts.begin()))) {
                setSource(entry);
                return true;
            }
        }
    }
    // A failed parse drops the previous source, which is why serialize parses into a temporary.
    setSource(unset());
    return false;
}

void SmartGradient::serialize(Archive& archive)
{
    if (!archive.loading()) {
        String text = qualifiedName();
        if (!text.IsEmpty()) {
            transferAttribute(archive, L"value", text);
        } else {
            Gradient literal = gradient();
            literal.serialize(archive);
        }
        return;
    }
    String text;
    transferAttribute(archive, L"value", text);
    if (!text.IsEmpty()) {
        SmartGradient read;
        try {
            // The assignment stays inside the try because following the new source can itself
            // raise the circular reference error.
            if (read.parse(text))
                *this = read;
        } catch (const CircularReferenceError&) {
            // A reference back to this gradient is a bad reference too.
        }
        return;
    }
    Gradient literal;
    if (literal.serialize(archive))
        setGradient(literal);
}

} // namespace korr::gui::wx
