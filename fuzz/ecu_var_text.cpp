// Reads untrusted text as ECU values: typed Var texts and numbers, and the
// texts a value object turns into raw values. Whatever is read must convert,
// compute, compare and print without a crash or undefined behaviour.
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <cstdlib>

namespace {

const std::uint32_t kCodes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x11, 0x22, 0x23, 0x24,
                                0x42, 0x44, 0x48, 0x81, 0x82, 0x83, 0x84, 0x88, 0x99};

void exercise(const vellora::Var& v)
{
    (void)v.toString();
    (void)v.toTypedString();
    (void)v.toHexString();
    (void)v.toBinaryString();
    (void)v.toInt32();
    (void)v.toComCode().toDataRef();
    (void)v.makeSigned().shiftRight(static_cast<unsigned>(v.payload() & 0x7F));
    for (std::uint32_t code : kCodes) {
        const vellora::Var c = v.convertedTo(code);
        (void)(c + v);
        (void)(c - v);
        (void)(c * v);
        (void)(c / v);
        (void)(v / c);
        (void)(c == v);
        (void)(c < v);
        (void)(c > v);
    }
    // A text the typed form writes is itself readable.
    const vellora::Var again = vellora::Var::fromString(v.toTypedString());
    if (v.isDefined() && (v.code() == 0x04 || v.code() == 0x84 || v.code() == 0x08) &&
        !again.isIdentical(v))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    const vellora::Var v = vellora::Var::fromString(text);
    exercise(v);

    // The same text typed into value objects of a few kinds.
    static vellora::Parameter* objects[5] = {};
    if (!objects[0]) {
        for (int i = 0; i < 5; ++i)
            objects[i] = new vellora::Parameter(korr::String("p"), nullptr);
        objects[0]->setDataType(9); // int16
        objects[0]->setAddress(0x100, 2);
        objects[0]->setScale(vellora::Var::ofDouble(0.1));
        objects[1]->setDataType(11); // uint8 bit
        objects[1]->setAddress(0x102, 1);
        objects[1]->setMask(0x10);
        objects[2]->setDataType(1); // float
        objects[2]->setAddress(0x104, 4);
        objects[2]->setReciprocal(true);
        objects[2]->setFloatingPoint(true);
        // Shown in number formats: a scaled hexadecimal one and a decimal one.
        objects[3]->setDataType(9); // int16
        objects[3]->setAddress(0x108, 2);
        objects[3]->setScale(vellora::Var::ofDouble(0.5));
        objects[3]->setFormatText(korr::String("x"));
        objects[4]->setDataType(3); // uint32
        objects[4]->setAddress(0x10C, 4);
        objects[4]->setScale(vellora::Var::ofDouble(0.001));
        objects[4]->setFloatingPoint(true);
        objects[4]->setFormatText(korr::String("-9999.999"));
    }
    for (vellora::Parameter* p : objects) {
        bool ok = false;
        const vellora::Var raw = p->textToRaw(text, ok);
        (void)p->rawToText(raw);
        (void)p->realFromRaw(raw);
        (void)p->rawFromReal(v);
        (void)p->formatReal(v);
        (void)p->formatRealWithDecimals(v, -1);
        (void)p->adjustReal(v, 1);
        (void)p->encodeRaw(raw, p->rawType());
    }
    return 0;
}
