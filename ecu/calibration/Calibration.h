#pragma once
// vellora::Calibration: the calibration of one ECU definition held off line:
// a byte block (with a state byte per data byte) for every region of the
// definition that belongs to the calibration image, on a copy of the
// definition that the calibration keeps for itself and is attached to. It
// carries notes and a layout text, and optionally points back to the
// calibration aspect it was built for, which then names the objects of the
// aspect's groups when the calibration is saved or loaded in container form.
//
// This is the part of the calibration that aspects need; saving writes the
// container form (a zephrin5 store) through a temporary file renamed over
// the target. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseError.h"
#include "ecu/objects/FormulaA2L.h"
#include "ecu/objects/ICalibration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class CalibrationAspect;
class CalibrationFile;
class EcuDefExtension;
class ExtensionFileSource;
class RuntimeFunctions;

// It is also the context its extension's formulas are evaluated in: the
// enable conditions of the runtime functions read its values.
class Calibration : public ICalibration, public FormulaContext
{
public:
    // A calibration for a copy of the definition; every block zero-filled.
    explicit Calibration(const Vdf& definition);
    ~Calibration() override;
    Calibration(const Calibration&) = delete;
    Calibration& operator=(const Calibration&) = delete;

    // ---- ICalibration ----
    Vdf* vdf() const override { return vdf_.get(); }
    std::uint32_t changeCount() const override { return changeCount_; }
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override;
    std::size_t regionBlockSize(int index) const override;
    bool writeRegionBlock(int index, const std::uint8_t* data, std::size_t size) override;
    std::uint64_t dataSize() const override;
    std::shared_ptr<EcuDefExtension> ecuDefExtension() const override { return extension_; }
    // The extension's constant of that name, else the definition's own.
    std::optional<korr::String> systemConstant(const korr::String& name) const override;

    // ---- FormulaContext ----
    ICalibration* valueCalibration() const override
    {
        return const_cast<Calibration*>(this);
    }

    // ---- Definition extension ----
    // The calibration's own extension files, read after the definition's.
    const std::vector<std::shared_ptr<const ExtensionFileSource>>& extensionSources() const
    {
        return extensionSources_;
    }
    void setExtensionSources(std::vector<std::shared_ptr<const ExtensionFileSource>> sources)
    {
        extensionSources_ = std::move(sources);
    }
    // Replaces the extension by a new one read from the stored text of every
    // source of the definition and then of the calibration. A source that
    // ends by an exception (an unknown pin direction, a bad template id)
    // leaves its text as a message (code 1) and the next source is read.
    // Then the extension's functions replace the runtime functions (the old
    // ones first enable again what they had disabled) and are applied at once.
    void rebuildExtension();
    // The runtime functions of the current extension, or null before the
    // first rebuild.
    RuntimeFunctions* runtimeFunctions() const { return runtimeFunctions_.get(); }

    // The region types that are part of the calibration image (with the
    // in-calibration flag set): 0, 1, 2, 3, 4, 6 and 7.
    static bool isDataRegionType(std::int32_t kind);

    CalibrationAspect* aspect() const { return aspect_; }
    void setAspect(CalibrationAspect* aspect) { aspect_ = aspect; }
    const korr::String& layout() const { return layout_; }
    void setLayout(const korr::String& text) { layout_ = text; }
    const korr::String& notes() const { return notes_; }
    void setNotes(const korr::String& text) { notes_ = text; }

    // Writes the container form to the path; throws korr::Exception when
    // the store cannot be written. Nothing reaches the target on failure.
    void save(const korr::String& path, korr::parsers::Reporter* reporter = nullptr);
    // The container image.
    std::vector<std::uint8_t> saveToBuffer() const;
    // Fills the blocks and notes from an opened container file and lets the
    // aspect read its groups; false when the file is no container.
    bool load(CalibrationFile& file, korr::parsers::Reporter* reporter = nullptr);

private:
    struct Block
    {
        std::int32_t region = -1;
        std::uint32_t start = 0;
        std::uint16_t page = 0;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> states;
    };
    const Block* blockFor(const EcuDataRef& ref) const;

    std::unique_ptr<Vdf> vdf_;
    std::vector<Block> blocks_;
    std::uint32_t changeCount_ = 1;
    CalibrationAspect* aspect_ = nullptr;
    korr::String layout_;
    korr::String notes_;
    std::vector<std::shared_ptr<const ExtensionFileSource>> extensionSources_;
    std::shared_ptr<EcuDefExtension> extension_;
    std::unique_ptr<RuntimeFunctions> runtimeFunctions_;
};

} // namespace vellora
