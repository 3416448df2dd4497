/*
 * Maps between the raw comms code stored in an option and the ECU object whose memory that code
 * names. Reading goes from the raw value through referredObject to the field, the list and the
 * byte order toggle, all redone by refresh. Writing goes through applyText or applyObject, which
 * write the option, read it back and emit applied. The updating_ flag is shared by these paths:
 * while it is set, select, applyText, applyObject and toggleByteOrder write nothing, so redrawing
 * the controls cannot turn into another write.
 */
#include "app/telemetry/ComcodeSelector.h"

#include "app/calmodel/MetaObjectListModel.h"
#include "core/foundation/values/BytePack.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/BitmapToggleButton.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <wx/button.h>
#include <wx/sizer.h>

namespace korr {

namespace {

constexpr std::uint8_t kSlotWrite = 2;

// The encoded number of a code in the form an option's raw type holds
// (16, 24 or 32 bits by the type's size); none when it does not fit.
std::optional<std::uint64_t> encodedFor(const vellora::EcuComCode& code, std::uint32_t type)
{
    // Size 2 gives the 16-bit form and size 3 the 24-bit one. Everything else takes the 32-bit
    // form, including type 0, which matches the UInt32 that applyObject falls back to when the
    // option reports no raw type.
    switch (type & vellora::VarType::SizeMask) {
    case 2:
        return code.encode16();
    case 3:
        return code.encode24();
    default:
        return code.encode32();
    }
}

// The code of an object's memory: the whole object when its size has a
// code, else its first element.
std::optional<vellora::EcuComCode> codeOf(vellora::EcuObject& object,
                                          vellora::ICalibration* calibration)
{
    // A domain_error here means that this size has no code, which is an ordinary outcome. The
    // second attempt keeps the same reference and only narrows its size to one element; if that
    // fails too, the caller gets nullopt and writes nothing.
    vellora::EcuDataRef ref = object.wholeDataRef(calibration);
    try {
        return vellora::EcuComCode::fromDataRef(ref);
    } catch (const std::domain_error&) {
    }
    ref.size = object.elementSize();
    try {
        return vellora::EcuComCode::fromDataRef(ref);
    } catch (const std::domain_error&) {
        return std::nullopt;
    }
}

} // namespace

ComcodeSelector::ComcodeSelector(wxWindow* parent, vellora::ICalibration* holder, long style)
    : ModelGridPicker(parent, nullptr, style)
{
    // Must come first: setCalibration and setOption lead to code that uses objects_ and byteOrder_
    // without a null check.
    build();
    setCalibration(holder);
}

ComcodeSelector::ComcodeSelector(wxWindow* parent, vellora::Vdf* definition,
                                 vellora::ComType* option, long style)
    : ModelGridPicker(parent, nullptr, style)
{
    build();
    // The option's own calibration wins; the definition's is used only when the option is null or
    // has none.
    vellora::ICalibration* holder = option ? option->calibration() : nullptr;
    if (!holder && definition)
        holder = definition->calibration();
    setCalibration(holder);
    setOption(option);
}

ComcodeSelector::~ComcodeSelector()
{
    // Both handlers capture this and touch members, so they are cut before the members are
    // destroyed.
    changes_.disconnect();
    holderGone_.disconnect();
}

void ComcodeSelector::build()
{
    objects_ = makeRC<MetaObjectListModel>();
    objects_->setNoneRow(false);
    setModel(objects_.get());

    byteOrder_ = new gui::wx::BitmapToggleButton(innerPanel());
    byteOrder_->addState(0, gui::wx::loadIcon("reverse-endian.png"));
    byteOrder_->addState(1, gui::wx::loadIcon("reverse-endian-pressed.png"), gui::wx::Icon(),
                         gui::wx::loadIcon("reverse-endian-pressed.png"));
    byteOrder_->SetToolTip(translate("Swap byte order (endian)"));
    // Stays hidden until refresh finds an option that holds the slot's byte order. The state
    // values 0 and 1 added above are the ones refresh selects by.
    byteOrder_->Hide();
    if (wxSizer* row = innerPanel()->GetSizer())
        row->Add(byteOrder_, 0, wxALIGN_CENTER_VERTICAL);
    byteOrder_->stateChanged.connect(this, [this](int) { toggleByteOrder(); });
}

wxButton* ComcodeSelector::addButton(const String& label)
{
    auto* button = new wxButton(innerPanel(), wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    if (wxSizer* row = innerPanel()->GetSizer())
        row->Add(button, 0, wxEXPAND);
    // The row has gained a child after it was laid out, so the inner panel is arranged again, then
    // the picker around it.
    innerPanel()->Layout();
    Layout();
    return button;
}

void ComcodeSelector::setCalibration(vellora::ICalibration* holder)
{
    // Drops the link to the previous holder first, so that its later destruction cannot clear the
    // new one.
    holderGone_.disconnect();
    holder_ = holder;
    if (holder)
        holderGone_ = holder->destroyed.connect(this, [this](vellora::ICalibration*) {
            // holder_ is a plain pointer, so it is reset as soon as the calibration goes. The list
            // holds plain object pointers as well and is emptied, with a reset telling the views
            // to let go of the old rows.
            changes_.disconnect();
            holder_ = nullptr;
            objects_->editObjects().clear();
            objects_->emitReset();
        });
}

vellora::Vdf* ComcodeSelector::definition() const
{
    // The holder's definition comes first. Without a holder, or with one that has no definition,
    // the option's own is used, so an option can still be resolved when no calibration is set.
    if (holder_)
        if (vellora::Vdf* vdf = holder_->vdf())
            return vdf;
    vellora::MetaObject* option = option_.get();
    return option ? option->vdf() : nullptr;
}

void ComcodeSelector::setOption(vellora::ComType* option, const vellora::SiteIndex& element)
{
    // Connects to the calibration held at this moment, so set the calibration before the option.
    // The old connection is dropped first, because its handler would otherwise refresh for a
    // calibration the new option may not belong to.
    changes_.disconnect();
    option_ = option;
    element_ = element;
    if (option && !holder_)
        setCalibration(option->calibration());
    // Guards the refill: selecting the list's first row must not be taken for a pick and written
    // back to the option.
    updating_ = true;
    refresh();
    updating_ = false;
    if (option && holder_)
        changes_ = holder_->calChanged.connect(
            this, [this](const std::vector<vellora::ChangeDetail>&) { refresh(); });
    updateToolTips();
}

vellora::ComType* ComcodeSelector::option() const
{
    return static_cast<vellora::ComType*>(option_.get());
}

vellora::EcuObject* ComcodeSelector::referredObject() const
{
    auto* option = static_cast<vellora::ComType*>(option_.get());
    vellora::Vdf* vdf = definition();
    if (!option || !vdf)
        return nullptr;
    const vellora::Var raw = option->readRaw(element_, holder_);
    // A raw value of 0 is the cleared code, as written by applyText for an empty text and by
    // applyObject for null, so it refers to nothing.
    if (raw.isUndefined() || raw.payload() == 0)
        return nullptr;
    const vellora::EcuComCode code = raw.toComCode();
    if (!code.isValid() || code.size() == 0)
        return nullptr;
    // An object with exactly this code is preferred. Otherwise the address alone decides, so a
    // code whose size differs from the object's can still be resolved.
    if (vellora::EcuObject* exact = vdf->objectWithComCode(code))
        return exact;
    return vdf->objectAtAddress(code.address());
}

void ComcodeSelector::showValueText()
{
    vellora::MetaObject* option = option_.get();
    // ChangeValue sends no text event, unlike SetValue, so showing the value does not look like
    // typing.
    if (gui::wx::TextEdit* field = textField())
        field->ChangeValue(option ? option->valueText(element_, holder_) : String());
}

// Rebuilds everything shown from what the option holds now and writes nothing to the option. With
// no option, definition or referred object the list ends up empty and no row is current.
void ComcodeSelector::refresh()
{
    vellora::MetaObject* option = option_.get();
    vellora::Vdf* vdf = definition();
    std::vector<vellora::MetaObject*>& list = objects_->editObjects();
    list.clear();
    vellora::EcuObject* referred = referredObject();
    if (option && vdf && referred) {
        const vellora::EcuComCode code = option->readRaw(element_, holder_).toComCode();
        for (vellora::EcuObject* o : vdf->objectsOverlapping(code.toDataRef()))
            list.push_back(o);
        // Brings the referred object to the front and keeps the order of the rest: with the
        // referred object R, the list A, B, R, C becomes R, A, B, C. If the overlap query did not
        // return it, it is inserted, so the front row is the referred object either way.
        const auto at = std::find(list.begin(), list.end(), referred);
        if (at != list.end())
            std::rotate(list.begin(), at, at + 1);
        else
            list.insert(list.begin(), referred);
    }
    objects_->emitReset();
    setCurrentIndex(list.empty() ? ModelIndex() : objects_->rowOf(list.front()));
    showValueText();

    vellora::ComType* order = byteOrderOption();
    byteOrder_->Show(order != nullptr);
    byteOrder_->Enable(order != nullptr);
    if (order) {
        // The flag is an option of its own, so it is read at its default element and not at
        // element_. An undefined value shows as not pressed.
        const vellora::Var raw = order->readRaw({}, holder_);
        byteOrder_->setStateByValue(!raw.isUndefined() && raw.payload() != 0 ? 1 : 0);
    }
    innerPanel()->Layout();
    Layout();
}

// Tries the option's own name first, then for "CTele" names the byte form and last the word form.
// The prefix contains neither a capital B nor a capital W, so a letter found by the searches from
// the end lies behind it.
vellora::ComType* ComcodeSelector::byteOrderOption() const
{
    vellora::MetaObject* option = option_.get();
    vellora::Vdf* vdf = definition();
    if (!option || !vdf)
        return nullptr;
    const String suffix(" bigend");
    const String name = option->name();
    const auto lookup = [&](const String& base) -> vellora::ComType* {
        return vdf->findOption(base + suffix, false, true);
    };
    if (vellora::ComType* found = lookup(name))
        return found;
    if (!name.startsWith(String("CTele")))
        return nullptr;
    const std::wstring text = name.toStdWString();
    if (const auto b = text.rfind(L'B'); b != std::wstring::npos) {
        std::wstring byteName = text;
        // Only the letter is replaced: "CTeleXB5" is looked up as "CTeleX.5 bigend".
        byteName[b] = L'.';
        if (vellora::ComType* found = lookup(String(byteName)))
            return found;
    }
    if (const auto w = text.rfind(L'W'); w != std::wstring::npos) {
        std::size_t end = w + 1;
        long long k = 0;
        // The bound on k stops the loop after seven significant digits, which keeps the number far
        // from overflowing.
        while (end < text.size() && text[end] >= L'0' && text[end] <= L'9' && k < 1000000) {
            k = k * 10 + (text[end] - L'0');
            ++end;
        }
        if (end > w + 1) {
            // Word k covers bytes 2k-1 and 2k counted from 1, and the flag sits on the first of
            // them: "CTeleXW3" gives 2*3-1 = 5 and is looked up as "CTeleX.5 bigend". Whatever
            // follows the digits is dropped.
            std::wstring byteName = text.substr(0, w) + L"." + std::to_wstring(2 * k - 1);
            if (vellora::ComType* found = lookup(String(byteName)))
                return found;
        }
    }
    return nullptr;
}

String ComcodeSelector::objectDescription(vellora::EcuObject* object,
                                          vellora::ICalibration* calibration)
{
    if (!object)
        return String();
    String text;
    if (const std::uint64_t mask = object->mask()) {
        // Two hex digits per byte: mask 0x30 on a 2-byte element prints as 0030. The clamp limits
        // the width to 16 digits, which fits the buffer with its terminator.
        const unsigned size = std::clamp<unsigned>(object->elementSize(), 1u, 8u);
        char digits[24];
        std::snprintf(digits, sizeof digits, "%0*llX", int(size * 2),
                      static_cast<unsigned long long>(mask));
        text += String(translate("Mask: 0x%0\r\n")).arg(String(digits));
    }
    if (vellora::Vdf* vdf = object->vdf()) {
        bool heading = false;
        for (vellora::EcuObject* other : vdf->overlappingObjects(*object)) {
            // Overlapping memory is not enough to be an alias. Two switches on different bits of
            // one byte overlap but share no bits, so neither is listed for the other.
            if (other == object || !object->sharesBitsWith(*other))
                continue;
            if (!heading) {
                text += translate("Aliases:\r\n");
                heading = true;
            }
            text += other->displayName(calibration) + "\r\n";
        }
    }
    return text;
}

void ComcodeSelector::updateToolTips()
{
    const String tip = objectDescription(referredObject(), holder_);
    if (gui::wx::TextEdit* field = textField())
        field->SetToolTip(tip);
    if (gui::wx::AbstractModelGrid* list = grid())
        list->SetToolTip(tip);
}

// Takes one of three ways: an empty text writes 0, a known parameter name goes to applyObject, and
// anything else is left to the option to parse. Nothing happens without a calibration, a
// definition and an option.
void ComcodeSelector::applyText(const String& typed)
{
    if (updating_ || !holder_ || !definition())
        return;
    auto* option = static_cast<vellora::ComType*>(option_.get());
    if (!option)
        return;
    const String text = typed.trimmed();
    if (text.empty()) {
        const std::uint32_t type = option->rawType(holder_);
        // A raw type of 0 means that none is known, and UInt32 is used instead.
        option->writeRaw(vellora::Var(0, type ? type : vellora::VarType::UInt32), element_,
                         kSlotWrite, holder_);
    } else if (vellora::Parameter* parameter = definition()->findParameter(text, false, true)) {
        // applyObject does its own refresh and emits applied, so returning here keeps applied from
        // being emitted twice for one text.
        applyObject(parameter);
        return;
    } else {
        option->writeText(text, element_, kSlotWrite, holder_);
    }
    updating_ = true;
    // The field is read back from the option, so it ends up showing what the option holds and not
    // what was typed.
    showValueText();
    refresh();
    updating_ = false;
    updateToolTips();
    applied.emit();
}

// Turns the object into a code, adjusts it to the definition's byte order, encodes it for the
// option's raw type and writes it. Null, or an item that is no ECU object, leaves the payload at 0
// and so clears the code. An object without a usable code, or with one too large for the raw type,
// returns before the write: the option keeps its value and applied is not emitted.
void ComcodeSelector::applyObject(vellora::MetaObject* picked)
{
    if (updating_)
        return;
    auto* option = static_cast<vellora::ComType*>(option_.get());
    vellora::Vdf* vdf = definition();
    if (!option || !vdf)
        return;
    const std::uint32_t type = option->rawType(holder_);
    std::uint64_t payload = 0;
    if (vellora::EcuObject* object = picked ? picked->asEcuObject() : nullptr) {
        std::optional<vellora::EcuComCode> code = codeOf(*object, holder_);
        if (!code)
            return;
        try {
            const unsigned size = std::min<unsigned>(code->size(), 8u);
            // One mask bit for each byte of the code: size 2 gives 0x03, size 4 gives 0x0F and
            // size 8 gives 0xFF. The limit of 8 above keeps the mask within its eight bits.
            const BytePack whole(std::uint8_t((1u << size) - 1u), std::uint8_t(size));
            code = vdf->adjustComCode(*code, whole);
        } catch (const std::exception&) {
            // A size or byte order the definition cannot adjust keeps the
            // object's own code.
        }
        const std::optional<std::uint64_t> encoded = encodedFor(*code, type);
        if (!encoded)
            return;
        payload = *encoded;
    }
    // Set before the write, because the write can change the calibration and bring a refresh
    // through calChanged while this method is still running.
    updating_ = true;
    option->writeRaw(vellora::Var(payload, type ? type : vellora::VarType::UInt32), element_,
                     kSlotWrite, holder_);
    showValueText();
    refresh();
    updating_ = false;
    updateToolTips();
    applied.emit();
}

void ComcodeSelector::toggleByteOrder()
{
    if (updating_)
        return;
    vellora::ComType* order = byteOrderOption();
    if (!order)
        return;
    const vellora::Var scaled = order->readScaled({}, holder_);
    // An undefined flag counts as off, so the first toggle writes 1 and the next one 0. The button
    // takes its state from the refresh below, which reads the flag again.
    const bool on = scaled.isUndefined() || scaled.toDouble() == 0.0;
    order->writeRaw(vellora::Var(on ? 1 : 0, vellora::VarType::UInt8), {}, kSlotWrite, holder_);
    updating_ = true;
    refresh();
    updating_ = false;
}

void ComcodeSelector::search(const String& text)
{
    if (gui::wx::TextEdit* field = textField()) {
        field->ChangeValue(text);
        // Puts the caret behind the text, so that further typing continues it.
        field->SetInsertionPointEnd();
    }
    showCompletions(text);
}

bool ComcodeSelector::select(const ModelIndex& index)
{
    // The base class moves the selection and may refuse it; only an accepted row is written to the
    // option.
    if (!ModelGridPicker::select(index))
        return false;
    if (!updating_)
        applyObject(objects_->objectForRow(index));
    return true;
}

void ComcodeSelector::selectByText(const String& text)
{
    applyText(text);
}

} // namespace korr
