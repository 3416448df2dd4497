#pragma once
// Typed handles on one settings key: the key text, the value a store
// without the key reads as, and the store. value() reads the stored value;
// an absent key, and a stored value of another kind (a text where a number
// belongs, a number where a Boolean belongs), read as the default. setValue
// writes through the store's setValue. A handle with an empty key stands for
// "no key": it reads its default and writes nothing.
//
// A port-type handle stores the name of the korr::PortType ("" for -1) and
// reads a text by the name table: an absent key, a number and any text that
// is no name (case counts) read -1, whatever the table's default.
//
// Handles are small values that refer to the store; they live no longer
// than it. Main thread, as the store.
#include "core/foundation/base/String.h"
#include "core/ports/CanPort.h"
#include "core/ports/PortType.h"

#include <cstdint>

namespace korr {
class ISettings;
}

namespace txcore {

using PortType = korr::PortType;

// The stored name of a port type ("" for -1 and for a number that is none).
korr::String portTypeName(int type);
// The port type of a stored name; -1 for a text that is no name.
PortType portTypeFromName(const korr::String& name);

class PortSettingHandle
{
public:
    const korr::String& key() const { return key_; }
    bool hasKey() const { return !key_.empty(); }

protected:
    PortSettingHandle(korr::ISettings* store, korr::String key)
        : store_(store), key_(std::move(key))
    {}
    korr::ISettings* store_;
    korr::String key_;
};

class IntSetting : public PortSettingHandle
{
public:
    IntSetting(korr::ISettings* store, korr::String key, std::int64_t defaultValue)
        : PortSettingHandle(store, std::move(key)), default_(defaultValue)
    {}
    // Stored integers, and reals without a fraction, within 64 bits.
    std::int64_t value() const;
    void setValue(std::int64_t value) const;
    std::int64_t defaultValue() const { return default_; }

private:
    std::int64_t default_;
};

class BoolSetting : public PortSettingHandle
{
public:
    BoolSetting(korr::ISettings* store, korr::String key, bool defaultValue)
        : PortSettingHandle(store, std::move(key)), default_(defaultValue)
    {}
    bool value() const;
    void setValue(bool value) const;
    bool defaultValue() const { return default_; }

private:
    bool default_;
};

class RealSetting : public PortSettingHandle
{
public:
    RealSetting(korr::ISettings* store, korr::String key, double defaultValue)
        : PortSettingHandle(store, std::move(key)), default_(defaultValue)
    {}
    // Stored reals and integers; a value that is not finite reads as the
    // default.
    double value() const;
    void setValue(double value) const;
    double defaultValue() const { return default_; }

private:
    double default_;
};

class TextSetting : public PortSettingHandle
{
public:
    TextSetting(korr::ISettings* store, korr::String key, korr::String defaultValue)
        : PortSettingHandle(store, std::move(key)), default_(std::move(defaultValue))
    {}
    korr::String value() const;
    void setValue(const korr::String& value) const;
    const korr::String& defaultValue() const { return default_; }

private:
    korr::String default_;
};

class CanIdSetting : public PortSettingHandle
{
public:
    CanIdSetting(korr::ISettings* store, korr::String key, korr::CanId defaultValue)
        : PortSettingHandle(store, std::move(key)), default_(defaultValue)
    {}
    // Stored as the 32-bit word; an integer outside 0..0xFFFFFFFF reads as
    // the default.
    korr::CanId value() const;
    void setValue(korr::CanId value) const;
    korr::CanId defaultValue() const { return default_; }

private:
    korr::CanId default_;
};

class PortTypeSetting : public PortSettingHandle
{
public:
    PortTypeSetting(korr::ISettings* store, korr::String key)
        : PortSettingHandle(store, std::move(key))
    {}
    PortType value() const;
    void setValue(int type) const;
};

} // namespace txcore
