#pragma once
// A gauge that also carries a state (normal, error, paused). GTK's progress
// bar has no native state, so the state is kept and shown by the colour the
// theme gives the bar; callers read it back with state().
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>
#include <wx/gauge.h>

namespace korr::gui::wx {

class ProgressBar : public wxGauge, public GuardedObject
{
public:
    enum State : std::int32_t
    {
        Normal = 1,
        Error = 2,
        Paused = 3
    };

    ProgressBar(wxWindow* parent, wxWindowID id, int range,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxGA_HORIZONTAL);
    // The toolkit's short form: range 1000 and style 4 (wxGA_HORIZONTAL) for
    // the download bars.
    ProgressBar(wxWindow* parent, wxWindowID id, int range, long style);

    void setValue(int value) { SetValue(value); }
    void pulse() { Pulse(); }

    // Stores the state when it differs from the stored one.
    void setState(std::int32_t state);
    std::int32_t state() const { return state_; }

private:
    std::int32_t state_ = 0;
};

} // namespace korr::gui::wx
