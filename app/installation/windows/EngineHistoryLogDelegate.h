#pragma once
// txcore::EngineHistoryLogDelegate: what the engine history log window asks
// of the rest of the program. The window knows nothing of connections: it
// reads the log out of the ECU (readFromEcu), writes an edited log back
// (writeToEcu), shows errors (showError) and learns the current calibration
// (currentCalibration) through the delegate the main frame gives it; the
// earlier names (readLog, writeLog, showMessage, and loadLog and setFileName
// of the window) remain as aliases. The window registers itself with the
// delegate when it is made (setWindow); the delegate holds it by a guarded
// pointer, so a read that ends after the window went does not touch it.
//
// txcore::TxEngineHistoryLogDelegate is the main frame's delegate. It moves
// the log through a temporary file, runs the ECU's transactions under the
// mediator's progress dialog (through IEngineHistoryLogEcu, which the main
// frame implements over its mediator), asks for the passcode of a write and
// reports every failure itself: a korr::Exception in an error box with its
// details and one OK button, any other exception as a message. The
// temporary file is deleted in every case. The passcode is used for the one
// write: it is neither stored nor logged, and a text that is not a number is
// refused without repeating it.
//
// Main thread only: the transactions run on the comms engine's thread while
// the progress dialog is shown modally.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>

class wxWindow;

namespace vellora {
class EngineHistoryLog;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class EngineHistoryLogImage;

// The engine history log window, as its delegate sees it.
class IEngineHistoryLogWindow : public korr::GuardedObject
{
public:
    ~IEngineHistoryLogWindow() override = default;
    // Shows the log of an engine history log file.
    virtual void loadFile(const korr::String& path) = 0;
    // The file the shown log counts as coming from; empty: none.
    virtual void setFilePath(const korr::String& path) = 0;

    // The older names of the two.
    void loadLog(const korr::String& path) { loadFile(path); }
    void setFileName(const korr::String& path) { setFilePath(path); }
};

class EngineHistoryLogDelegate : public korr::RCObject
{
public:
    ~EngineHistoryLogDelegate() override = default;
    // A notification of the window this delegate has no use for.
    virtual void notify() {}
    // Reads the ECU's log into the window.
    virtual void readFromEcu() = 0;
    // Writes the log's record to the ECU; `parent` owns the passcode prompt.
    virtual void writeToEcu(EngineHistoryLogImage& log, wxWindow* parent) = 0;
    virtual void showError(const korr::String& text) = 0;
    // The calibration open in the program; empty when none.
    virtual korr::GuardedPtr<vellora::ICalibration> currentCalibration() = 0;
    // The definition of the current calibration, for the log's values.
    virtual korr::GuardedPtr<vellora::Vdf> calibrationVdf();

    // The older names.
    void readLog() { readFromEcu(); }
    void showMessage(const korr::String& text) { showError(text); }

    void setWindow(IEngineHistoryLogWindow* window) { window_ = window; }
    IEngineHistoryLogWindow* window() const { return window_.get(); }

private:
    korr::GuardedPtr<IEngineHistoryLogWindow> window_;
};

// The ECU side of the main frame's delegate.
class IEngineHistoryLogEcu
{
public:
    virtual ~IEngineHistoryLogEcu() = default;
    // Runs the download of the ECU's log into `path` under the progress
    // dialog titled `title`; true when it ran and the dialog ended with OK.
    virtual bool runRead(const korr::String& path, const korr::String& title) = 0;
    // The same for the write of the log file at `path` with the passcode.
    virtual bool runWrite(const korr::String& path, std::uint16_t passcode,
                          const korr::String& title) = 0;
    // The definition the current calibration holds; empty without one.
    virtual korr::GuardedPtr<vellora::Vdf> calibrationVdf() = 0;
    // The current calibration; empty without one.
    virtual korr::GuardedPtr<vellora::ICalibration> currentCalibration() { return {}; }
};

class TxEngineHistoryLogDelegate : public EngineHistoryLogDelegate
{
public:
    // `ecu` outlives the delegate (the main frame's).
    explicit TxEngineHistoryLogDelegate(IEngineHistoryLogEcu& ecu) : ecu_(ecu) {}

    void readFromEcu() override;
    // Writes the record of the log; nothing loaded is reported.
    void writeToEcu(EngineHistoryLogImage& log, wxWindow* parent) override;
    void showError(const korr::String& text) override;
    korr::GuardedPtr<vellora::ICalibration> currentCalibration() override;
    korr::GuardedPtr<vellora::Vdf> calibrationVdf() override;

    // Writes `log` to the ECU (the older form of writeToEcu).
    void writeLog(vellora::EngineHistoryLog& log, wxWindow* parent);

    // The passcode of a typed text: its low 16 bits (a negative number in
    // two's complement). korr::BadStringConversion "The passcode is not a
    // number." when the text is not a decimal number.
    static std::uint16_t passcodeOf(const korr::String& text);

private:
    void reportFailure();

    IEngineHistoryLogEcu& ecu_;
};

} // namespace txcore
