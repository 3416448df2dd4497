#pragma once
// txcore::PCLoggingControls: the top of the PC logging page. The logging
// configuration (file name pattern, base folder and its free space) and the
// logging control (Start, Stop, Add Marker, the newest sample's time and the
// queue). It turns the configuration into the path of the next log, asks
// before overwriting one, and writes the engine's status lines
// ("[<title>]: ...") to the ECU mediator's status messages and the trace
// log. The page connects Start and Stop to the engine and forwards the
// engine's delegate calls to onStarting, onStarted and onStopped.
//
// Free space: a folder on a network share, an optical disc, a RAM or pseudo
// file system (tmpfs, ramfs) or on nothing shows "Not a fixed or removable
// disk"; every other file system counts as a fixed disk.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <functional>
#include <vector>

class StatusMessageModel;

namespace korr {
class ISession;
namespace gui::wx {
class Button;
class ButtonEdit;
class DirBrowseEdit;
class Label;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class PCLoggingHandler;

enum PCLoggingState : int
{
    PCLoggingStopped = 0,
    PCLoggingStarting = 1,
    PCLoggingStarted = 2,
};

class PCLoggingControls : public korr::gui::wx::Panel
{
public:
    explicit PCLoggingControls(wxWindow* parent);
    ~PCLoggingControls() override;

    void setHandler(PCLoggingHandler* handler) { handler_ = handler; }
    void setTitle(const korr::String& title) { title_ = title; }
    // The session feeds the ECU's texts of the names; the status lines go
    // to `messages` (the mediator's), both may be null.
    void setSession(const korr::ISession* session);
    void setStatusMessages(StatusMessageModel* messages) { messages_ = messages; }

    korr::String fileNameFormat() const;
    void setFileNameFormat(const korr::String& pattern);
    korr::String folder() const;
    bool setFolder(const korr::String& folder);
    void setShowCompleteDialog(bool show) { showCompleteDialog_ = show; }
    bool showCompleteDialog() const { return showCompleteDialog_; }
    void setCanStart(std::function<bool()> canStart) { canStart_ = std::move(canStart); }

    void addMarker();
    // The path of the next log, its folder made; empty for none.
    korr::String prepareLogFile();
    void setStatus(const korr::String& message);
    void onStarting();
    void onStarted();
    void onStopped();
    void updateStartEnabled();
    void onTimer();
    void updateExample();
    void editFormat();
    void updateFreeSpace();
    void updateQueueStatus();
    korr::String formattedFileName() const;
    korr::String logFilePath() const;

    // The free-space text of a folder (help generation: a fixed text).
    static korr::String freeSpaceText(const korr::String& folder, bool helpGeneration);

    korr::gui::wx::Button* startButton() const { return start_; }
    korr::gui::wx::Button* stopButton() const { return stop_; }
    korr::gui::wx::Button* addMarkerButton() const { return marker_; }
    korr::gui::wx::ButtonEdit* fileFormatEdit() const { return fileFormat_; }
    korr::gui::wx::DirBrowseEdit* dirPicker() const { return dirPicker_; }
    korr::gui::wx::Label* freeSpaceLabel() const { return freeSpace_; }
    korr::gui::wx::Label* timeLabel() const { return time_; }
    korr::gui::wx::Label* performanceLabel() const { return performance_; }
    const korr::String& logPath() const { return logPath_; }

    // The process-wide counter of logs for "%counter%".
    static std::int32_t logCounter();
    static void setLogCounter(std::int32_t value);

    // Tests: the millisecond clock of the two stopwatches, the overwrite
    // question, help generation, and how often each label was rewritten.
    void setClock(std::function<std::uint64_t()> clock);
    void setAskOverwrite(std::function<bool(const korr::String&)> ask) { ask_ = std::move(ask); }
    void setHelpGeneration(bool on) { helpGeneration_ = on; }
    int queueLabelWrites() const { return queueWrites_; }

    PCLoggingState state = PCLoggingStopped;
    korr::Signal<PCLoggingState> stateSignal;
    korr::Signal<> changed;

private:
    PCLoggingHandler* handler_ = nullptr;
    const korr::ISession* session_ = nullptr;
    StatusMessageModel* messages_ = nullptr;
    korr::gui::wx::ButtonEdit* fileFormat_;
    korr::gui::wx::DirBrowseEdit* dirPicker_;
    korr::gui::wx::Label* freeSpace_;
    korr::gui::wx::Button* start_;
    korr::gui::wx::Button* stop_;
    korr::gui::wx::Button* marker_;
    korr::gui::wx::Label* time_;
    korr::gui::wx::Label* performance_;
    korr::String title_;
    korr::String logPath_;
    bool showCompleteDialog_ = true;
    bool helpGeneration_ = false;
    std::function<bool()> canStart_;
    std::function<bool(const korr::String&)> ask_;
    std::function<std::uint64_t()> clock_;
    std::uint64_t freeSpaceAt_ = 0;
    std::uint64_t queueAt_ = 0;
    int queueWrites_ = 0;
    std::vector<korr::SignalConnectionTemporary> sessionConnections_;
};

} // namespace txcore
