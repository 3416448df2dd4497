/*
 * Keeps three views of one pin code in step: the chosen grid row, the text field and the invert
 * toggle. User actions end in write(), and refresh() then reads the object back, so the picker
 * shows what the object holds and not what was asked for. Calibration changes enter through the
 * same refresh(). Flags carry context through calls into the base picker: refreshing_ keeps a
 * redisplay from being taken for a choice, while typing_ and committed_ follow a typed name on its
 * way to select().
 */
#include "app/value_editors/PinSelector.h"

#include "app/value_editors/PinSelectorDialog.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/BitmapToggleButton.h"

#include <cstdlib>
#include <wx/sizer.h>

#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/pins/PinModel.h"
#include "gui/widgets/TextEdit.h"

namespace korr {

namespace {

constexpr std::uint8_t kPinWrite = 2;

} // namespace

PinSelector::PinSelector(wxWindow* parent, vellora::PinModel& model, long style)
    : ModelGridPicker(parent, &model, style), model_(&model),
      title_(String(translate("Select %0")).arg(model.columnTitle(0)))
{
    // A lowest id below zero is the sign that the model has inverted codes. Otherwise invert_
    // stays null, and code using it has to test for that.
    if (model.lowestId() < 0) {
        invert_ = new gui::wx::BitmapToggleButton(innerPanel());
        invert_->addState(0, gui::wx::loadIcon("not-gate.png"));
        invert_->addState(1, gui::wx::loadIcon("not-gate-pressed.png"), gui::wx::Icon(),
                          gui::wx::loadIcon("not-gate-pressed.png"));
        invert_->SetToolTip(wxString(translate("Invert Logic")));
        if (wxSizer* row = innerPanel()->GetSizer())
            row->Add(invert_, 0, wxALIGN_CENTER_VERTICAL);
        invert_->stateChanged.connect(this, [this](int value) { invertToggled(value != 0); });
    }
}

PinSelector::~PinSelector()
{
    // Disconnected first, so that no calibration change can call refresh() on a picker being torn
    // down.
    changes_.disconnect();
    if (PinSelectorDialog* dialog = dialog_.get())
        dialog->Destroy();
}

bool PinSelector::invertPressed() const
{
    return invert_ && invert_->value() == 1;
}

void PinSelector::invertToggled(bool pressed)
{
    // refresh() sets the toggle itself. Without this test, such a change could come back as a
    // click and write to the object.
    if (refreshing_ || !object_)
        return;
    const std::int32_t value = boundCode();
    // Working from the magnitude makes the result independent of the present sign: for code -5 or
    // 5, pressed writes -5 and released writes 5.
    const std::int32_t magnitude = value < 0 ? -value : value;
    write(pressed ? -magnitude : magnitude);
    refresh();
}

void PinSelector::openPopup()
{
    vellora::PinModel* model = model_.get();
    if (!model)
        return;
    PinSelectorDialog* dialog = dialog_.get();
    if (!dialog) {
        dialog = new PinSelectorDialog(this, *model, object_.get(), sites_, calibration_, title_);
        dialog_ = dialog;
        dialog->accepted.connect(this, [this] { refresh(); });
    } else {
        // A dialog shown earlier may still hold a code that was cancelled, so it reloads the
        // object's value before it is shown again.
        dialog->takeObjectValue();
    }
    dialog->CentreOnParent();
    dialog->Show();
    dialog->Raise();
}

void PinSelector::setObject(vellora::MetaObject* object, const vellora::SiteIndex& sites,
                            vellora::ICalibration* calibration)
{
    changes_.disconnect();
    // The dialog edits the object it was made for.
    if (PinSelectorDialog* dialog = dialog_.get(); dialog && object != object_.get())
        dialog->Destroy();
    // Assigned after the comparison above, which needs the old object to tell whether the dialog
    // still fits.
    object_ = object;
    sites_ = sites;
    // Kept as a plain pointer, so a calibration passed in must outlive its use here.
    calibration_ = calibration;
    // Without a given calibration, the object's own one announces the changes. With neither, the
    // pin is still shown once but does not follow later changes.
    vellora::ICalibration* holder =
        calibration ? calibration : (object ? object->calibration() : nullptr);
    if (object && holder) {
        GuardedPtr<vellora::MetaObject> watched(object);
        changes_ = holder->changed.connect(
            this, [this, watched, holder](const std::vector<vellora::ChangeDetail>& changes) {
                vellora::MetaObject* o = watched.get();
                if (!o)
                    return;
                vellora::DataRangeList memory;
                memory.add(o->wholeDataRef(holder));
                // An empty list names no range and is taken as a change that may concern this
                // object. The range covers the whole object, so a change to a neighbouring element
                // refreshes too.
                if (changes.empty() || memory.touches(changes))
                    refresh();
            });
    }
    refresh();
}

std::int32_t PinSelector::boundCode() const
{
    vellora::MetaObject* object = object_.get();
    if (!object)
        return 0;
    const vellora::Var raw = object->readRaw(sites_, calibration_);
    // An unreadable value counts as code 0, the same as having no object.
    return raw.isUndefined() ? 0 : raw.toInt32();
}

void PinSelector::refresh()
{
    if (refreshing_)
        return;
    // Raised around the calls below, so that select() and invertToggled() do nothing to the object
    // if the grid or the toggle reports back.
    refreshing_ = true;
    vellora::MetaObject* object = object_.get();
    vellora::PinModel* model = model_.get();
    String text;
    if (object && model) {
        const std::int32_t code = boundCode();
        const int row = model->indexOfId(code);
        // A code without a row clears the choice, yet the field still shows the object's own text
        // for it.
        setCurrentIndex(row >= 0 ? model->index(row, 0) : ModelIndex());
        if (invert_)
            invert_->setStateByValue(model->isInverted(code) ? 1 : 0);
        text = object->valueText(sites_, calibration_);
    } else if (invert_) {
        invert_->setStateByValue(0);
    }
    if (gui::wx::TextEdit* field = textField())
        field->ChangeValue(text);
    SetToolTip(text);
    refreshing_ = false;
}

void PinSelector::selectByText(const String& text)
{
    // "!Fan" sets the mark and searches for "Fan"; plain "Fan" clears a mark left by an earlier
    // entry.
    invertedEntry_ = text.startsWith(String("!"));
    const String name = invertedEntry_ ? text.mid(1) : text;
    // select() has no parameter for where a choice came from, so typing_ tells it. committed_
    // reports back whether a row was written.
    typing_ = true;
    committed_ = false;
    ModelGridPicker::selectByText(name);
    typing_ = false;
    // The picker leaves the current row alone for its own name: typed again
    // (with or without "!") it is written all the same.
    const ModelIndex& current = currentIndex();
    if (!committed_ && current.isValid() &&
        rowText(current).trimmed().lower() == name.trimmed().lower())
        commitRow(current.row(), true);
}

bool PinSelector::select(const ModelIndex& index)
{
    if (!ModelGridPicker::select(index))
        return false;
    // While refreshing, the row moves without a write. Otherwise a refresh would write back the
    // value it is showing.
    if (!refreshing_ && index.isValid())
        commitRow(index.row(), typing_);
    return true;
}

void PinSelector::commitRow(int row, bool typed)
{
    vellora::PinModel* model = model_.get();
    if (!model || !object_)
        return;
    // Set before the write, so an entry counts as handled even when write() finds the value
    // unchanged.
    committed_ = true;
    // With id 7, a typed "!" entry gives -7 if the model knows -7 as inverted, else 7. Ids of zero
    // or below keep their sign in both branches.
    std::int32_t code = model->idAt(row);
    // Only a typed name marks an inverted entry, and only where the model
    // has the inverted code; a picked row follows the invert toggle.
    if (typed && invertedEntry_ && code > 0 && model->lowestId() < 0 && model->isInverted(-code))
        code = -code;
    else if (!typed && code > 0 && invertPressed())
        code = -code;
    write(code);
    // Reads the object again, so a refused write puts the old pin back on show.
    refresh();
}

void PinSelector::write(std::int32_t code)
{
    vellora::MetaObject* object = object_.get();
    if (!object)
        return;
    // Converted to the object's raw type first, so the comparison below sets like against like.
    // Choosing the pin already stored then causes no user change.
    const vellora::Var written =
        vellora::Var::ofInt32(code).convertedTo(object->rawType(calibration_));
    if (written == object->readRaw(sites_, calibration_))
        return;
    object->writeRaw(written, sites_, kPinWrite, calibration_);
}

// The four subclasses differ just in the function that supplies their model. Each binds its object
// after the base constructor, because the refresh this causes sets the toggle built there.
OutPinSelector::OutPinSelector(wxWindow* parent, vellora::MetaObject& object,
                               const vellora::SiteIndex& sites, vellora::ICalibration& calibration,
                               long style)
    : PinSelector(parent, vellora::outPinModel(calibration), style)
{
    setObject(&object, sites, &calibration);
}

A2DPinSelector::A2DPinSelector(wxWindow* parent, vellora::MetaObject& object,
                               const vellora::SiteIndex& sites, vellora::ICalibration& calibration,
                               long style)
    : PinSelector(parent, vellora::a2dPinModel(calibration), style)
{
    setObject(&object, sites, &calibration);
}

PwmPinSelector::PwmPinSelector(wxWindow* parent, vellora::MetaObject& object,
                               const vellora::SiteIndex& sites, vellora::ICalibration& calibration,
                               long style)
    : PinSelector(parent, vellora::pwmPinModel(calibration), style)
{
    setObject(&object, sites, &calibration);
}

SwitchSelector::SwitchSelector(wxWindow* parent, vellora::MetaObject& object,
                               const vellora::SiteIndex& sites, vellora::ICalibration& calibration,
                               long style)
    : PinSelector(parent, vellora::switchModel(calibration), style)
{
    // The base constructor binds nothing, so this call is what first fills the field.
    setObject(&object, sites, &calibration);
}

} // namespace korr
