/*
 * Turns a script's answers into site values, one compiled script run after another. The selection
 * overload only translates the selection into a weight function; the weights overload does the
 * run, and the list version calls the selection overload model by model. A run refreshes the
 * model, opens the edit group, installs the script's objects, compiles once and then loops over
 * the sites. Script failures pass through one helper that reports the text and yields false, so a
 * run can stop at a failing step with a single return.
 */
#include "app/tools/FunctionScript.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/SiteSelection.h"
#include "app/object_views/EditGroup.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/ScriptedMetaObject.h"
#include "app/scripting/SiteScript.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>
#include <optional>

namespace korr {

namespace {

// The write mode of a site from what the script left in `state`.
std::uint8_t writeMode(const std::optional<double>& state)
{
    // The range is tested before the conversion because a double that does not fit in eight bits
    // has no defined result: 300 becomes Calculated, 5 stays 5.
    if (!state || *state < 0.0 || *state >= 8.0)
        return ValueState::Calculated;
    return std::uint8_t(*state);
}

// The object's own definition wins; the ECU's is the fallback, and the result is null when neither
// has one.
vellora::Vdf* definitionOf(IMetaObjectModel& model)
{
    if (vellora::MetaObject* object = model.getObject(); object && object->vdf())
        return object->vdf();
    vellora::Ecu* ecu = model.getEcu();
    return ecu ? ecu->vdf() : nullptr;
}

// Returns false so that a caller can report and leave in one statement. With an empty reporter the
// failure is silent.
bool fail(const FunctionScriptReporter& report, const String& error)
{
    if (report)
        report(String(translate("A script error occurred:")) + String("\n") + error);
    return false;
}

} // namespace

bool applyFunctionScript(IMetaObjectModel* model, const String& script,
                         const SiteSelection& selection, const FunctionScriptReporter& report)
{
    // An empty weight function means full weight everywhere, so an empty selection never reaches
    // the per-site weight lookup.
    if (selection.isEmpty())
        return applyFunctionScript(model, script, FunctionScriptWeights(), report);
    return applyFunctionScript(
        model, script, [&selection](int row, int column) { return selection.weight(row, column); },
        report);
}

bool applyFunctionScript(IMetaObjectModel* model, const String& script,
                         const FunctionScriptWeights& weights, const FunctionScriptReporter& report)
{
    if (!model || !model->getObject())
        return false;
    model->refreshValues();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // One undo step, and the calibration tells its listeners once at the end.
    EditGroup group(model, translate("Function"));

    txcore::ScriptedMetaObject handle(model->getObject());
    // The session's script host: the script's global functions and "app".
    ISession* session = model->getSession();
    txcore::IScriptHost* host = session ? session->scriptHost() : nullptr;
    txcore::SiteScript site(host);
    site.installObject(handle);
    if (host)
        site.installApp(host->appScript());
    site.installDefinition(definitionOf(*model));
    if (!site.compile(script))
        return fail(report, site.error());
    // Compiling succeeded but left nothing to run, which counts as success without any write.
    if (!site.isCompiled())
        return true;

    const double minimum = model->getMinimum();
    const double maximum = model->getMaximum();
    site.setNumber("xcount", columns);
    site.setNumber("ycount", rows);
    site.setNumber("minvalue", minimum);
    site.setNumber("maxvalue", maximum);
    site.setNumber("range", maximum - minimum);
    site.setBoolean("completed", false);

    const bool weighted = bool(weights);
    for (int x = 0; x < columns; ++x) {
        site.setNumber("x", x);
        for (int y = 0; y < rows; ++y) {
            const ModelIndex index = model->makeIndex(y, x);
            // Read before the script runs, so `v` and the blend below share the same starting
            // value even if the script writes this site through `object`.
            const double current = model->getScaled(index, nullptr).toDouble();
            site.setNumber("y", y);
            site.setNumber("v", current);
            site.setNumber("state", ValueState::Calculated);
            // Without this, a `result` left by the previous site would be taken as the answer for
            // this one.
            site.remove("result");
            if (!site.run())
                return fail(report, site.error());
            std::optional<vellora::Var> value;
            if (!site.newValue(value))
                return fail(report, site.error());
            if (!value)
                break; // the rest of this column stays
            std::optional<double> state;
            if (!site.number("state", state))
                return fail(report, site.error());
            const float weight = weighted ? weights(y, x) : 1.0f;
            // A text that reads as no value, or not a number, is not written.
            double target = value->isUndefined() ? std::nan("") : value->toDouble();
            if (weight > 0.0f && std::isfinite(target)) {
                // A partly selected site moves by its weight: from 10 toward 20 at weight 0.25 it
                // becomes 12.5.
                if (weight < 1.0f)
                    target = current + (target - current) * double(weight);
                model->setScaled(vellora::Var::ofDouble(target), index, writeMode(state));
            }
            // Looked at after the write, so the site whose script sets `completed` still gets its
            // new value.
            bool completed = false;
            if (!site.boolean("completed", completed))
                return fail(report, site.error());
            if (completed)
                return true;
        }
    }
    return true;
}

bool applyFunctionScriptToModels(const std::vector<IMetaObjectModel*>& models, const String& script,
                                 const FunctionScriptReporter& report)
{
    const SiteSelection none;
    // Models before the failing one keep their new values, and each run opens an edit group of its
    // own.
    for (IMetaObjectModel* model : models)
        if (model && !applyFunctionScript(model, script, none, report))
            return false;
    return true;
}

} // namespace korr
