#pragma once
// The ECU definition extension manager (ECU > "ECU Definition
// Extensions..."): the extension files stored in the current calibration,
// listed by name without extensions, imported (a file imported before from
// the same path asks "Replace %0?": Replace in place, Skip, Continue to add it
// again, Cancel; "Apply to all similar items" keeps the answer), removed
// after a question, and moved up and down. Every change applies the
// calibration's extensions again and shows their messages when there are
// any. One modeless dialog per main frame, following its session.
//
// importExtensionFiles is also the frame's import of an opened or dropped
// extension file. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

class wxWindow;

namespace vellora {
class Calibration;
class Ecu;
class ExtensionFileSource;
} // namespace vellora

namespace txcore {

class Session;

using ExtensionSourcePtr = std::shared_ptr<const vellora::ExtensionFileSource>;

// A file name with every extension cut ("base.lite.korredx" -> "base").
korr::String nameWithoutExtensions(const korr::String& fileName);

struct EdxManagerModelTraits : korr::FieldTraits<ExtensionSourcePtr>
{
    EdxManagerModelTraits();
};
using EdxManagerModel = korr::DequeModel<ExtensionSourcePtr, EdxManagerModelTraits>;

// The answers of the duplicate question.
enum EdxImportChoice : int
{
    kEdxReplace = 5039,
    kEdxSkip = 5117,
    kEdxContinue = 5118,
    kEdxCancel = korr::dialogAnswerId(korr::DialogAnswer::Cancel),
};

// Imports the files into the calibration (Replace/Skip/Continue/Cancel for a
// path imported before), applies the extensions and shows their messages.
// Errors are shown over `parent`; false when one ended the import.
bool importExtensionFiles(wxWindow* parent, vellora::Calibration& calibration,
                          const std::vector<korr::String>& paths);
// The messages of the calibration's last application of its extensions, in
// a modal list; nothing when there are none.
void showExtensionMessages(wxWindow* parent, vellora::Calibration& calibration);

class EdxManagerDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const char* kGeometryKey = "EdxManagerDialog/geometry";

    explicit EdxManagerDialog(wxWindow* parent);
    ~EdxManagerDialog() override;

    void setSession(Session* session);
    void refresh();
    // The buttons.
    void import();
    // Imports chosen paths (the add button after its file dialog).
    void importPaths(const std::vector<korr::String>& paths);
    void remove();
    void moveUp();
    void moveDown();
    void commit();

    EdxManagerModel& model() { return *model_; }
    korr::gui::wx::GenericModelEditor& editor() { return editor_; }

private:
    class Editor;
    vellora::Calibration* currentCalibration() const;
    void connectEcu();
    void disconnectEcu();
    void moveBy(int offset);

    korr::GuardedPtr<Session> session_;
    korr::RCPtr<EdxManagerModel> model_;
    std::unique_ptr<Editor> editorOwner_;
    korr::gui::wx::GenericModelEditor& editor_;
    korr::GuardedPtr<vellora::Ecu> ecu_;
};

} // namespace txcore
