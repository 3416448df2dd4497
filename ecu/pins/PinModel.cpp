/*
 * Keeps a flat table of resource rows per kind and computes the usage of a row lazily when it is
 * read. A rebuild runs in a fixed order: clear the rows, add them, set the id range, index them,
 * then fill every row against the definition extension. A value change empties the usages and
 * leaves the rows in place, while a definition change goes through the whole rebuild. Reads
 * through row() refill what was emptied and re-arm the next announcement. The set at the
 * calibration creates the models on demand and cuts them loose in its destructor, after which
 * filling a row stops at the missing extension.
 */
#include "ecu/pins/PinModel.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/ValueTexts.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <limits>

namespace vellora {

namespace pin_model_detail {

// Red sits in the lowest byte and alpha in the highest: 0x80FF4020 gives red 0x20, green 0x40,
// blue 0xFF and alpha 0x80.
korr::RgbaColour rgbaOf(std::uint32_t word)
{
    korr::RgbaColour colour;
    colour.red = std::uint8_t(word);
    colour.green = std::uint8_t(word >> 8);
    colour.blue = std::uint8_t(word >> 16);
    colour.alpha = std::uint8_t(word >> 24);
    return colour;
}

// Must stay equal to the ending that textOf writes, since idOf cuts it off to find the row's name
// again.
const korr::String kInvertedSuffix(" (Inverted)");

} // namespace pin_model_detail

// Id, name, list text and objects stay, so the row keeps its place and the index stays valid.
void PinRow::resetUsage()
{
    usage.reset();
    pinId.clear();
    shortFunction.clear();
    longFunction.clear();
}

// ---- PinModel ----

PinModel::PinModel(ICalibration* calibration) : calibration_(calibration)
{
    // Only the connections are made here. The rows need the virtual functions of the concrete
    // kind, which cannot be reached from this constructor, so each kind calls rebuild() in its
    // own.
    if (calibration_) {
        valuesConnection_ = calibration_->changed.connect(this, &PinModel::onValuesChanged);
        definitionConnection_ =
            calibration_->constantsChanged.connect(this, &PinModel::onDefinitionChanged);
    }
}

PinModel::~PinModel() = default;

// The table is flat: a valid parent is a row, and rows have no children.
int PinModel::rowCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int PinModel::columnCount(const korr::ModelIndex& parent) const
{
    return 4;
}

korr::String PinModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    switch (column) {
    case 0:
        return "Item";
    case 1:
        return "Routing";
    case 2:
        return "PU / PD";
    case 3:
        return "Connector Pin";
    default:
        return {};
    }
}

korr::String PinModel::text(const korr::ModelIndex& index, int role) const
{
    if (role != korr::DisplayRole && role != korr::SecondTextRole)
        return {};
    // This read may compute the usage, and it ends a pending reset even when the index turns out
    // to have no row.
    const PinRow* r = row(index.row());
    if (!r)
        return {};
    const bool second = role == korr::SecondTextRole;
    switch (index.column()) {
    case 0:
        if (!second)
            return r->name;
        break;
    case 1:
        if (!second)
            return r->usage.usersText;
        break;
    case 2:
        if (!second)
            return r->usage.pullupText;
        break;
    // Answers both roles itself. With pin id "12" and function "Fan" the text is "Pin 12 [Fan]";
    // without a function the brackets are left out, and without a pin id the cell is empty.
    case 3: {
        if (r->pinId.empty())
            return {};
        korr::String text = "Pin " + r->pinId;
        const korr::String& function = second ? r->longFunction : r->shortFunction;
        if (!function.empty())
            text += " [" + function + "]";
        return text;
    }
    default:
        return {};
    }
    // Reached only for the second role in columns 0 to 2: an error text takes precedence over the
    // list of users.
    return r->usage.errorText.empty() ? r->usage.usersText : r->usage.errorText;
}

korr::Variant PinModel::data(const korr::ModelIndex& index, int role) const
{
    if (role != korr::TextColourRole && role != korr::BackgroundColourRole)
        return {};
    const PinRow* r = row(index.row());
    if (!r || !r->usage.conflict)
        return {};
    // The background role hands out the packed word as a plain number, the text role a colour
    // value made from the same word.
    if (role == korr::BackgroundColourRole)
        return korr::Variant(unsigned(r->usage.colour));
    return korr::Variant::fromRgba(r->usage.colour);
}

bool PinModel::colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const
{
    if (role != korr::TextColourRole && role != korr::BackgroundColourRole)
        return false;
    const PinRow* r = row(index.row());
    if (!r || !r->usage.conflict)
        return false;
    colour = pin_model_detail::rgbaOf(r->usage.colour);
    return true;
}

// Const for its callers, yet it fills the mutable rows on demand; the cast is there because
// fillRow is not const. The pointer leads into rows_, so it must not be kept across a rebuild.
const PinRow* PinModel::row(int index) const
{
    // Cleared before the range check, so that any read lets the next value change announce itself
    // again.
    resetPending_ = false;
    if (index < 0 || std::size_t(index) >= rows_.size())
        return nullptr;
    PinRow& r = rows_[std::size_t(index)];
    if (!r.usage.computed)
        const_cast<PinModel*>(this)->fillRow(r);
    return &r;
}

// 0 is also the id of real rows such as "Unassigned", so the result alone does not tell a missing
// row from that one. Unlike row(), it computes nothing and leaves the pending reset alone.
std::int32_t PinModel::idAt(int index) const
{
    if (index < 0 || std::size_t(index) >= rows_.size())
        return 0;
    return rows_[std::size_t(index)].id;
}

int PinModel::indexOfId(std::int32_t id) const
{
    auto it = index_.find(id);
    if (it != index_.end())
        return it->second;
    // Serves an index built without negatives: for analogue inputs -3 finds the row of 3. The
    // lowest 32-bit value is left out because its negation does not fit the type.
    if (id < 0 && id != std::numeric_limits<std::int32_t>::min()) {
        it = index_.find(-id);
        if (it != index_.end())
            return it->second;
    }
    return -1;
}

korr::String PinModel::textOf(std::int32_t id) const
{
    // isInverted decides, not the sign alone. For output pins -5 looks up 5 and gives "!O5
    // (Inverted)"; for switches -128 is not inverted and takes the direct lookup to "Always ON".
    // An inverted id without a row, such as -200, falls to the number at the end.
    if (isInverted(id) && id != std::numeric_limits<std::int32_t>::min()) {
        const auto it = index_.find(-id);
        if (it != index_.end())
            return korr::String("!%0 (Inverted)").arg(rows_[std::size_t(it->second)].name);
    } else {
        const auto it = index_.find(id);
        if (it != index_.end())
            return rows_[std::size_t(it->second)].name;
    }
    return korr::String("%0").arg(id);
}

std::int32_t PinModel::idOf(const korr::String& text) const
{
    // Whole names are compared first, so a row whose own name begins with "!" is found as itself
    // and not read as an inversion.
    for (const PinRow& r : rows_) {
        if (r.name == text)
            return r.id;
    }
    // The suffix is optional: "!O5" and "!O5 (Inverted)" both give -5. Without the leading "!" the
    // suffix is not understood, so "O5 (Inverted)" gives 0.
    if (text.StartsWith("!")) {
        korr::String name = text.Mid(1);
        if (name.EndsWith(pin_model_detail::kInvertedSuffix))
            name.Truncate(name.length() - pin_model_detail::kInvertedSuffix.length());
        for (const PinRow& r : rows_) {
            if (r.name == name)
                return -r.id;
        }
    }
    return 0;
}

void PinModel::resetUsage()
{
    // Further changes before the next row() end here, so a burst of writes costs one sweep and one
    // announcement.
    if (resetPending_)
        return;
    // Set before the announcement: a listener that reads a row during emitReset clears the flag
    // again. Set afterwards, it would stay on over freshly computed rows and the next change would
    // go unannounced.
    resetPending_ = true;
    for (PinRow& r : rows_)
        r.resetUsage();
    emitReset();
}

void PinModel::fillRow(PinRow& row)
{
    row.pinId.clear();
    row.shortFunction.clear();
    row.longFunction.clear();
    const std::shared_ptr<EcuDefExtension> extension =
        calibration_ ? calibration_->ecuDefExtension() : nullptr;
    // Leaves without marking the usage computed, so a row that was uncomputed stays so and later
    // reads try again. This is also where a detached model stops.
    if (!extension)
        return;
    // Id 0 stands for "Unassigned" or "Always OFF" here. Marking the empty usage as computed keeps
    // row() from filling it at every read.
    if (row.id == 0 && !zeroIdHasUsage()) {
        row.usage.reset();
        row.usage.computed = true;
        return;
    }
    if (const std::shared_ptr<EcuDefExtension::Pin> pin = findPin(*extension, row.id)) {
        fillFromPin(row, *pin);
    } else {
        // No connector pin carries the resource, but its usage is still computed, against a pin
        // that holds just this number. The pin texts stay empty.
        EcuDefExtension::Pin temporary;
        setResource(temporary, row.id);
        fillFromTemporaryPin(row, temporary);
    }
}

// Dereferences the calibration unchecked; callers get here only after obtaining an extension from
// it.
void PinModel::fillFromPin(PinRow& row, const EcuDefExtension::Pin& pin)
{
    row.usage.compute(*calibration_, pin);
    row.pinId = korr::String::fromUtf8(pin.id);
    row.shortFunction = pin.shortFunctionText();
    row.longFunction = pin.functionText();
}

void PinModel::fillFromTemporaryPin(PinRow& row, EcuDefExtension::Pin& pin)
{
    row.usage.compute(*calibration_, pin);
}

void PinModel::clearRows()
{
    rows_.clear();
    index_.clear();
}

// The reference is good only until the next addRow or clearRows, because the vector may move its
// rows when it grows.
PinRow& PinModel::addRow(std::int32_t id, const korr::String& name, const korr::String& text)
{
    PinRow& r = rows_.emplace_back();
    r.id = id;
    r.name = name;
    r.text = text;
    return r;
}

void PinModel::indexRows(bool withNegatives)
{
    index_.clear();
    // Stores positions, so the rows must be complete and in final order. emplace keeps the first
    // entry when an id occurs twice.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        index_.emplace(rows_[i].id, int(i));
    if (!withNegatives)
        return;
    // A second pass, so that real negative rows are in place first: with a switch 128 present,
    // -128 still leads to "Always ON" and not to that switch.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::int32_t id = rows_[i].id;
        if (id > 0)
            index_.emplace(-id, int(i));
    }
}

void PinModel::fillAll()
{
    for (PinRow& r : rows_)
        fillRow(r);
}

// The first signal goes out while the old rows still exist, the second once the new ones are
// filled and indexed; rebuild() destroys the old rows in between.
void PinModel::rebuildAndAnnounce()
{
    emitAboutToReset();
    rebuild();
    emitStructureReset();
}

void PinModel::onValuesChanged()
{
    resetUsage();
}

void PinModel::onDefinitionChanged()
{
    rebuildAndAnnounce();
}

// With the connections cut, no change of the calibration reaches the model any more, and the null
// pointer makes every later fill end early. Rows and index stay, so names and ids still translate.
void PinModel::detach()
{
    valuesConnection_.disconnect();
    definitionConnection_.disconnect();
    calibration_ = nullptr;
}

// ---- The calibration's pin models ----

// The four models of one calibration, made on first use; the calibration
// keeps the set as an attachment. Views may hold a model longer than its
// calibration lives: the set keeps one reference to each and detaches them
// from the calibration when it goes.
class PinModelSet
{
public:
    explicit PinModelSet(ICalibration& calibration) : calibration_(calibration) {}
    // A copy would share the models, and its destructor would detach them from a calibration that
    // still lives.
    PinModelSet(const PinModelSet&) = delete;
    PinModelSet& operator=(const PinModelSet&) = delete;
    // Runs before the slots give up their references, so each model is still held while it is
    // detached. Kinds that were never asked for have an empty slot.
    ~PinModelSet()
    {
        detach(a2d);
        detach(outPins);
        detach(pwms);
        detach(switches);
    }

    // Creating a model builds and fills all its rows at once, so the first request for a kind is
    // the expensive one; later ones return the same object.
    template <class T>
    T& get(korr::RefCountedGuardedPtr<T>& slot)
    {
        if (!slot)
            slot = korr::RefCountedGuardedPtr<T>(new T(&calibration_));
        return *slot;
    }

    korr::RefCountedGuardedPtr<A2DPinModel> a2d;
    korr::RefCountedGuardedPtr<OutPinModel> outPins;
    korr::RefCountedGuardedPtr<PwmPinModel> pwms;
    korr::RefCountedGuardedPtr<SwitchModel> switches;

private:
    template <class T>
    static void detach(korr::RefCountedGuardedPtr<T>& slot)
    {
        if (slot)
            slot->detach();
    }

    ICalibration& calibration_;
};

A2DPinModel& a2dPinModel(ICalibration& calibration)
{
    PinModelSet& models = calibration.attachment<PinModelSet>();
    return models.get(models.a2d);
}

OutPinModel& outPinModel(ICalibration& calibration)
{
    PinModelSet& models = calibration.attachment<PinModelSet>();
    return models.get(models.outPins);
}

PwmPinModel& pwmPinModel(ICalibration& calibration)
{
    PinModelSet& models = calibration.attachment<PinModelSet>();
    return models.get(models.pwms);
}

SwitchModel& switchModel(ICalibration& calibration)
{
    PinModelSet& models = calibration.attachment<PinModelSet>();
    return models.get(models.switches);
}

namespace {

// OutputPin leaves the switch and shares the final return with any value outside the enumerators,
// so there is a model for every input.
PinNames& pinModelOfKind(ICalibration& calibration, PinKind kind)
{
    switch (kind) {
    case PinKind::SwitchInput:
        return switchModel(calibration);
    case PinKind::PwmSelector:
        return pwmPinModel(calibration);
    case PinKind::AnalogInput:
        return a2dPinModel(calibration);
    case PinKind::OutputPin:
        break;
    }
    return outPinModel(calibration);
}

} // namespace

void attachPinNames(ICalibration& calibration)
{
    // Stores a function, not a model: no rows are built until a name is actually looked up.
    calibration.attachment<PinNameSource>().lookup = &pinModelOfKind;
}

// ---- A2DPinModel ----

A2DPinModel::A2DPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

korr::String A2DPinModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    return column == 0 ? korr::String("Analog Channel") : PinModel::columnTitle(column, parent);
}

void A2DPinModel::rebuild()
{
    clearRows();
    Vdf* vdf = calibration() ? calibration()->vdf() : nullptr;
    // Ends at the first gap, so the row position equals the channel number. Channel 3 looks for
    // "A03: %1", channel 100 for "A100: %1"; without a definition there are no rows.
    for (int n = 0; vdf && n <= 127; ++n) {
        // "A%0: %1" with the channel number as its only argument: the
        // definitions spell the names with the second placeholder still
        // open ("A03: %1"). The text formatting would drop the '%' of a
        // placeholder left without an argument, so the open one is added
        // as it is.
        const korr::String name = korr::String("A%0: ").arg(n, 2, 10, '0') + "%1";
        Parameter* parameter = vdf->findParameter(name, false);
        if (!parameter)
            break;
        // The row's text fills the name's open placeholder with the input
        // name of the channel ("A03: Throttle"), or with the channel number
        // when it has none ("A03: 3"), so that the selector lists what is
        // wired to each input.
        const korr::String inputName = parameter->attribute("input_name");
        const korr::String text =
            inputName.empty() ? korr::String(name).arg(n) : korr::String(name).arg(inputName);
        PinRow& r = addRow(n, name, text);
        r.object = parameter;
    }
    setIdRange(0, 127);
    // Analogue inputs have no inverted form: textOf(-3) gives "-3", though indexOfId(-3) still
    // reaches row 3 by its own fallback.
    indexRows(false);
    fillAll();
}

std::shared_ptr<EcuDefExtension::Pin> A2DPinModel::findPin(const EcuDefExtension& extension,
                                                           std::int32_t id) const
{
    return extension.findPinByA2D(id);
}

void A2DPinModel::setResource(EcuDefExtension::Pin& pin, std::int32_t id) const
{
    pin.a2d = id;
}

// ---- OutPinModel ----

OutPinModel::OutPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

korr::String OutPinModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    return column == 0 ? korr::String("Output Pin") : PinModel::columnTitle(column, parent);
}

void OutPinModel::rebuild()
{
    clearRows();
    addRow(0, "Unassigned", "Unassigned");
    for (int n = 1; n <= 126; ++n) {
        const korr::String name = korr::String("O%0").arg(n);
        addRow(n, name, name);
    }
    // Wider than the rows: 127, -127 and -128 lie in the range but have no row, so textOf shows
    // them as plain numbers.
    setIdRange(-128, 127);
    indexRows(true);
    fillAll();
}

std::shared_ptr<EcuDefExtension::Pin> OutPinModel::findPin(const EcuDefExtension& extension,
                                                           std::int32_t id) const
{
    return extension.findPinByOutPin(id);
}

void OutPinModel::setResource(EcuDefExtension::Pin& pin, std::int32_t id) const
{
    pin.outPin = id;
}

// ---- PwmPinModel ----

PwmPinModel::PwmPinModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

korr::String PwmPinModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    return column == 0 ? korr::String("PWM Channel") : PinModel::columnTitle(column, parent);
}

void PwmPinModel::rebuild()
{
    clearRows();
    addRow(0, "Unassigned", "Unassigned");
    Vdf* vdf = calibration() ? calibration()->vdf() : nullptr;
    // Declared outside the loop because the id range needs the number at which it stopped.
    int n = 1;
    for (; vdf && n <= 127; ++n) {
        Parameter* out = vdf->findParameter(korr::String("Out PWM%0").arg(n));
        Parameter* pwm = vdf->findParameter(korr::String("PWM %0").arg(n));
        // Either parameter is enough to keep the channel; only when both are missing does the list
        // end.
        if (!out && !pwm)
            break;
        const korr::String name = korr::String("PWM%0").arg(n);
        PinRow& r = addRow(n, name, name);
        r.object = out ? out : pwm;
        r.outputPinObject = pwm;
    }
    // n is now the first channel not found: with three channels it is 4 and the range is -3 to 3.
    // Without a definition it is still 1, which gives 0 to 0.
    setIdRange(1 - n, n - 1);
    indexRows(true);
    fillAll();
}

// Replaces the general fill because a PWM can reach the connector in two ways: a pin that lists
// the PWM itself comes first, then the pin of the output the PWM is set to drive.
void PwmPinModel::fillRow(PinRow& row)
{
    row.pinId.clear();
    row.shortFunction.clear();
    row.longFunction.clear();
    ICalibration* cal = calibration();
    const std::shared_ptr<EcuDefExtension> extension = cal ? cal->ecuDefExtension() : nullptr;
    if (!extension)
        return;
    if (row.id == 0) {
        row.usage.reset();
        row.usage.computed = true;
        return;
    }
    if (const std::shared_ptr<EcuDefExtension::Pin> pin = extension->findPinByPwm(row.id)) {
        fillFromPin(row, *pin);
        // Appended after fillFromPin, which overwrites the pin id: pin "12" with output 5 becomes
        // "12 (O5)".
        if (pin->outPin)
            row.pinId += korr::String(" (O%0)").arg(*pin->outPin);
        return;
    }
    EcuDefExtension::Pin temporary;
    temporary.pwm = row.id;
    if (!row.outputPinObject) {
        fillFromTemporaryPin(row, temporary);
        return;
    }
    // The output pin the PWM drives; a value that names no pin number
    // (see pinNumberOf) counts as none selected.
    const std::int32_t w = pinNumberOf(row.outputPinObject->getReal(0, cal)).value_or(0);
    if (w == 0) {
        fillFromTemporaryPin(row, temporary);
    } else if (const std::shared_ptr<EcuDefExtension::Pin> pin = extension->findPinByOutPin(w)) {
        fillFromPin(row, *pin);
        row.pinId += korr::String(" (O%0)").arg(w);
    } else {
        // The output has no connector pin either, so the usage is computed for PWM and output
        // together. The output number alone becomes the pin id, and column 3 then reads "Pin (O5)"
        // where an empty id would leave it blank.
        temporary.outPin = w;
        fillFromTemporaryPin(row, temporary);
        row.pinId = korr::String("(O%0)").arg(w);
    }
}

std::shared_ptr<EcuDefExtension::Pin> PwmPinModel::findPin(const EcuDefExtension& extension,
                                                           std::int32_t id) const
{
    return extension.findPinByPwm(id);
}

void PwmPinModel::setResource(EcuDefExtension::Pin& pin, std::int32_t id) const
{
    pin.pwm = id;
}

// ---- SwitchModel ----

SwitchModel::SwitchModel(ICalibration* calibration) : PinModel(calibration)
{
    rebuild();
}

korr::String SwitchModel::columnTitle(int column, const korr::ModelIndex& parent) const
{
    return column == 0 ? korr::String("Switch") : PinModel::columnTitle(column, parent);
}

namespace pin_model_detail {

// Names starting with "Switches" rank 2, with "Switch" 1, others 3; a
// candidate of a higher rank replaces the one found before.
int switchNameRank(const korr::String& name)
{
    // The longer prefix must be tested first, since every name that starts with "Switches" also
    // starts with "Switch". Rank 3 makes a name of any other form win over both.
    if (name.StartsWith("Switches"))
        return 2;
    if (name.StartsWith("Switch"))
        return 1;
    return 3;
}

} // namespace pin_model_detail

void SwitchModel::rebuild()
{
    clearRows();
    addRow(0, "Always OFF", valuetext::kOffText);
    addRow(-128, "Always ON", valuetext::kOnText);
    for (int s = 1; s <= 127; ++s) {
        const korr::String name = korr::String("S%0").arg(s);
        addRow(s, name, name);
    }
    ICalibration* cal = calibration();
    Vdf* vdf = cal ? cal->vdf() : nullptr;
    std::int32_t highest = 127;
    // Runs on across all words of both name forms, and bits without a name count too. A missing
    // word takes no numbers: with 16-bit words 1 and 3 but no word 2, word 3 starts at switch 17.
    std::int32_t s = 0;
    for (const char* format : {"Switches#%0", "Switches group %0"}) {
        for (int k = 1; vdf && k <= 17; ++k) {
            Parameter* word = vdf->findParameter(korr::String(format).arg(k), false);
            if (!word)
                continue;
            const std::vector<EcuObject*> sharing = vdf->overlappingObjects(*word);
            // A row's mask holds one bit of the word: a word gives at most
            // 64 switches, however long it claims to be.
            const std::uint64_t bytes = word->byteSize(cal);
            // Compared in bytes before multiplying, so a huge size cannot overflow: 2 bytes give
            // 16 bits, 8 or more give 64. The limit also keeps the shift below the width of the
            // mask.
            const int bits =
                bytes >= std::uint64_t(kMaxBitsPerWord) / 8 ? kMaxBitsPerWord : int(bytes * 8);
            for (int b = 0; b < bits; ++b) {
                ++s;
                const std::uint64_t bit = std::uint64_t(1) << b;
                bool found = false;
                int rank = 0;
                PinRow chosen;
                for (EcuObject* object : sharing) {
                    // The word overlaps its own memory and must not name its own bits.
                    if (!object || object == static_cast<MetaObject*>(word))
                        continue;
                    korr::String name;
                    // For bit 3 the mask is 8: an object with mask 8 gives its plain name, one
                    // without a mask gives its name plus ", Bit 3". Objects whose mask covers
                    // other or several bits are passed over.
                    if (object->mask() == bit)
                        name = object->displayName(cal);
                    else if (object->mask() == 0)
                        name = object->displayName(cal) + korr::String(", Bit %0").arg(b);
                    else
                        continue;
                    const int candidateRank = pin_model_detail::switchNameRank(name);
                    // On equal rank the first object in the overlap list keeps the bit.
                    if (found && candidateRank <= rank)
                        continue;
                    found = true;
                    rank = candidateRank;
                    chosen.id = s;
                    chosen.name = name;
                    chosen.text = korr::String("S%0: ").arg(s) + name;
                    chosen.object = object;
                    chosen.mask = bit;
                }
                if (!found)
                    continue;
                // Rows 0 and 1 are OFF and ON: switch s sits at s + 1.
                while (rows_.size() <= std::size_t(s) + 1) {
                    // The next switch number follows from the row count. With the 129 starting
                    // rows and a name found for switch 130, this adds 128, 129 and 130, and the
                    // last of them lands at position 131.
                    const std::int32_t next = std::int32_t(rows_.size()) - 1;
                    const korr::String plain = korr::String("S%0").arg(next);
                    addRow(next, plain, plain);
                }
                PinRow& r = rows_[std::size_t(s) + 1];
                // Replaces the whole plain row, usage included, which is why indexing and filling
                // wait until all words are done.
                r = std::move(chosen);
                highest = std::max(highest, s);
            }
        }
    }
    setIdRange(-128, highest);
    indexRows(true);
    fillAll();
}

// Also asked for the "Always ON" row with -128, because the general fill leaves out only id 0.
std::shared_ptr<EcuDefExtension::Pin> SwitchModel::findPin(const EcuDefExtension& extension,
                                                           std::int32_t id) const
{
    return extension.findPinBySwitch(id);
}

void SwitchModel::setResource(EcuDefExtension::Pin& pin, std::int32_t id) const
{
    pin.swt = id;
}

} // namespace vellora
