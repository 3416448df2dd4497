#include "gui/widgets/testsupport/SettleText.h"

#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"

namespace korr::testing {

bool settleRichText(gui::wx::RichTextEdit* edit)
{
    wxPoint last = wxDefaultPosition;
    return settleSteady(
        [&] {
            const wxPoint now = edit->PositionToCoords(edit->GetLastPosition());
            const bool same = now == last;
            last = now;
            return same && allocatedAsLaidOut(edit);
        },
        5, kEventWait, Round::Yield);
}

} // namespace korr::testing
