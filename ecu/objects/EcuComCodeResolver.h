#pragma once
// vellora::EcuComCodeResolver: which definition objects a comms code (an ECU
// address range) touches, and which of their bytes. Built on the stack for
// one question, then discarded.
//
// resolve() lists the objects whose data overlaps the code's range in
// definition order, the object whose own code is exactly this one first;
// each entry holds a byte mask (bit b: byte b of the object, counted from
// its low address in a little-endian definition and from its high address
// in a big-endian one; bytes 8 and beyond do not fit and are lost) and the
// object's size byte. A code without a size resolves to nothing. A
// definition of another byte order throws korr::Exception
// "EcuComCodeResolver::makeBytePack: Unsupported Endian Mode". Main thread
// only.
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/EcuObject.h"

#include <vector>

namespace vellora {

class Vdf;

class EcuComCodeResolver
{
public:
    struct Entry
    {
        EcuObject* object = nullptr;
        std::uint8_t mask = 0;
        std::uint8_t size = 0;
    };

    struct Result
    {
        EcuComCode code;
        std::vector<Entry> entries;

        // Drops the object's entry.
        void remove(const EcuObject* object);
    };

    EcuComCodeResolver(const EcuComCode& code, const Vdf& vdf) : code_(code), vdf_(vdf) {}

    Result resolve() const;

private:
    Entry makeBytePack(EcuObject& object) const;

    EcuComCode code_;
    const Vdf& vdf_;
};

} // namespace vellora
