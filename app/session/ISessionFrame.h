#pragma once
// ISessionFrame: what a session asks of the main frame that holds it. The
// frame sits above the session, so it hands this in when it makes its
// session (SessionServices::frame); sessions of other windows have none.
// Main thread only.

namespace txcore {

class ISessionFrame
{
public:
    virtual ~ISessionFrame() = default;

    // Pops the Status window up, unless the user setting
    // "suppress_status_popup" says not to.
    virtual void popUpStatus() = 0;
    // Sets the frame's layout-changed flag: the window layout wants saving.
    virtual void setLayoutChanged() = 0;
};

} // namespace txcore
