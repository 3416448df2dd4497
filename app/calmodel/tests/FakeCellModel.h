/*
 * Keeps values, references, states and previews in four row-major vectors that share one slot
 * number per cell. Interface reads check the index first and answer outside the grid with an empty
 * value. setRaw and setScaled pass through one gate, which may throw or refuse and otherwise
 * counts the write and tells the ECU, before the value and state are stored. Tests prepare cells
 * through direct references that skip this gate, and use change() when listeners of the model are
 * to be told. Bulk edits and selection moves leave the cells alone and are only logged, so a test
 * checks the request and not its effect.
 */
#pragma once
// A cell model over a plain grid of doubles for the tests of what sits on
// IMetaObjectModel (proxies, editing operations): values, value states and
// reference values per cell, a preview grid, and a record of the bulk
// edits and writes it was asked for. Like a calibration it refuses writes
// to locked cells while the lock switch is on. An ECU without connection
// stands for the calibration holder (each write notes the change of the
// cell's byte, the cell's slot as its address); no object or session.
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ViewRange.h"
#include "app/calmodel/WeightGrid.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/transactions/Ecu.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace korr::test {

class FakeCellModel : public IMetaObjectModel
{
public:
    // Values and references start out equal, so no cell differs from its reference at first;
    // states start at 0 and previews empty. Cell (2, 3) holds 23. With more than ten columns
    // numbers repeat: (1, 10) and (2, 0) both hold 20.
    FakeCellModel(int rows, int columns)
        : rows_(rows), columns_(columns), values_(std::size_t(rows) * columns),
          references_(std::size_t(rows) * columns), states_(std::size_t(rows) * columns),
          preview_(std::size_t(rows) * columns)
    {
        // Cell (r, c) holds 10 r + c unless a test says otherwise.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                values_[slot(r, c)] = references_[slot(r, c)] = 10.0 * r + c;
    }

    // These three references are for setting up a test: the index is not checked and must lie
    // inside the grid. Assigning through them ignores locks, counts no write and tells neither the
    // ECU nor any listener.
    double& value(int row, int column) { return values_[slot(row, column)]; }
    double& reference(int row, int column) { return references_[slot(row, column)]; }
    std::uint8_t& state(int row, int column) { return states_[slot(row, column)]; }
    void setPreview(int row, int column, double value)
    {
        preview_[slot(row, column)] = vellora::Var::ofDouble(value);
    }
    // Changes one cell and announces it, as the real model does after a
    // calibration change.
    void change(int row, int column, double value)
    {
        // The value is stored before the signal goes out, so a listener that reads the cell in its
        // handler gets the new one. Locks and the write count play no part here.
        values_[slot(row, column)] = value;
        emitChanged(ModelSelection(index(row, column)));
    }

    // What the bulk edits were asked.
    struct Edit
    {
        // Holds one of the literals given by the bulk edits below. Compare it as text, since equal
        // literals need not share an address.
        const char* name = "";
        double amount = 0.0;
        // Filled by stepSelection only; the edits by weights leave it empty and do not keep their
        // grid.
        ModelSelection selection;
    };
    std::vector<Edit> edits;
    // Counts each request to format, also those for an index outside the grid and those that
    // arrive through text() or getValueText().
    int formatCalls = 0;
    // Counts accepted writes only: one that throws, misses the grid or meets a lock leaves it as
    // it was.
    int writes = 0;
    // Throws from the next write when set.
    bool failWrites = false;
    vellora::UnitsRecord unit;
    // The calibration holder; null: none.
    vellora::Ecu* ecu = &ownEcu_;

    // ---- korr::Model ----
    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return rows_; }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns_; }
    String text(const ModelIndex& index, int role) const override
    {
        // Only the display role depends on the cell, and it adds to formatCalls. Any other role
        // gets the same fixed text for each index.
        if (role == DisplayRole)
            return getValueText(index);
        return String("role text");
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        // Made from the number alone, without a range check: column 2 gives "X2" whatever the
        // role.
        return Variant("X" + std::to_string(index.column()));
    }
    Variant rowHeaderData(const ModelIndex& index, int role) const override
    {
        return Variant("Y" + std::to_string(index.row()));
    }

    // ---- IMetaObjectModel ----
    void serialize(Archive&) override {}
    String formatValue(const ModelIndex& index, int decimals, std::uint8_t* state) const override
    {
        // The interface declares this method const, so the cast is what lets it count the call.
        ++const_cast<FakeCellModel*>(this)->formatCalls;
        // Outside the grid the text is empty and the caller's state is left untouched, while
        // getRaw and getScaled set it to 7.
        if (!inside(index))
            return {};
        if (state)
            *state = 0;
        char buffer[64];
        // A negative number of decimals stands for one, so 12 becomes "12.0". snprintf cuts off a
        // text longer than the buffer instead of writing past it.
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 1 : decimals,
                      values_[slot(index.row(), index.column())]);
        return String(buffer);
    }
    String getValueText(const ModelIndex& index) const override
    {
        return formatValue(index, -1, nullptr);
    }
    bool containsIndex(const ModelIndex& index) const override { return inside(index); }
    void offsetByWeights(const WeightGrid&, float offset) override
    {
        // The weights are ignored and no cell changes; the test reads the kind of edit and its
        // amount from the log.
        edits.push_back({"offset", offset, {}});
    }
    void percentByWeights(const WeightGrid&, double percent, bool) override
    {
        edits.push_back({"percent", percent, {}});
    }
    void stepByWeights(const WeightGrid&, int steps) override
    {
        edits.push_back({"steps", double(steps), {}});
    }
    void stepSelection(const ModelSelection& selection, int steps) override
    {
        // Keeps a copy of the selection, so the test can compare it even after the caller has
        // changed its own.
        edits.push_back({"stepSelection", double(steps), selection});
    }
    void setByWeights(const WeightGrid&, double value) override
    {
        edits.push_back({"set", value, {}});
    }
    std::uint8_t getValueState(const ModelIndex& index) const override
    {
        return getCachedValueState(index);
    }
    std::uint8_t getCachedValueState(const ModelIndex& index) const override
    {
        // Gives 0 for a cell of the grid whatever state was stored for it; the stored state comes
        // from getRaw and getScaled.
        return inside(index) ? 0 : 7;
    }
    vellora::Var getRaw(const ModelIndex& index, std::uint8_t* state) const override
    {
        // Raw values are the scaled ones times ten, as integers.
        if (state)
            *state = inside(index) ? states_[slot(index.row(), index.column())] : 7;
        // The state has been set by now, so a caller that passes one learns of a bad index from it
        // as well as from the empty value.
        if (!inside(index))
            return {};
        // The conversion cuts off towards zero: 12.34 gives 123, which setRaw would turn back into
        // 12.3. Finer steps than a tenth are visible only through the scaled value.
        return vellora::Var::ofInt32(int(values_[slot(index.row(), index.column())] * 10.0));
    }
    vellora::Var getScaled(const ModelIndex& index, std::uint8_t* state) const override
    {
        if (state)
            *state = inside(index) ? states_[slot(index.row(), index.column())] : 7;
        return inside(index) ? vellora::Var::ofDouble(values_[slot(index.row(), index.column())])
                             : vellora::Var();
    }
    vellora::Var getReferenceRaw(const ModelIndex& index) const override
    {
        return inside(index) ? vellora::Var::ofInt32(
                                   int(references_[slot(index.row(), index.column())] * 10.0))
                             : vellora::Var();
    }
    vellora::Var getReferenceScaled(const ModelIndex& index) const override
    {
        return inside(index)
                   ? vellora::Var::ofDouble(references_[slot(index.row(), index.column())])
                   : vellora::Var();
    }
    bool setRaw(const vellora::Var& raw, const ModelIndex& index, std::uint8_t state) override
    {
        // A refused write returns before anything is stored, so value and state change together or
        // not at all.
        if (!accepts(index))
            return false;
        // Undoes the factor used by getRaw: raw 125 stores 12.5.
        values_[slot(index.row(), index.column())] = raw.toDouble() / 10.0;
        states_[slot(index.row(), index.column())] = state;
        return true;
    }
    bool setScaled(const vellora::Var& scaled, const ModelIndex& index, std::uint8_t state) override
    {
        if (!accepts(index))
            return false;
        values_[slot(index.row(), index.column())] = scaled.toDouble();
        // The state is replaced, not merged. A write that passes a locked state therefore locks
        // the cell for later writes while the lock switch is on.
        states_[slot(index.row(), index.column())] = state;
        return true;
    }
    vellora::MetaObject* getObject() const override { return object; }
    vellora::MetaObject* getAxis(int) const override { return nullptr; }
    String getTitle() const override { return String("Fake"); }
    int getDimensionCount() const override { return 2; }
    String getAxisValueText(int n, int i, int) const override
    {
        // Axis 0 gives "x0", "x1" and so on; any other axis number gives the "y" texts, with no
        // check of the range.
        return String::fromUtf8((n == 0 ? "x" : "y") + std::to_string(i));
    }
    String getAxisName(int n) const override { return String(n == 0 ? "X axis" : "Y axis"); }
    const vellora::UnitsRecord& getAxisUnit(int) const override { return unit; }
    void setOwner(GuardedObject* owner) override { owner_ = owner; }
    GuardedObject* getOwner() const override { return owner_.get(); }
    vellora::Ecu* getEcu() const override { return ecu; }
    ISession* getSession() const override { return session; }
    void refreshValues() override {}
    Signal<>& getNotifySignal() override { return notify_; }
    Signal<const ModelIndex&>& getPreviewSignal() override { return previewSignal_; }
    // The selection moves only record what they were asked.
    bool moveSelection(ModelSelection&, int dx, int dy) override { return move("move", dx, dy); }
    bool extendSelection(ModelSelection&, int dx, int dy) override
    {
        return move("extend", dx, dy);
    }
    bool moveSelectionToEdge(ModelSelection&, int dx, int dy) override
    {
        // Logged under the name "jump", not "move", so a test can tell a step from a move to the
        // edge.
        return move("jump", dx, dy);
    }
    bool extendSelectionToEdge(ModelSelection&, int dx, int dy) override
    {
        return move("extendToEdge", dx, dy);
    }
    struct Move
    {
        std::string name;
        int dx = 0, dy = 0;
    };
    // Grows in the order of the calls. The selection passed in is not changed although each call
    // reports success, so code that relies on its new position must be tested elsewhere.
    std::vector<Move> moves;
    void setScalingMode(ScalingMode) override {}
    ScalingMode getScalingMode() const override { return ScalingMode::Normal; }
    const std::vector<IModelView*>& getViews() const override { return views_; }
    // Views are not kept, so getViews() stays empty whatever is attached.
    void attachView(IModelView*) override {}
    void detachView(IModelView*) override {}
    void setLiveView(IModelView*, bool) override {}
    LogMapHandler* getLogMapHandler() const override { return nullptr; }
    void updateRanges() override {}
    ViewRange& getRange() override { return range; }
    void setRangeMode(RangeMode) override {}
    void setUserMinimum(double) override {}
    void setUserMaximum(double) override {}
    bool isWritable() const override { return true; }
    int getDecimals() const override { return 1; }
    String getWidestText(int) const override { return String("888"); }
    // Fixed limits that do not follow the cells, and writes are not held to them: setScaled stores
    // 5000 as it is.
    double getMaximum() const override { return 1000.0; }
    double getMinimum() const override { return -1000.0; }
    void setPreviewValue(const vellora::Var& value, const ModelIndex& index) override
    {
        // An index outside the grid is dropped silently. Setting a preview never touches the
        // cell's value and needs no unlocked cell.
        if (inside(index))
            preview_[slot(index.row(), index.column())] = value;
    }
    vellora::Var getPreviewValue(const ModelIndex& index) const override
    {
        return inside(index) ? preview_[slot(index.row(), index.column())] : vellora::Var();
    }
    // Calls nest: after on, on, off the preview is still active. They must be balanced, since an
    // off too many leaves the level at -1 and the next on only brings it back to 0, which is
    // inactive.
    void setPreviewActive(bool on) override { previewLevel_ += on ? 1 : -1; }
    bool isPreviewActive() const override { return previewLevel_ > 0; }
    bool axesValid() const override { return true; }
    ModelIndex makeIndex(int row, int column) const override { return ModelIndex(row, column); }
    ModelIdentity getModelID() const override { return {}; }
    CorrectionSettings& getLogMapCorrections() override { return corrections_; }

    ViewRange range;
    // The object the model stands for (none by default).
    vellora::MetaObject* object = nullptr;
    ISession* session = nullptr;

private:
    bool inside(const ModelIndex& index) const
    {
        return index.row() >= 0 && index.row() < rows_ && index.column() >= 0 &&
               index.column() < columns_;
    }
    // Cell (1, 2) of a grid with 4 columns is slot 6. There is no check here, and a column past
    // the end would land in the next row, so inside() has to come first for an index from a
    // caller.
    std::size_t slot(int row, int column) const { return std::size_t(row) * columns_ + column; }

    int rows_;
    int columns_;
    std::vector<double> values_;
    std::vector<double> references_;
    std::vector<std::uint8_t> states_;
    std::vector<vellora::Var> preview_;
    int previewLevel_ = 0;
    bool accepts(const ModelIndex& index)
    {
        // Tested before the index and the lock, so while the switch is set each write throws, even
        // one that would have been refused. It stays set until the test clears it.
        if (failWrites)
            throw std::runtime_error("write failed");
        if (!inside(index))
            return false;
        // Both are needed for a refusal: the global switch must be on and the cell must carry the
        // locked bit. Other state bits do not block a write.
        if (vellora::Calibration::lockSwitch() &&
            (states_[slot(index.row(), index.column())] & ValueState::Locked))
            return false;
        ++writes;
        // As the object's write through the holder, the cell's byte
        // changes: the holder passes it on at once, or at the end of a
        // batch it is held for.
        if (ecu)
            ecu->noteChange(
                vellora::EcuDataRef{std::uint32_t(slot(index.row(), index.column())), 1, 0});
        return true;
    }
    bool move(const char* name, int dx, int dy)
    {
        moves.push_back({name, dx, dy});
        return true;
    }

    // The null argument leaves it without a connection. Setting ecu to null does not destroy it;
    // writes then still succeed and are counted, but no change is noted.
    vellora::Ecu ownEcu_{nullptr};
    CorrectionSettings corrections_;
    GuardedPtr<GuardedObject> owner_;
    std::vector<IModelView*> views_;
    Signal<> notify_;
    Signal<const ModelIndex&> previewSignal_;
};

} // namespace korr::test
