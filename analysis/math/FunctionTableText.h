#pragma once
// The plain-text clipboard form of a function table and its reader, and the
// editing steps the table editors share: setting a row's input or output
// from the text of an in-place cell edit.
//
// The copy form: a header line "Raw", tab, "Real", then one line per entry,
// input, tab, output, each value as a real in general notation with at most
// 10 significant digits, every line ended by a line feed.
//
// The reader accepts text pasted from elsewhere (a spreadsheet): up to four
// header lines (lines that do not begin with a decimal digit; a reader may
// allow another number), then data lines of an integer input and a real
// output separated by commas, tabs or spaces. Any failure gives an empty
// table.
//
// Threads: the main thread.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/values/FunctionTable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

// The copy form of the table's entries.
std::string functionTableText(const vellora::FunctionTable& table);
// One value of the copy form.
std::string functionTableValueText(const vellora::Var& value);

// One data line: input (a decimal 32-bit integer, type 132) and output (a
// real, type 72); nothing when the line does not read. The input is read as
// far as it is an integer ("1.5" reads 1), or, with `wholeInput`, must be
// one integer to the end of its field.
std::optional<vellora::FunctionTable::Entry> parseFunctionTableLine(std::string_view line,
                                                                    bool wholeInput = false);
// The table the text gives; empty when any part of it fails or when more
// than `maxHeaderLines` header lines come before the data.
vellora::FunctionTable parseFunctionTableText(std::string_view text, int maxHeaderLines = 4,
                                              bool wholeInputs = false);

// What a table editor panel offers its in-place cell editors.
class IFunctionTableEditor
{
public:
    // Ends the grid's cell editing.
    virtual void finishEdit() = 0;
    // Sets the input of the row from the edit's text; the row after the
    // last appends an entry.
    virtual void setInput(int row, const korr::String& text) = 0;
    // Likewise the output, stored as a double.
    virtual void setOutput(int row, const korr::String& text) = 0;

protected:
    ~IFunctionTableEditor() = default;
};

// The entries of a function table as the editor's grid shows them (columns
// "Input" and "Output", one row per entry).
class FunctionTableModel
{
public:
    explicit FunctionTableModel(std::shared_ptr<vellora::FunctionTable> table)
        : table_(std::move(table))
    {}

    int rowCount() const { return table_ ? int(table_->size()) : 0; }
    const std::shared_ptr<vellora::FunctionTable>& table() const { return table_; }

    // Announced after every change of the entries.
    korr::Signal<> changed;

private:
    std::shared_ptr<vellora::FunctionTable> table_;
};

// The editing steps of a table editor over its model: a set marks the table
// modified, stores the value and announces the change.
class FunctionTableEditor : public IFunctionTableEditor
{
public:
    explicit FunctionTableEditor(FunctionTableModel& model) : model_(model) {}

    void finishEdit() override;
    void setInput(int row, const korr::String& text) override;
    void setOutput(int row, const korr::String& text) override;

    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // Tells the grid's editor host to close its editor.
    void setFinishEdit(std::function<void()> finish) { finish_ = std::move(finish); }

private:
    void set(int row, const vellora::Var& value, bool input);

    FunctionTableModel& model_;
    std::function<void()> finish_;
    bool modified_ = false;
};

} // namespace lumo
