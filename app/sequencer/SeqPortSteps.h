/*
 * Binds step fields to editable properties and reads a step's port number. addText and addEnum
 * wrap a getter and setter pair in a property and add it to the model under the given category.
 * Their callbacks hold the bare step pointer, so the step has to outlive any use of these
 * properties. portIdOf converts the text through the step's environment and fails the step itself,
 * so a caller only has to stop when it returns false.
 */
#pragma once
// What the port steps share: their text and enumeration properties, the
// conversion of the Port ID and the change notice of their setters.
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/properties/PropertyModel.h"

namespace txcore::seqport {

using Text = korr::PropertyPolicyWithDefault<korr::String, korr::StringPropertyPolicy>;

template <class Step>
inline void addText(korr::PropertyModel& model, korr::PropertyCategory* category, Step* step,
                    const char* key, const char* caption, const char* help, const wchar_t* fallback,
                    const korr::String& (Step::*get)() const,
                    void (Step::*set)(const korr::String&))
{
    auto p = korr::makeProperty(
        Text(korr::String(fallback)),
        korr::describeProperty(key, korr::translate(caption), korr::translate(help)),
        [step, get] { return (step->*get)(); },
        [step, set](const korr::String& v) { (step->*set)(v); });
    model.addProperty(p.get(), category);
}

template <class E, class Step>
inline void addEnum(korr::PropertyModel& model, korr::PropertyCategory* category, Step* step,
                    const char* key, const char* caption, const char* help, E (Step::*get)() const,
                    void (Step::*set)(E))
{
    auto p = korr::makeProperty(
        korr::EnumLocalPolicy<E>(),
        korr::describeProperty(key, korr::translate(caption), korr::translate(help)),
        [step, get] { return (step->*get)(); }, [step, set](E v) { (step->*set)(v); });
    model.addProperty(p.get(), category);
}

inline const char* const kPortIdOpened =
    "ID number to assign to the opened port.  This number should "
    "uniquely identify the port.  This field is subject to macro "
    "replacement.";
inline const char* const kPortIdExisting =
    "ID number of a port that has been opened.  This field is subject to macro replacement.";

// The port id of a step, or false after failing the step.
inline bool portIdOf(SeqItem& step, const korr::String& text, unsigned& id)
{
    // Starts as true because toUInt isn't called for a step without an environment; the test below
    // checks env() again to catch that case.
    bool ok = true;
    // An empty text gives 0 with ok still true, so it passes as id 0. A malformed function
    // expression in a macro throws instead of clearing ok.
    id = step.env() ? step.env()->toUInt(text, &ok) : 0;
    if (!ok || !step.env()) {
        step.fail(korr::translate("Failed to convert port ID to a valid number"));
        return false;
    }
    return true;
}

inline void notify(SeqItem* step)
{
    // A step that belongs to no model has no one to tell, so nothing happens.
    if (SequencerModel* m = step->model())
        m->notifyItemChanged(step);
}

} // namespace txcore::seqport
