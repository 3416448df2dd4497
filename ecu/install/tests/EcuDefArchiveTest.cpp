/*
 * Tests the ECU definition archive from its byte layout up to installation, and then the digest,
 * cipher and stream helpers. goldenArchive puts an archive together by hand from the hash, HMAC
 * and AES routines, so the writer is compared with bytes it did not make and the reader can be
 * tried without the writer. The damage tests patch or cut those same bytes at fixed offsets, so a
 * change of layout has to be carried through goldenArchive, the offsets and the kept sample.ecudef
 * together. The packing and installation tests work on real files in a temporary folder. Tests
 * share constants and helper functions but no changing state, so their order does not matter.
 */
#include "ecu/install/EcuDefArchive.h"

#include "core/runtime/crypto/Aes.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/CipherBlockWriter.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefHash.h"
#include "ecu/install/EcuInstallHandler.h"
#include "testing/HexText.h"
#include "testing/TestSupport.h"
#include "testing/PathText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using vellora::ArchiveBytes;
using vellora::EcuDefArchive;
using vellora::EcuDefItemKind;

// goldenArchive stores this text as it stands, while writtenArchive parses it and lets the writer
// produce it again. The byte comparison therefore holds only while the writer gives the same
// compact JSON: no spaces, "Name" before "Version", 33 bytes.
const char* const kIdentities = R"([{"Name":"KX9","Version":"1.00"}])";

// The default key of FORMAT.md, written out.
const vellora::EcuDefKey kDefaultKey = {
    0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x48, 0xB6, 0x1D, 0x7F, 0x20, 0xC4, 0x93, 0x5E, 0x0B, 0xA8, 0x66,
    0xD1, 0x34, 0x8F, 0x72, 0x19, 0xCE, 0x45, 0xB0, 0x6A, 0xF3, 0x27, 0x9D, 0x02, 0x81, 0xEC, 0x58};

// Appends the value's bytes in the host's own order. The type of the argument sets the width of
// the field, which is why the callers cast: a plain int literal would take four bytes where the
// layout has two or eight.
template <class T>
void put(ArchiveBytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

std::array<std::uint8_t, 32> sha256(const ArchiveBytes& b)
{
    std::array<std::uint8_t, 32> d{};
    korr::sha256::sha256(b.data(), b.size(), d.data());
    return d;
}

// The archive of two items written from the layout table of FORMAT.md: a
// definition "ecu.vdf" enciphered under the default key and a firmware
// image "fw.fin" kept plain.
ArchiveBytes goldenArchive()
{
    // Nine bytes, so the definition fits one cipher block with seven bytes of padding. Another
    // length changes the stored size 16 and the offsets used below.
    const ArchiveBytes definition = {'V', 'D', 'F', ' ', 'b', 'y', 't', 'e', 's'};
    const ArchiveBytes firmware = {'F', 'W', 0, 1, 2};
    // The enciphered item: IV = HMAC-SHA-256(key, digest)[0..16], AES-256-CBC,
    // the last block padded with bytes of its pad count.
    const auto digest = sha256(definition);
    // HMAC-SHA-256 gives 32 bytes, but the cipher and the table entry take only the first 16 as
    // IV. Being derived from key and content, the IV is the same on every run, which makes a
    // byte-for-byte comparison possible.
    std::uint8_t mac[32];
    korr::sha256::Context ctx;
    korr::sha256::HmacKeyState state;
    korr::sha256::hmacKey(ctx, kDefaultKey.data(), 32, state);
    korr::sha256::update(ctx, digest.data(), 32);
    korr::sha256::hmacFinal(ctx, state, mac);
    ArchiveBytes cipher = definition;
    // 16 - 9 = 7, so seven bytes of value 7 follow the text.
    cipher.resize(16, std::uint8_t(16 - definition.size()));
    korr::aes::Context aes;
    korr::aes::setKey(aes, kDefaultKey.data(), mac, korr::aes::Aes256);
    korr::aes::encryptCbc(aes, cipher.data(), cipher.data(), cipher.size());

    const std::string json = kIdentities;
    ArchiveBytes table;
    // Writes one table record: 2+2+4+4+8+8+8+16+32+2 = 86 fixed bytes, then the name without a
    // terminator. The digest is that of the plain content, also for an enciphered item.
    const auto entry = [&](std::uint16_t kind, std::uint16_t flags, std::uint32_t keyId,
                           std::uint64_t offset, std::uint64_t plain, std::uint64_t stored,
                           const std::uint8_t* iv, const std::array<std::uint8_t, 32>& d,
                           const std::string& name) {
        put(table, kind);
        put(table, flags);
        put(table, std::uint32_t(0)); // first of its kind
        put(table, keyId);
        put(table, offset);
        put(table, plain);
        put(table, stored);
        // A plain item has no IV; its 16 bytes are still written, as zeros, so that the fields
        // after them keep their places.
        for (int i = 0; i < 16; ++i)
            table.push_back(iv ? iv[i] : 0);
        table.insert(table.end(), d.begin(), d.end());
        put(table, std::uint16_t(name.size()));
        table.insert(table.end(), name.begin(), name.end());
    };
    // Offsets count from the start of the file, so the data position must be known before the
    // table is written: 64 header bytes, 33 of identity text, two records of 86 and names of 7 and
    // 6 bytes give 282.
    const std::uint64_t dataStart = 64 + json.size() + 2 * 86 + 7 + 6;
    entry(1, 1, 1, dataStart, definition.size(), 16, mac, digest, "ecu.vdf");
    // The firmware follows the one cipher block, at 282 + 16 = 298. Its five bytes end the file at
    // 303.
    entry(3, 0, 0, dataStart + 16, firmware.size(), firmware.size(), nullptr, sha256(firmware),
          "fw.fin");

    ArchiveBytes block(json.begin(), json.end());
    block.insert(block.end(), table.begin(), table.end());
    ArchiveBytes out = {'K', 'O', 'R', 'R', 'E', 'C', 'U', 'D'};
    // The header fields are version (byte 8), a zero field (10), item count (12), identity length
    // (16), default key id (20) and table size (24). The digest fills bytes 32 to 63.
    // DamageIsRefused patches by these offsets.
    put(out, std::uint16_t(1));
    put(out, std::uint16_t(0));
    put(out, std::uint32_t(2));
    put(out, std::uint32_t(json.size()));
    put(out, std::uint32_t(1));
    put(out, std::uint64_t(table.size()));
    // One digest covers identity text and table together, so a change in either shows when the
    // archive is opened. Item data is outside it and has the digests in the table.
    const auto blockDigest = sha256(block);
    out.insert(out.end(), blockDigest.begin(), blockDigest.end());
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), cipher.begin(), cipher.end());
    out.insert(out.end(), firmware.begin(), firmware.end());
    return out;
}

// The same two items made through the writer, with its default key. Names, contents, order and the
// encryption flag have to agree with goldenArchive, or the comparison fails for a reason other
// than the layout.
ArchiveBytes writtenArchive()
{
    vellora::EcuDefArchiveWriter writer;
    vellora::EcuIdentityList ids;
    vellora::EcuIdentity::parseList(kIdentities, ids);
    writer.setIdentities(ids);
    writer.addItem(EcuDefItemKind::Definition, "ecu.vdf",
                   {'V', 'D', 'F', ' ', 'b', 'y', 't', 'e', 's'}, true);
    writer.addItem(EcuDefItemKind::FirmwareImage, "fw.fin", {'F', 'W', 0, 1, 2}, false);
    return writer.bytes();
}

TEST(EcuDefArchive, WriterMatchesTheGoldenLayout)
{
    const ArchiveBytes golden = goldenArchive();
    // Compared as hexadecimal text so that a failure prints the differing bytes readably.
    EXPECT_EQ(korr::testing::toHex(writtenArchive()), korr::testing::toHex(golden));
    const auto fixture = korr::testing::dataPath("sample.ecudef");
    // Setting the variable to a path writes the golden bytes there. The temporary stream closes at
    // the end of the statement, so when the path is that of the fixture itself, the read below
    // already sees the new content.
    if (const char* out = std::getenv("KORR_WRITE_ECUDEF_FIXTURE"))
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(golden.data()), std::streamsize(golden.size()));
    std::ifstream in(fixture, std::ios::binary);
    // A fixture that cannot be opened reads as no bytes and fails the comparison.
    const ArchiveBytes kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(korr::testing::toHex(kept), korr::testing::toHex(golden));
}

TEST(EcuDefArchive, ReaderListsAndOpensItems)
{
    const ArchiveBytes bytes = goldenArchive();
    EcuDefArchive archive(bytes.data(), bytes.size(), "golden");
    ASSERT_EQ(archive.identities().size(), 1u);
    EXPECT_EQ(archive.identities()[0].name(), "KX9");
    ASSERT_EQ(archive.items().size(), 2u);
    const vellora::EcuDefItem& def = archive.items()[0];
    EXPECT_EQ(def.kind, 1);
    EXPECT_EQ(def.name, "ecu.vdf");
    EXPECT_TRUE(def.encrypted);
    EXPECT_EQ(archive.items()[1].kind, 3);
    EXPECT_FALSE(archive.items()[1].encrypted);
    EXPECT_EQ(archive.readItem(0), (ArchiveBytes{'V', 'D', 'F', ' ', 'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(archive.readItem(1), (ArchiveBytes{'F', 'W', 0, 1, 2}));
    // The digest computed from the item is that of the deciphered bytes, so it equals the one in
    // the table although the stored bytes differ.
    EXPECT_EQ(archive.itemSha256(0), def.digest);
    EXPECT_TRUE(archive.keyOpens(0, kDefaultKey));
    // One flipped bit is enough to make a key that must not open the enciphered item.
    vellora::EcuDefKey other = kDefaultKey;
    other[0] ^= 1;
    EXPECT_FALSE(archive.keyOpens(0, other));
    EXPECT_TRUE(archive.keyOpens(1, other)) << "a plain item opens with any key";
}

TEST(EcuDefArchive, ItemsGoToThePathTheCallerChooses)
{
    vellora::EcuDefArchiveWriter writer;
    // The stored name climbs two folders up. The copy must ignore it and use the path passed in,
    // so the test looks both for out.bin and for a stray file two levels above the temporary
    // folder.
    writer.addItem(EcuDefItemKind::Other, "../../escape.txt", {'x'}, false);
    const ArchiveBytes bytes = writer.bytes();
    EcuDefArchive archive(bytes.data(), bytes.size());
    korr::testing::TempDir dir;
    archive.copyItemToFile(0, korr::testing::pathText(dir / "out.bin"));
    EXPECT_EQ(std::filesystem::file_size(dir / "out.bin"), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path().parent_path() / "escape.txt"));
}

TEST(EcuDefArchive, DamageIsRefused)
{
    const ArchiveBytes golden = goldenArchive();
    // Offsets into the golden archive. Bytes 15 and 19 are the high bytes of the item count and
    // the identity length: 0x40 at byte 15 turns the count 2 into 0x40000002, far more than the
    // table holds.
    const struct
    {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } patches[] = {
        {"magic", 0, 'X'},
        {"version", 8, 2},
        {"count beyond the table", 15, 0x40},
        {"identity length beyond the file", 19, 0x7F},
        {"table digest", 40, 0},
        {"identity text", 64, '['},
    };
    for (const auto& p : patches) {
        ArchiveBytes b = golden;
        // A patch must really change the byte. Byte 64 already is '[', so it becomes the next
        // value, 0x5C, instead; the digest byte gets the same care in case it is 0.
        b[p.at] = b[p.at] == p.value ? std::uint8_t(p.value + 1) : p.value;
        EXPECT_THROW(EcuDefArchive(b.data(), b.size()), korr::ArchiveException) << p.what;
    }
    // Every cut of the file is refused when it is opened or its items read.
    for (std::size_t n = 0; n < golden.size(); ++n) {
        // A short cut fails in the constructor, a later one may fail only when an item is read. At
        // 300 bytes the definition is whole and the firmware is not, so both items have to be
        // tried.
        try {
            EcuDefArchive a(golden.data(), n);
            a.readItem(0);
            a.readItem(1);
            // Reached only when neither opening nor reading threw; it reports the length that got
            // through.
            ADD_FAILURE() << n;
        } catch (const korr::ArchiveException&) {
        }
    }
    // A changed byte of an item fails its digest.
    ArchiveBytes b = golden;
    // The last byte belongs to the firmware, which the table digest does not cover. Opening
    // therefore succeeds and the damage shows on reading the item.
    b.back() ^= 1;
    EcuDefArchive archive(b.data(), b.size());
    EXPECT_THROW(archive.readItem(1), korr::ArchiveCorruptedException);
    b = golden;
    // The firmware takes the last five bytes, so the sixth from the end is the last byte of the
    // cipher block.
    b[b.size() - 6] ^= 1; // inside the enciphered block
    EcuDefArchive cipherDamaged(b.data(), b.size());
    EXPECT_THROW(cipherDamaged.readItem(0), korr::ArchiveCorruptedException);
    EXPECT_THROW(EcuDefArchive(korr::String("/no/such/file.ecudef")),
                 korr::ArchiveInvalidFileException);
}

TEST(EcuDefArchive, TheDefaultKeyIsASetting)
{
    EXPECT_EQ(korr::String(EcuDefArchive::kDefaultKeySetting).toUtf8(), "ecudef/default_key");
    vellora::EcuDefKey other{};
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::string otherHex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";
    struct Case
    {
        std::string text;
        bool accepted;
        bool otherKey; // else the built-in key
    };
    // The rows run in order against one services record. The refused texts expect the other key
    // because the accepted rows before them set it; moved to the front, they would fail.
    const Case cases[] = {
        {"", true, false},                                 // absent: the built-in key
        {otherHex, true, true},                            // lower case
        {"A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF", true, true},
        {"a0a1", false, true},                             // too short: left as it was
        {otherHex + "00", false, true},                    // too long
        {"zz" + otherHex.substr(2), false, true},          // not hexadecimal
    };
    korr::Settings settings;
    vellora::EcuServices services;
    // Asks the key ring anew on each call, so it shows the key in force after the latest
    // applyKeySetting.
    const auto defaultKey = [&services] {
        return EcuDefArchive::keyRing(services.definitionArchiveKeys)
            .at(EcuDefArchive::kDefaultKeyId);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setValue(EcuDefArchive::kDefaultKeySetting, korr::Variant(korr::String::fromUtf8(c.text)));
        EXPECT_EQ(EcuDefArchive::applyKeySetting(settings, services), c.accepted);
        EXPECT_EQ(defaultKey(), c.otherKey ? other : kDefaultKey);
    }
    // An archive written with the configured key needs it to read back.
    vellora::EcuDefArchiveWriter writer(EcuDefArchive::kDefaultKeyId,
                                        services.definitionArchiveKeys);
    writer.addItem(EcuDefItemKind::Definition, "a.vdf", {4, 5, 6}, true);
    // The last rows were refused, so the services still hold the other key here and the item is
    // enciphered with it.
    const ArchiveBytes bytes = writer.bytes();
    EcuDefArchive archive(bytes.data(), bytes.size());
    EXPECT_FALSE(archive.keyOpens(0, kDefaultKey));
    EXPECT_TRUE(archive.keyOpens(0, other));
    // readItem takes its key from the ring given to the constructor, whereas keyOpens above tries
    // the key it is passed.
    EcuDefArchive keyed(bytes.data(), bytes.size(), "keyed", services.definitionArchiveKeys);
    EXPECT_EQ(keyed.readItem(0), (ArchiveBytes{4, 5, 6}));
    // Taking the setting away and applying again brings the built-in key back; the configured one
    // must not linger in the services.
    settings.remove(EcuDefArchive::kDefaultKeySetting);
    ASSERT_TRUE(EcuDefArchive::applyKeySetting(settings, services));
    EXPECT_EQ(defaultKey(), kDefaultKey);
}

TEST(EcuDefArchive, UnknownKeysAreNamed)
{
    const vellora::EcuDefKeys keys{{77, kDefaultKey}};
    // The writer is told key 77, and the archive reports that id as its default when read back.
    vellora::EcuDefArchiveWriter writer(77, keys);
    writer.addItem(EcuDefItemKind::Definition, "a.vdf", {1, 2, 3}, true);
    ArchiveBytes bytes = writer.bytes();
    EcuDefArchive archive(bytes.data(), bytes.size(), "77", keys);
    EXPECT_EQ(archive.defaultKeyId(), 77u);
    EXPECT_EQ(archive.readItem(0), (ArchiveBytes{1, 2, 3}));
    // An archive whose item names a key the ring lacks.
    const std::uint32_t missing = 78;
    // No identities were set, so the table starts right behind the 64-byte header, and the key id
    // lies 8 bytes into the record, after kind, flags and the 32-bit field.
    std::memcpy(bytes.data() + 64 + 8, &missing, 4);
    std::uint8_t digest[32];
    // The digest must be renewed over the patched block, 86 bytes of record and 5 of "a.vdf".
    // Otherwise opening would fail on the digest and the missing key would never be reached.
    korr::sha256::sha256(bytes.data() + 64, 86 + 5, digest);
    std::memcpy(bytes.data() + 32, digest, 32);
    EcuDefArchive lacking(bytes.data(), bytes.size(), "78", keys);
    EXPECT_THROW(lacking.readItem(0), korr::ArchiveException);
}

// The smallest definition these tests need: a name, and an identity of that name with version
// "2.00", which the lookup after installation asks for.
std::unique_ptr<vellora::Vdf> smallDefinition(const std::string& name)
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName(korr::String::fromUtf8(name));
    vdf->setIdentity(vellora::EcuIdentity::legacy(korr::String::fromUtf8(name), "2.00"));
    return vdf;
}

TEST(PackDefinitionArchive, PacksAFileOrAFolderAndNeverOverwrites)
{
    korr::testing::TempDir dir;
    std::filesystem::create_directories(dir / "src");
    vellora::saveVdfFile(*smallDefinition("KX9"), korr::testing::pathText(dir / "src" / "b.vdf"), 35);
    std::ofstream(dir / "src" / "a.fin", std::ios::binary) << "firmware";
    // An empty subfolder, which must not count as an item: two are expected below.
    std::filesystem::create_directories(dir / "src" / "sub");

    vellora::packDefinitionArchive(korr::testing::pathText(dir / "src"), korr::testing::pathText(dir / "out.ecudef"));
    EcuDefArchive archive(korr::testing::pathText(dir / "out.ecudef"));
    ASSERT_EQ(archive.items().size(), 2u);
    // a.fin comes first although b.vdf was saved before it, so the order does not follow creation.
    EXPECT_EQ(archive.items()[0].name, "a.fin");
    EXPECT_EQ(archive.items()[0].kind, 3);
    EXPECT_FALSE(archive.items()[0].encrypted);
    EXPECT_EQ(archive.items()[1].kind, 1);
    EXPECT_TRUE(archive.items()[1].encrypted);
    ASSERT_EQ(archive.identities().size(), 1u);
    EXPECT_EQ(archive.identities()[0].name(), "KX9");
    EXPECT_EQ(vellora::identitiesOfFile(korr::testing::pathText(dir / "out.ecudef")).size(), 1u);

    // The size is taken before the refused call, to show that the existing archive is left as it
    // was and not cut short before the error.
    const auto before = std::filesystem::file_size(dir / "out.ecudef");
    EXPECT_THROW(
        vellora::packDefinitionArchive(korr::testing::pathText(dir / "src" / "b.vdf"), korr::testing::pathText(dir / "out.ecudef")),
        korr::Exception);
    EXPECT_EQ(std::filesystem::file_size(dir / "out.ecudef"), before);
    vellora::packDefinitionArchive(korr::testing::pathText(dir / "src" / "b.vdf"), korr::testing::pathText(dir / "one.ecudef"));
    EXPECT_EQ(EcuDefArchive(korr::testing::pathText(dir / "one.ecudef")).items().size(), 1u);

    std::filesystem::create_directories(dir / "empty");
    // The folder is not empty, but a .txt file gives nothing to pack. The call must fail and leave
    // no output file behind.
    std::ofstream(dir / "empty" / "x.txt") << "x";
    EXPECT_THROW(vellora::packDefinitionArchive(korr::testing::pathText(dir / "empty"), korr::testing::pathText(dir / "e.ecudef")),
                 korr::Exception);
    EXPECT_FALSE(std::filesystem::exists(dir / "e.ecudef"));
}

TEST(PackDefinitionArchive, InstalledArchivesServeTheirDefinition)
{
    korr::testing::TempDir dir;
    vellora::saveVdfFile(*smallDefinition("ARC"), korr::testing::pathText(dir / "d.vdf"), 35);
    vellora::packDefinitionArchive(korr::testing::pathText(dir / "d.vdf"), korr::testing::pathText(dir / "d.ecudef"));
    // A store in the temporary folder, so the test does not touch the process-wide one.
    vellora::EcuInstallHandler handler(korr::testing::pathText(dir / "store"));
    vellora::installEcuFromPath(handler, korr::testing::pathText(dir / "d.ecudef"));
    // The lookup goes by the identity alone. Getting the name back shows that the definition item
    // inside the installed archive was found, deciphered and loaded.
    std::shared_ptr<vellora::Vdf> vdf =
        handler.loadDefinition({vellora::EcuIdentity::legacy("ARC", "2.00")});
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->name(), "ARC");
}

// ---- The digests and the cipher block writer ------------------------------------

TEST(EcuDefHash, DigestsCoverTheNextBytesOnly)
{
    const std::string text = "abcXYZ";
    korr::TConstMemRefStream stream(text.data(), std::uint32_t(text.size()));
    vellora::EcuDefHash_SHA1 sha1;
    EXPECT_EQ(sha1.digestSize(), 20);
    EXPECT_EQ(korr::testing::toHex(sha1.digest(stream, 3)),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The digest reads exactly the bytes asked for and leaves the stream behind them, so "XYZ" is
    // still unread and a second digest needs the seek below.
    EXPECT_EQ(stream.position(), 3u);
    vellora::EcuDefHash_SHA256 sha256;
    EXPECT_EQ(sha256.digestSize(), 32);
    stream.seek(0, korr::TStream::FromStart);
    EXPECT_EQ(korr::testing::toHex(sha256.digest(stream, 3)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(vellora::EcuDefHash_None().digestSize(), 0);
    // Two bytes remain after position 4, so a request for three must raise an error and not yield
    // the digest of a shorter text.
    stream.seek(4, korr::TStream::FromStart);
    EXPECT_THROW(sha1.digest(stream, 3), korr::EReadError);

    // RFC 4231, case 2.
    const std::string data = "what do ya want for nothing?";
    korr::TConstMemRefStream message(data.data(), std::uint32_t(data.size()));
    vellora::EcuDefHMAC_SHA256 hmac;
    EXPECT_EQ(korr::testing::toHex(hmac.digest({'J', 'e', 'f', 'e'}, message, data.size())),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(CipherBlockWriter, WholeBlocksGoOutAndTheLastIsPadded)
{
    korr::aes::Context aes;
    const std::uint8_t iv[16] = {};
    korr::aes::setKey(aes, kDefaultKey.data(), iv, korr::aes::Aes256);
    korr::TStdStringStream out;
    vellora::CipherBlockWriter writer(out, aes);
    const ArchiveBytes twenty(20, 7);
    writer.write(twenty.data(), twenty.size());
    // Of 20 bytes, 16 make a whole block and go out at once; the other 4 wait for more data or for
    // finish, which is needed to get them out at all.
    EXPECT_EQ(out.str().size(), 16u);
    EXPECT_EQ(writer.pending(), 4u);
    writer.finish();
    EXPECT_EQ(out.str().size(), 32u);

    // Decryption needs a fresh context with the starting IV, since CBC chaining has moved the
    // writer's context on.
    korr::aes::Context dec;
    korr::aes::setKey(dec, kDefaultKey.data(), iv, korr::aes::Aes256);
    std::string plain = out.str();
    korr::aes::decryptCbc(dec, plain.data(), plain.data(), plain.size());
    // finish filled the last block with 16 - 4 = 12 bytes of value 12, so 32 bytes come back: 20
    // of data and 12 of padding.
    EXPECT_EQ(std::count(plain.begin(), plain.begin() + 20, 7), 20);
    EXPECT_EQ(std::count(plain.begin() + 20, plain.end(), 12), 12);
}

TEST(TStreamSliceWindow, RefusesReadsBeyondItsEnd)
{
    const std::string text(20, 'x');
    korr::TConstMemRefStream stream(text.data(), std::uint32_t(text.size()));
    stream.seek(5, korr::TStream::FromStart);
    // The slice covers bytes 5 to 14 of 20. The stream below still has 15 bytes, so a read of 11
    // can only be refused by the slice's own end.
    korr::TStreamSlice slice(stream, 10);
    char buffer[11];
    try {
        slice.read(buffer, 11);
        FAIL();
    } catch (const korr::EReadError& e) {
        EXPECT_EQ(e.message(), "Failed to read from stream: End of stream");
        EXPECT_EQ(e.code(), 38);
    }
    // A refused read consumes nothing: the slice still stands at its start.
    EXPECT_EQ(slice.position(), 0u);
}

} // namespace
