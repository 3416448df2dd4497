#pragma once
// FramePackages: the main frame's package installation. "actions/
// installPackage" asks for the package file ("Install Package File",
// starting in the last package folder, which a choice then becomes) and
// installs it; a package the frame is asked for (packageRequested) is
// installed the same way.
//
// The frame owns it and forwards installPackageFile and onInstallPackage to
// it. What it works with comes in its Context: the window the file dialog
// opens over, the user's settings and its Host, which hands a file to the
// installer the installation library entered. Main thread only.
#include "core/foundation/base/String.h"

class wxWindow;

namespace korr {
class UserSettings;
}

namespace txcore {

class FramePackages
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The entered installer's run over the file; nothing without one.
        virtual void installPackage(const korr::String& path) = 0;
    };

    // What the installation works with; each referred object outlives it.
    struct Context
    {
        wxWindow& parent;
        korr::UserSettings& settings;
        Host& host;
    };

    explicit FramePackages(Context context);
    FramePackages(const FramePackages&) = delete;
    FramePackages& operator=(const FramePackages&) = delete;

    // Installs the file; nothing for an empty path.
    void installFile(const korr::String& path);
    // The package file asked for, then installed; nothing when cancelled.
    void chooseAndInstall();

private:
    wxWindow& parent_;
    korr::UserSettings& settings_;
    Host& host_;
};

} // namespace txcore
