// The resources as Windows and Qt read them: the icon file byte by byte, the
// compiled resource script record by record.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app_icon.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty vector, which the
// callers' size assertions then reject.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads that fail the test, not the process, past the end.
struct Reader {
  // Only a reference is kept, so the vector must outlive the Reader.
  const Bytes& data;
  // Every read is checked against this bound rather than data.size(). A nested structure can
  // therefore be confined to its own length inside a larger buffer.
  std::size_t end;

  // Builds the value little-endian by walking from the highest byte down and shifting each one in:
  // bytes 0x34 0x12 at pos with width 2 give 0x1234. A read past end records a non-fatal gtest
  // failure and yields 0, so the test carries on and reports further mismatches.
  std::uint32_t At(std::size_t pos, int width) const {
    if (pos + width > end) {
      ADD_FAILURE() << "read of " << width << " bytes at " << pos << " past " << end;
      return 0;
    }
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | data[pos + i];
    return value;
  }
  std::uint16_t U16(std::size_t pos) const { return static_cast<std::uint16_t>(At(pos, 2)); }
  std::uint32_t U32(std::size_t pos) const { return At(pos, 4); }
  // A zero-terminated UTF-16 string; `pos` moves past the terminator.
  std::u16string Text(std::size_t& pos) const {
    std::u16string text;
    // Each step needs two whole bytes before end. Running out, or an odd last byte, ends in the
    // failure below with whatever was read so far.
    while (pos + 2 <= end) {
      char16_t c = U16(pos);
      pos += 2;
      if (c == 0) return text;
      text += c;
    }
    ADD_FAILURE() << "unterminated text";
    return text;
  }
};

// Rounds up to the next multiple of 4, since .res headers and version nodes are 32-bit aligned: 5,
// 6, 7 and 8 all give 8, and 0 stays 0.
std::size_t Align4(std::size_t pos) { return (pos + 3) & ~std::size_t{3}; }

// --- The Windows icon MAINICON ---------------------------------------------

constexpr int kIcoSide = 48;
// The 6-byte ICONDIR plus one 16-byte ICONDIRENTRY puts the single image at byte 22.
constexpr std::size_t kIcoImageOffset = 6 + 16;                   // directory + one entry
// 48 × 48 × 4 = 9216 bytes of colour.
constexpr std::size_t kIcoColourBytes = kIcoSide * kIcoSide * 4;  // BGRA rows
// Mask rows are padded to whole 32-bit words: (48 + 31) / 32 = 1 word would be too few, so this
// gives 2 words, 8 bytes per row, of which 6 carry pixels.
constexpr std::size_t kIcoMaskStride = (kIcoSide + 31) / 32 * 4;  // rows padded to 32 bits
// 40 header bytes + 9216 colour bytes + 8 × 48 = 384 mask bytes = 9640, which the static_assert
// pins down.
constexpr std::size_t kIcoImageBytes = 40 + kIcoColourBytes + kIcoMaskStride * kIcoSide;
static_assert(kIcoImageBytes == 9640);

// The file must be exactly one image long, so a second image or trailing bytes fail the first size
// check before any field is read.
TEST(IcoFile, HoldsOne48x48BitmapAt32BitsWithItsMask) {
  Bytes ico = ReadFile(REACTANCE_ICO_FILE);
  // A fatal assertion, because the checks below index ico directly and would otherwise read out of
  // range.
  ASSERT_EQ(ico.size(), kIcoImageOffset + kIcoImageBytes);
  Reader r{ico, ico.size()};
  // ICONDIR: reserved, type icon, one image.
  EXPECT_EQ(r.U16(0), 0);
  EXPECT_EQ(r.U16(2), 1);
  EXPECT_EQ(r.U16(4), 1);
  // ICONDIRENTRY: 48 x 48, no palette, one plane, 32 bits, size and offset.
  EXPECT_EQ(ico[6], kIcoSide);
  EXPECT_EQ(ico[7], kIcoSide);
  EXPECT_EQ(ico[8], 0);
  EXPECT_EQ(ico[9], 0);
  EXPECT_EQ(r.U16(10), 1);
  EXPECT_EQ(r.U16(12), 32);
  // The entry's size must be the 9640 image bytes and its offset the 22 directory bytes, i.e. the
  // image runs to the file's end.
  EXPECT_EQ(r.U32(14), kIcoImageBytes);
  EXPECT_EQ(r.U32(18), kIcoImageOffset);
  // BITMAPINFOHEADER (not a PNG): height counts colour and mask, no compression.
  const std::size_t h = kIcoImageOffset;
  EXPECT_EQ(r.U32(h), 40u);
  EXPECT_EQ(r.U32(h + 4), static_cast<std::uint32_t>(kIcoSide));
  // In an icon's header the height covers the colour rows and then the mask rows, so a 48-pixel
  // icon says 96.
  EXPECT_EQ(r.U32(h + 8), static_cast<std::uint32_t>(2 * kIcoSide));
  EXPECT_EQ(r.U16(h + 12), 1);
  EXPECT_EQ(r.U16(h + 14), 32);
  EXPECT_EQ(r.U32(h + 16), 0u);  // BI_RGB
  const std::uint32_t size_image = r.U32(h + 20);
  // Both 0, allowed for uncompressed bitmaps, and 9640 − 40 = 9600, the colour plus mask bytes,
  // are accepted.
  EXPECT_TRUE(size_image == 0 || size_image == kIcoImageBytes - 40) << size_image;
  EXPECT_EQ(r.U32(h + 32), 0u);  // no colour table
}

// The icon Windows shows and the picture the Qt windows and tray show are the
// same drawing, pixel for pixel; the mask agrees with the alpha channel.
TEST(IcoFile, MatchesTheQtResourcePictureAndItsMaskMatchesTheAlpha) {
  Bytes ico = ReadFile(REACTANCE_ICO_FILE);
  ASSERT_EQ(ico.size(), kIcoImageOffset + kIcoImageBytes);
  // The image behind AppIconResource is loaded through Qt's image readers, which pick the decoder
  // themselves.
  QImage png(QString::fromLatin1(reactance::AppIconResource()));
  ASSERT_FALSE(png.isNull()) << reactance::AppIconResource();
  ASSERT_EQ(png.size(), QSize(kIcoSide, kIcoSide));
  // Converted so that pixel() returns non-premultiplied ARGB, which compares directly with the
  // icon's straight BGRA bytes.
  png = png.convertToFormat(QImage::Format_ARGB32);

  // The colour rows follow the 40-byte header, and the mask follows the 9216 colour bytes.
  const std::size_t colour = kIcoImageOffset + 40;
  const std::size_t mask = colour + kIcoColourBytes;
  int transparent = 0;
  for (int y = 0; y < kIcoSide; ++y) {
    // Icon bitmaps store rows bottom-up: picture row 0 is stored row 47, and picture row 47 is
    // stored row 0.
    const int row = kIcoSide - 1 - y;  // bottom-up
    for (int x = 0; x < kIcoSide; ++x) {
      // Four bytes per pixel in B, G, R, A order. Pixel x of stored row r starts at (r × 48 + x) ×
      // 4 past the colour start.
      const std::uint8_t* bgra = &ico[colour + (row * kIcoSide + x) * 4];
      // Mask bits run most significant first. Pixel x is bit 7 − x % 8 of byte x / 8, so for x =
      // 10 that is byte 1 with mask 0x20.
      const bool masked = ico[mask + row * kIcoMaskStride + x / 8] & (0x80 >> (x % 8));
      const QRgb want = png.pixel(x, y);
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      // A set mask bit must mark exactly the pixels with alpha 0; partly transparent pixels keep a
      // clear bit.
      EXPECT_EQ(masked, qAlpha(want) == 0);
      if (qAlpha(want) == 0) {
        ++transparent;
        // A mask-only blit XORs the colour in: it must be black there.
        EXPECT_EQ(bgra[0] | bgra[1] | bgra[2] | bgra[3], 0);
      } else {
        EXPECT_EQ(bgra[0], qBlue(want));
        EXPECT_EQ(bgra[1], qGreen(want));
        EXPECT_EQ(bgra[2], qRed(want));
        EXPECT_EQ(bgra[3], qAlpha(want));
      }
    }
  }
  EXPECT_GT(transparent, 0);  // the picture has a transparent background
  for (std::size_t row = 0; row < kIcoSide; ++row) {
    // Of the 8 bytes per mask row, bytes 48 / 8 = 6 and 7 are padding and must be zero.
    for (std::size_t pad = kIcoSide / 8; pad < kIcoMaskStride; ++pad) {
      EXPECT_EQ(ico[mask + row * kIcoMaskStride + pad], 0) << "mask row padding " << row;
    }
  }
}

TEST(QtResource, EverySizeLoadsAtTheSizeItsNameSays) {
  // The default icon path must be one of the listed paths, compared by content through
  // string_view.
  EXPECT_NE(std::find(reactance::kAppIconResources.begin(), reactance::kAppIconResources.end(),
                      std::string_view(reactance::AppIconResource())),
            reactance::kAppIconResources.end());
  for (const char* path : reactance::kAppIconResources) {
    SCOPED_TRACE(path);
    QString name = QString::fromLatin1(path);
    // The side is read from the name: the text after the last '-' up to the first '.', so a name
    // ending in "-32.png" must load as 32 × 32. A name without a number gives 0, and the size
    // check then fails.
    const int side = name.section('-', -1).section('.', 0, 0).toInt();
    QImage image(name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(side, side));
    EXPECT_TRUE(image.hasAlphaChannel());
  }
}

// The Qt windows copy their icon out of the Windows icon's bitmap in place: the
// resource must be that file, stored uncompressed.
TEST(QtResource, IconBitmapIsTheIcoFileStoredUncompressed) {
  const QResource bitmap(QString::fromLatin1(reactance::AppIconBitmapResource()));
  ASSERT_TRUE(bitmap.isValid()) << reactance::AppIconBitmapResource();
  // Only an uncompressed resource hands out the file's own bytes through data(), which the
  // comparison below reads.
  EXPECT_EQ(bitmap.compressionAlgorithm(), QResource::NoCompression);
  const Bytes ico = ReadFile(REACTANCE_ICO_FILE);
  // The length is checked first, because std::equal reads ico.size() bytes from data() and would
  // overrun a shorter resource.
  ASSERT_EQ(static_cast<std::size_t>(bitmap.size()), ico.size());
  EXPECT_TRUE(std::equal(ico.begin(), ico.end(), bitmap.data()));
}

// --- The compiled resource script ------------------------------------------

constexpr std::uint16_t kRussian = 0x0419;
// The numeric type codes windres writes for icon, icon group, version and manifest resources.
constexpr std::uint16_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

// One resource of the .res file: its type as a number, its name as text, its language and a copy
// of its data bytes.
struct Record {
  std::uint16_t type = 0;  // numeric types only in this script
  std::u16string name;     // a numeric name as its decimal digits
  std::uint16_t language = 0;
  Bytes data;
};

// Either 0xFFFF and a number, or a zero-terminated UTF-16 name.
std::u16string ReadId(const Reader& r, std::size_t& pos) {
  if (r.U16(pos) == 0xFFFF) {
    std::uint16_t number = r.U16(pos + 2);
    pos += 4;
    // A numeric id becomes its decimal digits, so ordinal 1 and a name spelled "1" both read as
    // u"1" in Find.
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
  }
  return r.Text(pos);
}

// The 32-bit .res format: an empty record, then header + data per resource.
std::vector<Record> ParseRes(const Bytes& res) {
  std::vector<Record> records;
  Reader r{res, res.size()};
  std::size_t pos = 0;
  bool first = true;
  // 32 bytes is the smallest possible header: two sizes, two numeric ids and 16 bytes of fixed
  // fields. Fewer remaining bytes end the walk, and the check after the loop reports them.
  while (pos + 32 <= res.size()) {
    // header_size counts from the record's start, so its data begins at pos + header_size.
    const std::uint32_t data_size = r.U32(pos), header_size = r.U32(pos + 4);
    std::size_t p = pos + 8;
    std::u16string type = ReadId(r, p);
    Record record;
    record.name = ReadId(r, p);
    // After the variable-length type and name, the fixed fields start on a 4-byte boundary. The
    // 4-byte data version and 2-byte memory flags come first, which puts the language at +6.
    p = Align4(p);
    record.language = r.U16(p + 6);
    // Checked before the copy, so a bad size cannot read past the vector.
    if (pos + header_size + data_size > res.size()) {
      ADD_FAILURE() << "record at " << pos << " runs past the end";
      break;
    }
    record.data.assign(res.begin() + pos + header_size,
                       res.begin() + pos + header_size + data_size);
    // std::stoi throws on a type given as a name. Every type in this script is numeric.
    record.type = static_cast<std::uint16_t>(std::stoi(std::string(type.begin(), type.end())));
    // The leading record must carry no data and is never returned.
    if (first) {
      EXPECT_EQ(data_size, 0u) << "the leading empty record";
    } else {
      records.push_back(std::move(record));
    }
    first = false;
    // The next record starts at the aligned end of this one's data.
    pos = Align4(pos + header_size + data_size);
  }
  // The walk must land exactly on the file's end; trailing or truncated bytes show up here.
  EXPECT_EQ(pos, res.size());
  return records;
}

// One node of a VS_VERSIONINFO tree.
struct VersionNode {
  std::u16string key;
  std::uint16_t type = 0;  // 0 binary, 1 text
  Bytes value;             // binary value, or the text's UTF-16 code units
  std::vector<VersionNode> children;
};

// Parses the node at pos without reading past limit. Its words are total length, value length and
// type, then the key at pos + 6. For text nodes the value length counts UTF-16 units, so it is
// doubled: a value length of 5 means 10 bytes.
VersionNode ParseVersionNode(const Bytes& data, std::size_t pos, std::size_t limit) {
  Reader r{data, limit};
  VersionNode node;
  // end is this node's own end, and its children are parsed only within it.
  const std::size_t end = pos + r.U16(pos);
  const std::uint16_t value_length = r.U16(pos + 2);
  node.type = r.U16(pos + 4);
  std::size_t p = pos + 6;
  node.key = r.Text(p);
  p = Align4(p);
  const std::size_t value_bytes = node.type == 1 ? value_length * 2u : value_length;
  // An inconsistent node is reported and returned with its key and type but no value or children.
  if (p + value_bytes > end || end > limit) {
    ADD_FAILURE() << "version node at " << pos << " is inconsistent";
    return node;
  }
  node.value.assign(data.begin() + p, data.begin() + p + value_bytes);
  p = Align4(p + value_bytes);
  while (p < end) {
    // Each child is bounded by its parent's end, so a child cannot claim bytes of its parent's
    // siblings.
    node.children.push_back(ParseVersionNode(data, p, end));
    const std::size_t length = Reader{data, end}.U16(p);
    // A zero length would never advance p, so it stops the loop.
    if (length == 0) break;
    p = Align4(p + length);
  }
  return node;
}

// Decodes the value as little-endian UTF-16, stopping at the first zero unit or the last whole
// unit; an odd trailing byte is ignored.
std::u16string NodeText(const VersionNode& node) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    char16_t c = static_cast<char16_t>(node.value[i] | node.value[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

// A missing attribute reads as an empty string.
std::string Attr(const QXmlStreamAttributes& attributes, const char* name) {
  return attributes.value(QLatin1String(name)).toString().toStdString();
}

// Widens each char on its own, so only ASCII text comes through unchanged.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Each test compiles the resource script afresh with windres and parses the output into records_
// before its body runs.
class CompiledResources : public testing::Test {
 protected:
  void SetUp() override {
    // Empty tool paths, fixed at build time, mean windres or the preprocessor was not found, so
    // the tests are skipped rather than failed.
    if (std::string(REACTANCE_WINDRES).empty() || std::string(REACTANCE_CPP).empty()) {
      GTEST_SKIP() << "i686-w64-mingw32-windres (binutils-mingw-w64-i686) or cpp not installed";
    }
    // One file per test: CTest may run the tests of this fixture side by side.
    const std::string out = std::string(REACTANCE_TEST_OUT_DIR) + "/" +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + ".res";
    // Removing any old output first keeps a failing windres from leaving an earlier file for
    // ParseRes to read.
    std::remove(out.c_str());
    // Every path is quoted for the shell. RC_INVOKED is the macro resource compilers define while
    // preprocessing, and -O res asks for the binary .res format.
    const std::string command = std::string("\"") + REACTANCE_WINDRES + "\" --preprocessor=\"" +
                                REACTANCE_CPP + "\" --preprocessor-arg=-DRC_INVOKED -O res -i \"" +
                                REACTANCE_RC_FILE + "\" -o \"" + out + "\"";
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    records_ = ParseRes(ReadFile(out));
  }

  // Returns the first record with that type and name, or nullptr. Numeric ids are looked up by
  // their digits, such as u"1".
  const Record* Find(std::uint16_t type, const std::u16string& name) const {
    for (const Record& record : records_) {
      if (record.type == type && record.name == name) return &record;
    }
    return nullptr;
  }

  std::vector<Record> records_;
};

// The comparison uses a multimap, so record order does not matter but any missing, extra or
// duplicate record does. Every record must also carry the kRussian language.
TEST_F(CompiledResources, HoldExactlyTheIconVersionAndManifestInRussian) {
  std::multimap<std::uint16_t, std::u16string> found;
  for (const Record& record : records_) {
    found.emplace(record.type, record.name);
    EXPECT_EQ(record.language, kRussian) << "type " << record.type;
  }
  const std::multimap<std::uint16_t, std::u16string> expected = {
      {kRtIcon, u"1"}, {kRtGroupIcon, u"MAINICON"}, {kRtVersion, u"1"}, {kRtManifest, u"1"}};
  EXPECT_EQ(found, expected);
}

TEST_F(CompiledResources, IconGroupMainiconHasOne48x48ImageOf9640Bytes) {
  const Record* group = Find(kRtGroupIcon, u"MAINICON");
  ASSERT_NE(group, nullptr);
  // A group entry is 14 bytes, not the .ico file's 16: its last field is a 16-bit RT_ICON id in
  // place of the 32-bit file offset.
  ASSERT_EQ(group->data.size(), 6u + 14u);  // GRPICONDIR with one GRPICONDIRENTRY
  Reader r{group->data, group->data.size()};
  EXPECT_EQ(r.U16(0), 0);
  EXPECT_EQ(r.U16(2), 1);
  EXPECT_EQ(r.U16(4), 1);
  EXPECT_EQ(group->data[6], kIcoSide);
  EXPECT_EQ(group->data[7], kIcoSide);
  EXPECT_EQ(r.U16(10), 1);
  EXPECT_EQ(r.U16(12), 32);
  EXPECT_EQ(r.U32(14), kIcoImageBytes);
  // The id at byte 18 names the RT_ICON record, which is looked up by its decimal text.
  const std::string id = std::to_string(r.U16(18));
  const Record* image = Find(kRtIcon, U16(id));
  ASSERT_NE(image, nullptr) << "RT_ICON " << id;
  Bytes ico = ReadFile(REACTANCE_ICO_FILE);
  ASSERT_EQ(ico.size(), kIcoImageOffset + kIcoImageBytes);
  // The RT_ICON data must equal the .ico file's bytes after its 22-byte directory.
  EXPECT_TRUE(image->data == Bytes(ico.begin() + kIcoImageOffset, ico.end()));
}

TEST_F(CompiledResources, VersionBlockCarriesTheFixedPartAndTheRussianStringTable) {
  const Record* version = Find(kRtVersion, u"1");
  ASSERT_NE(version, nullptr);
  const Bytes& data = version->data;
  // The root spans the whole record, so every node below must fit inside the record's data.
  VersionNode root = ParseVersionNode(data, 0, data.size());
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  // A fatal check, because the fixed reads below go up to byte 48 of this value.
  ASSERT_EQ(root.value.size(), 52u);  // VS_FIXEDFILEINFO
  Reader fixed{root.value, root.value.size()};
  // The fixed part carries the project version twice: as file and as product.
  int parts[4] = {};
  ASSERT_EQ(
      std::sscanf(REACTANCE_VERSION, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
  const std::uint32_t ms = static_cast<std::uint32_t>(parts[0] << 16 | parts[1]);
  const std::uint32_t ls = static_cast<std::uint32_t>(parts[2] << 16 | parts[3]);
  EXPECT_EQ(fixed.U32(0), 0xFEEF04BDu);
  // The file version sits at offsets 8 and 12, and the product version at 16 and 20.
  EXPECT_EQ(fixed.U32(8), ms);
  EXPECT_EQ(fixed.U32(12), ls);
  EXPECT_EQ(fixed.U32(16), ms);
  EXPECT_EQ(fixed.U32(20), ls);
  EXPECT_EQ(fixed.U32(24), 0x3Fu);  // flags mask
  EXPECT_EQ(fixed.U32(28), 0u);     // flags
  EXPECT_EQ(fixed.U32(32), 4u);     // VOS__WINDOWS32
  EXPECT_EQ(fixed.U32(36), 1u);     // VFT_APP
  EXPECT_EQ(fixed.U32(40), 0u);     // subtype
  EXPECT_EQ(fixed.U32(44), 0u);     // no date
  EXPECT_EQ(fixed.U32(48), 0u);

  // StringFileInfo must come first and VarFileInfo second.
  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, u"StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  const VersionNode& table = strings.children[0];
  // The table key is two 16-bit numbers written in hex. The Translation value checked at the end
  // holds the same two numbers as little-endian bytes.
  EXPECT_EQ(table.key, u"041904E3");
  std::string site = REACTANCE_SITE_NAME;
  // The site name is lowercased byte by byte before it is compared.
  for (char& c : site) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"CompanyName", U16(site)},
      {u"FileDescription", u""},
      {u"FileVersion", U16(REACTANCE_VERSION)},
      {u"InternalName", u""},
      {u"LegalCopyright", u""},
      {u"LegalTrademarks", u""},
      {u"OriginalFilename", U16(site)},
      {u"ProductName", U16(site)},
      {u"ProductVersion", u"2.0.0.0"},
      {u"Comments", u""}};
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  for (const VersionNode& entry : table.children) {
    EXPECT_EQ(entry.type, 1) << "text value";
    entries.emplace_back(entry.key, NodeText(entry));
  }
  // An ordered comparison: the keys must appear in exactly this order with exactly these texts.
  EXPECT_TRUE(entries == expected);
  // An empty site name would let the three site entries pass as empty strings, so it is ruled out
  // on its own.
  EXPECT_FALSE(site.empty());

  const VersionNode& vars = root.children[1];
  EXPECT_EQ(vars.key, u"VarFileInfo");
  ASSERT_EQ(vars.children.size(), 1u);
  EXPECT_EQ(vars.children[0].key, u"Translation");
  EXPECT_TRUE(vars.children[0].value == (Bytes{0x19, 0x04, 0xE3, 0x04}));
}

TEST_F(CompiledResources, ManifestAsksForCommonControls6AndRunsAsInvoker) {
  const Record* manifest = Find(kRtManifest, u"1");
  ASSERT_NE(manifest, nullptr);
  // The manifest bytes go to Qt's XML reader unchanged, so the encoding declaration checked next
  // governs how they are read.
  QByteArray xml(reinterpret_cast<const char*>(manifest->data.data()),
                 static_cast<qsizetype>(manifest->data.size()));
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
  // Every element as "namespace path" -> attributes, in document order.
  std::vector<std::pair<QString, QXmlStreamAttributes>> elements;
  QXmlStreamReader reader(xml);
  QStringList path;
  // The path grows on each start element and shrinks on each end element. Each element is
  // therefore recorded under its namespace URI, a space, and its slash-joined path from the root.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      path << reader.name().toString();
      elements.emplace_back(reader.namespaceUri().toString() + ' ' + path.join('/'),
                            reader.attributes());
    } else if (reader.isEndElement()) {
      path.removeLast();
    }
  }
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  // Returns the first element with the key. A missing element is reported and gives empty
  // attributes, whose lookups then read as empty strings.
  auto find = [&](const QString& key) -> QXmlStreamAttributes {
    for (const auto& [name, attributes] : elements) {
      if (name == key) return attributes;
    }
    ADD_FAILURE() << "no element " << key.toStdString();
    return {};
  };
  // The trailing space matches the separator placed between namespace and path when the keys were
  // built.
  const QString v1 = "urn:schemas-microsoft-com:asm.v1 ", v3 = "urn:schemas-microsoft-com:asm.v3 ";
  EXPECT_EQ(Attr(find(v1 + "assembly"), "manifestVersion"), "1.0");
  QXmlStreamAttributes own = find(v1 + "assembly/assemblyIdentity");
  EXPECT_EQ(Attr(own, "type"), "win32");
  EXPECT_FALSE(Attr(own, "name").empty());
  EXPECT_EQ(Attr(own, "version"), REACTANCE_VERSION);
  EXPECT_EQ(Attr(own, "processorArchitecture"), "*");
  QXmlStreamAttributes controls =
      find(v1 + "assembly/dependency/dependentAssembly/assemblyIdentity");
  EXPECT_EQ(Attr(controls, "type"), "win32");
  EXPECT_EQ(Attr(controls, "name"), "Microsoft.Windows.Common-Controls");
  EXPECT_EQ(Attr(controls, "version"), "6.0.0.0");
  EXPECT_EQ(Attr(controls, "publicKeyToken"), "6595b64144ccf1df");
  EXPECT_EQ(Attr(controls, "language"), "*");
  EXPECT_EQ(Attr(controls, "processorArchitecture"), "*");
  QXmlStreamAttributes level =
      find(v3 + "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel");
  EXPECT_EQ(Attr(level, "level"), "asInvoker");
  EXPECT_EQ(Attr(level, "uiAccess"), "false");
}

}  // namespace
