#pragma once
// vellora::PinModel and its kinds: the hardware resources of one kind for one
// calibration, one row per resource, with the connector pin that carries it,
// the options that use it and its pull-up. The pin selectors turn a row into
// an option's value and back (idOf, textOf).
//
//   A2DPinModel   analogue inputs, from the parameters "A00: %1", "A01: %1"...
//   OutPinModel   output pins "O1" to "O126" after "Unassigned"
//   PwmPinModel   PWM channels, from the parameters "Out PWM1"/"PWM 1"...
//   SwitchModel   switch inputs "S1" to "S127", named after the bits of the
//                 switch words "Switches#1"... and "Switches group 1"...
//
// Columns: 0 the row's name ("Item", each kind its own title), 1 "Routing"
// (users), 2 "PU / PD" (pull-up), 3 "Connector Pin". Role 5 is the display
// text, role 6 the longer text (errors or users; the long pin function).
// Rows whose usage is a conflict answer the colour roles 15 and 16.
//
// A build fills every row. A change of the calibration's values resets
// every usage once, and the model announces it once (emitReset), however
// many changes follow before the next read; a row read afterwards (row,
// text, colour) computes its own usage again, and no other. A change of the
// definition or of its extension rebuilds the rows (emitAboutToReset,
// emitStructureReset). Each calibration has one model of each kind, made on
// first use (a2dPinModel, outPinModel, pwmPinModel, switchModel below) and
// kept in an attachment of the calibration, which detaches them when the
// calibration goes; a model a view still holds then computes nothing more.
// The models are the calibration's pin names (PinNames) once attachPinNames
// has run for it: the options of the four input kinds then show and read
// the names of the model of their kind. Main thread only.
//
// The text of an analogue row (the selector's list text) fills the open
// placeholder of its name with the channel's "input_name" text, or with the
// channel number when there is none: "A03: Throttle", "A03: 3".
#include "core/models/model/Model.h"
#include "ecu/objects/PinNames.h"
#include "ecu/pins/PinUsage.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vellora {

class ICalibration;
class MetaObject;

struct PinRow
{
    // The resource number as stored in option values (0 and -128 are
    // special for switches).
    std::int32_t id = 0;
    // The "Item" text, and the text of the option's value.
    korr::String name;
    // The selector's list text.
    korr::String text;
    // The definition object that shows the resource, or null.
    MetaObject* object = nullptr;
    // PWM rows: the object whose value is the PWM's output pin, or null.
    MetaObject* outputPinObject = nullptr;
    // Switch rows: the bit of the switch word.
    std::uint64_t mask = 0;
    PinUsage usage;
    // The connector pin's id; empty without a pin.
    korr::String pinId;
    korr::String shortFunction;
    korr::String longFunction;

    // The usage back to uncomputed and the pin texts emptied.
    void resetUsage();
};

class PinModel : public korr::Model, public PinNames
{
public:
    PinModel(const PinModel&) = delete;
    PinModel& operator=(const PinModel&) = delete;
    ~PinModel() override;

    ICalibration* calibration() const { return calibration_; }

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    // Role 16: the usage colour as a 32-bit word; role 15: the same colour
    // as a Colour. Only for rows whose usage is a conflict.
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    bool colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const override;

    // The row at the index, its usage computed when it was not; null for an
    // index outside the rows. Clears the reset-pending flag.
    const PinRow* row(int index) const;
    // The id of the row at the index; 0 when there is none.
    std::int32_t idAt(int index) const;
    // The index of the row with that id (negative ids also through the row
    // of the positive id); -1 when none.
    int indexOfId(std::int32_t id) const;
    // The row's name; "!O5 (Inverted)" for an inverted id; the number in
    // decimal for an id without a row.
    korr::String textOf(std::int32_t id) const override;
    // The id of the first row with that name; "!" name [" (Inverted)"]
    // gives the negated id; 0 for a text no row has.
    std::int32_t idOf(const korr::String& text) const override;
    std::int32_t lowestId() const { return lowestId_; }
    std::int32_t highestId() const { return highestId_; }
    bool isResetPending() const { return resetPending_; }

    virtual bool isSelectable(std::int32_t id) const { return id != 0; }
    virtual bool isInverted(std::int32_t id) const { return id < 0 && isSelectable(id); }
    // Builds the rows anew from the calibration's definition.
    virtual void rebuild() = 0;
    // Computes the row's usage and pin texts against the calibration's
    // extension; nothing without an extension.
    virtual void fillRow(PinRow& row);

    // Resets every row's usage and announces it, once until a row is read
    // again.
    void resetUsage();

protected:
    explicit PinModel(ICalibration* calibration);

    // The connector pin carrying resource `id`, or null.
    virtual std::shared_ptr<EcuDefExtension::Pin> findPin(const EcuDefExtension& extension,
                                                          std::int32_t id) const = 0;
    // Sets resource `id` on a pin that carries nothing else.
    virtual void setResource(EcuDefExtension::Pin& pin, std::int32_t id) const = 0;
    // Whether a row with id 0 gets a usage (only analogue input 0 does).
    virtual bool zeroIdHasUsage() const { return false; }

    // Computes the usage against the pin and takes its texts.
    void fillFromPin(PinRow& row, const EcuDefExtension::Pin& pin);
    // Computes the usage against a pin made only for it.
    void fillFromTemporaryPin(PinRow& row, EcuDefExtension::Pin& pin);

    // The rows and index emptied.
    void clearRows();
    PinRow& addRow(std::int32_t id, const korr::String& name, const korr::String& text);
    // Every row indexed under its id, and under -id where that has no row
    // (with `withNegatives`).
    void indexRows(bool withNegatives);
    // Fills every row (the rows of a new build).
    void fillAll();
    void setIdRange(std::int32_t lowest, std::int32_t highest)
    {
        lowestId_ = lowest;
        highestId_ = highest;
    }
    // rebuild() announced as a structural reset.
    void rebuildAndAnnounce();

    friend class PinModelSet;
    // The calibration is going away: the model keeps its rows and computes
    // nothing more.
    void detach();

    mutable std::vector<PinRow> rows_;

private:
    void onValuesChanged();
    void onDefinitionChanged();

    ICalibration* calibration_;
    std::unordered_map<std::int32_t, int> index_;
    std::int32_t lowestId_ = -128;
    std::int32_t highestId_ = 127;
    mutable bool resetPending_ = false;
    korr::SignalConnectionTemporary valuesConnection_;
    korr::SignalConnectionTemporary definitionConnection_;
};

// Analogue inputs 0 to 127, each row named after the parameter "Ann: %1"
// that shows it (looked up without regard to case); the first missing
// parameter ends the rows. No row is selectable.
class A2DPinModel : public PinModel
{
public:
    explicit A2DPinModel(ICalibration* calibration);

    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    bool isSelectable(std::int32_t id) const override { return false; }
    void rebuild() override;

protected:
    std::shared_ptr<EcuDefExtension::Pin> findPin(const EcuDefExtension& extension,
                                                  std::int32_t id) const override;
    void setResource(EcuDefExtension::Pin& pin, std::int32_t id) const override;
    bool zeroIdHasUsage() const override { return true; }
};

// "Unassigned" (0) and the output pins O1 to O126; a negative id is the
// inverted pin.
class OutPinModel : public PinModel
{
public:
    explicit OutPinModel(ICalibration* calibration);

    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    void rebuild() override;

protected:
    std::shared_ptr<EcuDefExtension::Pin> findPin(const EcuDefExtension& extension,
                                                  std::int32_t id) const override;
    void setResource(EcuDefExtension::Pin& pin, std::int32_t id) const override;
};

// "Unassigned" (0) and PWM1, PWM2, ... while the parameter "Out PWM<n>" or
// "PWM <n>" exists; the latter's value is the output pin the PWM drives.
class PwmPinModel : public PinModel
{
public:
    explicit PwmPinModel(ICalibration* calibration);

    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    void rebuild() override;
    void fillRow(PinRow& row) override;

protected:
    std::shared_ptr<EcuDefExtension::Pin> findPin(const EcuDefExtension& extension,
                                                  std::int32_t id) const override;
    void setResource(EcuDefExtension::Pin& pin, std::int32_t id) const override;
};

// "Always OFF" (0), "Always ON" (-128) and the switches S1 to S127, those
// found in the switch words named after the bit objects that share their
// memory. Switch numbers count the bits of the words "Switches#1" to
// "Switches#17", then "Switches group 1" to "Switches group 17", in that
// order, from 1.
class SwitchModel : public PinModel
{
public:
    // The bits a switch word gives at most: the width of a row's mask.
    static constexpr int kMaxBitsPerWord = 64;

    explicit SwitchModel(ICalibration* calibration);

    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    bool isSelectable(std::int32_t id) const override { return id != 0 && id != -128; }
    void rebuild() override;

protected:
    std::shared_ptr<EcuDefExtension::Pin> findPin(const EcuDefExtension& extension,
                                                  std::int32_t id) const override;
    void setResource(EcuDefExtension::Pin& pin, std::int32_t id) const override;
};

// The pin models of a calibration, one of each kind, each made on first use
// and kept while the calibration lives. A copy of a calibration makes its
// own.
A2DPinModel& a2dPinModel(ICalibration& calibration);
OutPinModel& outPinModel(ICalibration& calibration);
PwmPinModel& pwmPinModel(ICalibration& calibration);
SwitchModel& switchModel(ICalibration& calibration);
// Makes the pin models the calibration's pin names (PinNameSource): what
// every calibration runs when it is made, copies included.
void attachPinNames(ICalibration& calibration);

} // namespace vellora
