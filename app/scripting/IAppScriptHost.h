#pragma once
// What the application's script object needs of the main frame: the ECU
// mediator's connect, verify and close-connection operations and the
// application's command history. The main frame implements it; tests use a
// fake. Main thread only.
namespace korr {
class UndoHandler;
}

namespace txcore {

class IAppScriptHost
{
public:
    virtual ~IAppScriptHost() = default;
    // The mediator's connect: offers to save an unsaved calibration, closes
    // an open connection and starts the connect transaction.
    virtual void connectEcu() = 0;
    // The mediator's verification of the calibration against the ECU.
    virtual void verifyCalibration() = 0;
    // Closes the ECU connection at once.
    virtual void closeConnection() = 0;
    // The history whose groups the undo scopes open and close.
    virtual korr::UndoHandler& commandHistory() = 0;
};

} // namespace txcore
