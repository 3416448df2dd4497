#pragma once
// txcore::EngineHistoryLogDialog: the engine history log window. The user
// reads the log out of the ECU (through the delegate the main frame gives
// it) or opens a ".qehl" file, looks at it as an HTML report ("htmlWindow")
// and as bar charts (one EHLHistogramView per recorded histogram, chosen in
// the "Histogram" combo), edits its settings in the property grid, saves it,
// extracts its calibration and raw image, and writes it back or clears it in
// the ECU. Before a save or a write, changed histogram settings ask whether
// to clear the changed histograms (Ok), everything (Reset) or nothing
// (Cancel). Every failure goes to the delegate's showError; the window stays
// open.
//
// Geometry and both splitter positions are kept under
// "EngineHistoryLogDialog/geometry", ".../splitter/main" and
// ".../splitter/values"; the last folder of the files under "ehl". Files
// reach their targets whole (written beside, then renamed). Main thread
// only.
#include "app/installation/EngineHistoryLogImage.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/windows/Frame.h"

#include <memory>
#include <vector>

class wxHtmlWindow;
class wxSimplebook;
class wxSplitterWindow;

namespace korr::gui::wx {
class PropertyGridPanel;
} // namespace korr::gui::wx

namespace txcore {

class EHLHistogramView;
class EngineHistoryLogDelegate;

class EngineHistoryLogDialog : public korr::gui::wx::Frame
{
public:
    using Selector = korr::gui::wx::DataBoundComboBoxNative<EHLHistogramView*>;

    EngineHistoryLogDialog(wxWindow* parent, korr::RCPtr<EngineHistoryLogDelegate> delegate,
                           vellora::EcuServicesPtr services = nullptr);
    ~EngineHistoryLogDialog() override;

    // What the delegate calls back.
    void loadFile(const korr::String& path);
    void setFilePath(const korr::String& path);

    // The buttons' flows.
    void readEcu();
    void openFile();
    void saveFile();
    void writeEcu();
    void clearEcu();
    void extract();
    // Writes the settings into the image, asking first when histograms
    // changed; false when the user cancelled.
    bool checkSettings();

    // The histogram views after an edit: a changed histogram shows its new
    // layout with empty bins.
    void refreshHistograms();
    void regenerateReport();
    // The report as last generated.
    const korr::String& reportText() const { return report_; }

    EngineHistoryLogImage& log() { return log_; }
    const korr::String& filePath() const { return filePath_; }
    Selector* histogramSelector() const { return selector_; }
    wxSimplebook* histogramStack() const { return stack_; }
    wxHtmlWindow* htmlWindow() const { return html_; }
    korr::gui::wx::PropertyGridPanel* propertyPanel() const { return properties_; }
    std::vector<EHLHistogramView*> views() const;
    EHLHistogramView* shownView() const;
    wxSplitterWindow* mainSplitter() const { return mainSplitter_; }
    wxSplitterWindow* valuesSplitter() const { return valuesSplitter_; }

    static constexpr int kClearVersion1 = 6000;
    static constexpr int kClearVersion2 = 6001;

private:
    class WindowSide;

    void build();
    void restoreState();
    void storeState();
    void clearHistograms();
    void showView(EHLHistogramView* view);
    // Views and selector items of the loaded log's recorded histograms.
    void populate();
    korr::String startFolder() const;

    korr::RCPtr<EngineHistoryLogDelegate> delegate_;
    std::unique_ptr<WindowSide> side_;
    EngineHistoryLogImage log_;
    korr::String filePath_;
    korr::String report_;
    Selector* selector_ = nullptr;
    wxSimplebook* stack_ = nullptr;
    wxHtmlWindow* html_ = nullptr;
    korr::gui::wx::PropertyGridPanel* properties_ = nullptr;
    wxSplitterWindow* mainSplitter_ = nullptr;
    wxSplitterWindow* valuesSplitter_ = nullptr;
    std::vector<int> viewSlots_;
};

} // namespace txcore
