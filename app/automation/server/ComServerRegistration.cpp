/*
 * Registers and removes the automation server's keys in the classes root, in two steps each way:
 * class, program ids and library key first, then the interfaces of the built-in type catalogue.
 * The two command procedures run these steps in that order, report each on a stream and stop when
 * the first one fails. Both directions build their key names from the same GUID formatter and
 * constants, so removal finds what registration wrote. No state is held between calls except the
 * registry store itself.
 */
#include "app/automation/server/ComServerRegistration.h"

#include "app/automation/TypeCatalogue.h"
#include "core/runtime/system/RegistryKey.h"

#include <cwchar>
#include <cwctype>
#include <system_error>

namespace korr {
namespace {

using registry::HKEY_CLASSES_ROOT;

// The automation marshaller, the proxy of every dual interface.
constexpr Guid kAutomationMarshaller{
    0x00020424, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
// The Win32 "file not found" as an HRESULT.
constexpr HRESULT kNoModule = HRESULT(0x80070002u);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = HRESULT(0x80029C4Au);

// Creates (or opens) `path` below the classes root and sets its default
// value when `text` is given; RegistryException when either fails.
RegistryKey writeKey(const String& path, const std::optional<String>& text)
{
    RegistryKey key(HKEY_CLASSES_ROOT);
    key.create(path);
    if (text)
        key.setValue(String(), RegistryValue(*text));
    // The open key goes back to the caller so that named values can be added to it, as is done for
    // ThreadingModel and Version.
    return key;
}

// Decides between LocalServer32 and InProcServer32. The extension keeps its dot, so "tx.EXE" is
// lowered to ".exe" and counts as a program, while "libtx.so" gives ".so" and does not.
bool isExeModule(const std::filesystem::path& module)
{
    std::wstring extension = module.extension().wstring();
    for (wchar_t& c : extension)
        c = std::towlower(c);
    // The program here has no extension: it is what ".exe" is elsewhere.
    return extension.empty() || extension == L".exe";
}

// The built-in catalogue as the module's type library: the server's
// library and version, or none.
const automation::TypeLibraryRow* loadTypeLibrary()
{
    const automation::TypeLibraryRow& library = automation::typeLibrary();
    // The version tested here is also spelled "1.0" in versionKey and in each interface's Version
    // value, so a new version number has to change in all three places.
    if (!(library.libid == LIBID_TXv4) || library.majorVersion != 1 || library.minorVersion != 0 ||
        library.descriptions.empty())
        return nullptr;
    return &library;
}

String versionKey()
{
    return String(L"TypeLib\\") + String(comGuidText(LIBID_TXv4)) + L"\\1.0";
}

} // namespace

std::wstring comGuidText(const Guid& guid)
{
    // Two braces, four hyphens and 32 digits make 38 characters, 39 with the terminator. The fixed
    // widths keep leading zeros: the marshaller's id becomes
    // {00020424-0000-0000-c000-000000000046}.
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  unsigned(guid.data1), unsigned(guid.data2), unsigned(guid.data3),
                  unsigned(guid.data4[0]), unsigned(guid.data4[1]), unsigned(guid.data4[2]),
                  unsigned(guid.data4[3]), unsigned(guid.data4[4]), unsigned(guid.data4[5]),
                  unsigned(guid.data4[6]), unsigned(guid.data4[7]));
    return text;
}

std::optional<std::filesystem::path> comModulePath()
{
    std::error_code error;
    // On Linux this link leads to the running executable. The error_code overload turns a failure
    // into an empty result instead of an exception.
    std::filesystem::path module = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || module.empty())
        return std::nullopt;
    return module;
}

HRESULT comRegisterServer(const std::optional<std::filesystem::path>& module)
{
    // Refused before the first write, because the path is itself the data of the server key and of
    // the win32 key.
    if (!module)
        return E_UNEXPECTED;
    const String modulePath(module->wstring());
    const String classKey = String(L"CLSID\\") + String(comGuidText(CLSID_Application));
    const String libraryId(comGuidText(LIBID_TXv4));
    const String classId(comGuidText(CLSID_Application));
    try {
        writeKey(classKey, String(kComDescription));
        if (isExeModule(*module)) {
            writeKey(classKey + L"\\LocalServer32", modulePath);
        } else {
            // The key is kept open because ThreadingModel is a named value of this same key, not a
            // subkey.
            RegistryKey server = writeKey(classKey + L"\\InProcServer32", modulePath);
            server.setValue(String(L"ThreadingModel"), RegistryValue(String(L"Both")));
        }
        writeKey(classKey + L"\\ProgID", String(kComProgId));
        writeKey(classKey + L"\\VersionIndependentProgID", String(kComVersionIndependentProgId));
        writeKey(classKey + L"\\TypeLib", libraryId);
        // CurVer leads from the version-independent id to the versioned one, and both lead back to
        // the class through CLSID, so these entries must name the same pair as the class key
        // above.
        const String independent(kComVersionIndependentProgId);
        writeKey(independent, String(kComDescription));
        writeKey(independent + L"\\CLSID", classId);
        writeKey(independent + L"\\CurVer", String(kComProgId));
        const String versioned(kComProgId);
        writeKey(versioned, String(kComDescription));
        writeKey(versioned + L"\\CLSID", classId);
        writeKey(String(L"TypeLib\\") + libraryId, String());
        writeKey(versionKey(), String(kComDescription));
        writeKey(versionKey() + L"\\0", String());
        writeKey(versionKey() + L"\\0\\win32", modulePath);
    } catch (const RegistryException&) {
        return E_ACCESSDENIED;
    }
    return S_OK;
}

HRESULT comRegisterTypeLib(const std::optional<std::filesystem::path>& module)
{
    if (!module)
        return kNoModule;
    // Checked before the first write, so a catalogue that does not match leaves the store
    // unchanged.
    const automation::TypeLibraryRow* library = loadTypeLibrary();
    if (!library)
        return TYPE_E_CANTLOADLIBRARY;
    const String libraryId(comGuidText(library->libid));
    try {
        writeKey(versionKey() + L"\\FLAGS", String(L"0"));
        // The directory alone is stored: /opt/app/tx gives /opt/app.
        writeKey(versionKey() + L"\\HELPDIR", String(module->parent_path().wstring()));
        for (const automation::TypeDescription& description : library->descriptions) {
            if (description.kind != automation::DescriptionKind::Interface)
                continue;
            const String key = String(L"Interface\\") + String(comGuidText(description.guid));
            writeKey(key, String(description.name));
            writeKey(key + L"\\ProxyStubClsid", String(comGuidText(kAutomationMarshaller)));
            writeKey(key + L"\\ProxyStubClsid32", String(comGuidText(kAutomationMarshaller)));
            RegistryKey typeLib = writeKey(key + L"\\TypeLib", libraryId);
            // Must equal the last part of versionKey, since the library id and this version
            // together name that key.
            typeLib.setValue(String(L"Version"), RegistryValue(String(L"1.0")));
        }
    } catch (const RegistryException&) {
        return E_ACCESSDENIED;
    }
    return S_OK;
}

HRESULT comUnregisterServer()
{
    // The library tree takes FLAGS and HELPDIR with it. The Interface keys lie outside these four
    // trees and are left to comUnRegisterTypeLib.
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT,
                            String(L"CLSID\\") + String(comGuidText(CLSID_Application)));
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT, String(kComVersionIndependentProgId));
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT, String(kComProgId));
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT,
                            String(L"TypeLib\\") + String(comGuidText(LIBID_TXv4)));
    return S_OK;
}

HRESULT comUnRegisterTypeLib(const std::optional<std::filesystem::path>& module)
{
    // Only the presence of a path counts here; the catalogue decides which interface keys are
    // deleted.
    if (!module)
        return kNoModule;
    const automation::TypeLibraryRow* library = loadTypeLibrary();
    if (!library)
        return TYPE_E_CANTLOADLIBRARY;
    for (const automation::TypeDescription& description : library->descriptions)
        if (description.kind == automation::DescriptionKind::Interface)
            RegistryKey::deleteTree(HKEY_CLASSES_ROOT, String(L"Interface\\") +
                                                           String(comGuidText(description.guid)));
    // What the server step left of the library's key (nothing once it ran).
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT, versionKey());
    RegistryKey::deleteTree(HKEY_CLASSES_ROOT,
                            String(L"TypeLib\\") + String(comGuidText(LIBID_TXv4)));
    return S_OK;
}

HRESULT comRegserver(const std::optional<std::filesystem::path>& module, std::ostream& out,
                     std::ostream& err)
{
    out << "Registering COM server..." << std::endl;
    // A missing module path already ends the procedure here with E_UNEXPECTED, so the library
    // step's own check matters only to direct callers.
    HRESULT hr = comRegisterServer(module);
    if (failed(hr)) {
        err << "ComRegisterServer failed!" << std::endl;
        return hr;
    }
    out << "ComRegisterServer succeeded" << std::endl;
    hr = comRegisterTypeLib(module);
    if (failed(hr))
        err << "ComRegisterTypeLib failed!" << std::endl;
    else
        out << "ComRegisterTypeLib succeeded" << std::endl;
    return hr;
}

HRESULT comUnregserver(const std::optional<std::filesystem::path>& module, std::ostream& out,
                       std::ostream& err)
{
    out << "Unregistering COM server..." << std::endl;
    // This step needs no module path: without one the server's trees are still deleted, and the
    // library step then gives the result.
    HRESULT hr = comUnregisterServer();
    if (failed(hr)) {
        err << "ComUnregisterServer failed!" << std::endl;
        return hr;
    }
    out << "ComUnregisterServer succeeded" << std::endl;
    hr = comUnRegisterTypeLib(module);
    if (failed(hr))
        err << "ComUnRegisterTypeLib failed!" << std::endl;
    else
        out << "ComUnRegisterTypeLib succeeded" << std::endl;
    return hr;
}

} // namespace korr
