#pragma once
// The site script runner of the function tool: a small script run once for
// every site of a table or map, whose answer becomes the site's new value.
//
// Per run the script sees `object` (getReal(x, y), setReal(value, x, y)),
// `app` (the application's script object, when the program has one), `ecu`
// and `vdf` (the ECU definition of the object), `xcount` and `ycount` (the
// column and row counts), `minvalue`, `maxvalue` and `range` (the object's
// real range) and `completed` (false). Columns are the outer loop, rows the
// inner one; per site it sees `x`, `y`, `v` (the site's real value) and
// `state` (3, "calculated"), and `result` is deleted.
//
// The new value is `result` when the script set it (neither undefined nor
// null), else the script's completion value; when there is none (undefined
// or null) the rest of the column is left and the next column begins. The
// site's state is recorded from `state` after the run: an integer 0..7 as
// the script left it; anything else (undefined, null, deleted, not a number,
// out of range) records 3. A new value that is not a finite number (a text
// that reads as no value among them) is not written. With a selection, a site of weight 0 is not
// written and a partly selected one moves that part of the way from its value toward the new one;
// an empty selection writes every site. The writes are limited to the object's range. `completed`
// set true ends the whole run.
//
// A whole run is one undo step ("Function") and one announcement of the
// calibration's changes. A compile error or a script exception (a run ended
// by the script time limit among them) ends the run: the reporter gets
// "A script error occurred:", a line break and the exception's text, and the
// runner answers false; sites written before keep their new values.
//
// Main thread only (the script engine is the main thread's).
#include "core/foundation/base/String.h"

#include <functional>
#include <vector>

namespace korr {

class IMetaObjectModel;
class SiteSelection;

// Shows the text of a failed run to the user.
using FunctionScriptReporter = std::function<void(const String& text)>;

// A site's weight in 0..1 by row and column of the model.
using FunctionScriptWeights = std::function<float(int row, int column)>;

// False without a model or object, or when the script failed.
bool applyFunctionScript(IMetaObjectModel* model, const String& script,
                         const SiteSelection& selection, const FunctionScriptReporter& report);
// The same with the weights of a selection made in other terms (a view that
// shows the object flipped or transposed); empty: every site at full weight.
bool applyFunctionScript(IMetaObjectModel* model, const String& script,
                         const FunctionScriptWeights& weights,
                         const FunctionScriptReporter& report);
// Each model of the list in turn with an empty selection (null entries
// skipped); stops at the first that fails. Whether all succeeded.
bool applyFunctionScriptToModels(const std::vector<IMetaObjectModel*>& models, const String& script,
                                 const FunctionScriptReporter& report);

} // namespace korr
