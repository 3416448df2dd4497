#pragma once
// FrameCalibrationBrowser: the main frame's part that chooses calibration
// files. It gives the mediator's windows their calibration browser (Open,
// Save As and the upload's file choice, set up for the unit's definition;
// when saving, the browser's notes pane edits the calibration's notes) and
// names the file of a calibration as the browser's folder switches say. It
// also gives them the calibration scanner ("Find Matching Calibration"),
// with the scanner's settings read from their file on its first use and
// kept from then on.
//
// The frame owns it and forwards calibrationFilePath to it. What it works
// with comes in its Context: the window the browser opens over, the user's
// settings and its Host, which answers the unit it browses for. Main thread
// only.
#include "app/file_operations/CalScannerSettings.h"
#include "core/foundation/base/String.h"

#include <optional>

class wxWindow;

namespace korr {
class UserSettings;
}

namespace vellora {
class Ecu;
}

namespace txcore {

class MediatorWindows;

class FrameCalibrationBrowser
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The mediator's unit, or null.
        virtual vellora::Ecu* ecu() = 0;
    };

    // What the browser works with; each referred object outlives it.
    struct Context
    {
        wxWindow& parent;
        korr::UserSettings& settings;
        Host& host;
    };

    explicit FrameCalibrationBrowser(Context context);
    FrameCalibrationBrowser(const FrameCalibrationBrowser&) = delete;
    FrameCalibrationBrowser& operator=(const FrameCalibrationBrowser&) = delete;

    // "<name>.<ECU>.<version>.cal" of the unit's definition: in the folder
    // given, else in the ECU's and version's folders below the calibrations
    // folder as the browser's switches say.
    korr::String calibrationFilePath(const korr::String& name, const korr::String& folder) const;
    // The windows' calibration browsers and scanner; they live no longer
    // than this part.
    void install(MediatorWindows& windows);

private:
    wxWindow& parent_;
    korr::UserSettings& settings_;
    Host& host_;
    std::optional<CalScannerSettings> scannerSettings_;
};

} // namespace txcore
