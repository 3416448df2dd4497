#pragma once
// ICalibrationFilePolicy: what the ECU mediator's calibration files follow
// of the application: the user's calibrations folder and the default path
// of a calibration in it, the user setting that keeps the calibration's name
// and its file name the same, the main frame's recent files and its
// calibration-name field. The main frame implements it; tests use a fake.
// Every operation has a plain default: no folder, no recent files, names
// kept apart. calibrationFilePath's default raises korr::Exception when no
// folder is known. Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

class ICalibrationFilePolicy
{
public:
    virtual ~ICalibrationFilePolicy() = default;

    // The user's calibrations folder.
    virtual korr::String calibrationsFolder() { return {}; }
    // The default path of a calibration of that name in the folder (empty:
    // the calibrations folder; korr::Exception when there is none).
    virtual korr::String calibrationFilePath(const korr::String& name, const korr::String& folder)
    {
        const korr::String base = folder.empty() ? calibrationsFolder() : folder;
        if (base.empty())
            throw korr::Exception(
                korr::String("Base calibration folder not configured (see general preferences)."));
        return korr::String(base.toStdString() + "/" + name.toStdString() + ".cal");
    }
    // The user setting "Keep calibration name and file name the same".
    virtual bool keepCalNameAndFileNameSame() { return false; }
    // Adds the path to the main frame's recent files.
    virtual void addRecentFile(const korr::String& path) {}
    // Lets the main frame's calibration-name field commit a pending edit.
    virtual void commitCalibrationNameEdit() {}
};
