// Damaged fonts: copies of the shipped font cut short, garbled or broken in one named place are
// refused with the reason, or (when the damage lies where nothing is read) read without a
// single access outside the file. The sanitizers see inside stb_truetype, so a stray read fails
// the test even when it would not crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "TestComponents.h"

namespace contenttest {
namespace {

// Each call reads the file afresh, so a test can damage its copy without touching another's. The
// tests look up tables in these bytes without checking bounds, so they need the whole font to be
// there.
std::vector<uint8_t> ShippedFont() {
    std::ifstream in(std::string(STAMPEDE_CONTENT_DIR) + "/Fonts/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Big-endian access to a font's bytes, and where its tables and glyphs are.
struct FontBytes {
    std::vector<uint8_t> bytes;

    // The result is widened to 32 bits before shifting, so U32 can move a high half up by 16
    // without overflowing a signed int. Bytes 12 34 (hex) read as 0x1234. No index is checked: the
    // caller must stay inside bytes.
    uint32_t U16(size_t at) const { return uint32_t(bytes[at]) << 8 | bytes[at + 1]; }
    uint32_t U32(size_t at) const { return U16(at) << 16 | U16(at + 2); }
    void Put16(size_t at, uint32_t v) {
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v);
    }
    // The high half goes first, as the format is big-endian. Put16 keeps only the low 16 bits of
    // what it is given, which is why the two halves are split here.
    void Put32(size_t at, uint32_t v) {
        Put16(at, v >> 16);
        Put16(at + 2, v & 0xFFFF);
    }
    // A 12-byte header, whose table count is at byte 4, is followed by one 16-byte record per
    // table: 10 tables end at 12 + 160 = 172. The count is read anew each time, so damage to it
    // moves this end.
    size_t DirectoryEnd() const { return 12 + 16 * size_t(U16(4)); }
    // Gives the position of the table's directory record, not of the table itself. Damage cases
    // use it to rename a table or change its length. A missing tag fails the test but still
    // returns the first record, so the caller goes on with a usable index.
    size_t Entry(const char* tag) const {
        for (size_t e = 12; e < DirectoryEnd(); e += 16)
            if (std::memcmp(&bytes[e], tag, 4) == 0) return e;
        ADD_FAILURE() << "the shipped font has no " << tag << " table";
        return 12;
    }
    // A record holds the tag, a checksum, the offset from the start of the file (at 8) and the
    // length (at 12), four bytes each.
    size_t Offset(const char* tag) const { return U32(Entry(tag) + 8); }
    size_t Length(const char* tag) const { return U32(Entry(tag) + 12); }
    // The shipped font uses long glyph locations (head's indexToLocFormat 1).
    size_t Glyph(uint32_t g) const { return Offset("glyf") + U32(Offset("loca") + 4 * g); }
    // The first glyph with an outline of the kind asked for.
    uint32_t First(bool composite) const {
        for (uint32_t g = 1; g < U16(Offset("maxp") + 4); ++g) {
            // Two equal neighbouring locations mean a glyph without an outline, such as a space.
            // It must be skipped, since Glyph(g) would then point at the bytes of the glyph that
            // follows. loca has one entry more than there are glyphs, so g + 1 can be read for the
            // last one too.
            if (U32(Offset("loca") + 4 * g) == U32(Offset("loca") + 4 * g + 4)) continue;
            // An outline starts with its signed contour count, and a negative one (top bit set)
            // marks a composite.
            if (bool(U16(Glyph(g)) & 0x8000) == composite) return g;
        }
        ADD_FAILURE() << "the shipped font has no such glyph";
        return 0;
    }
    // The character map stb reads: the last Unicode one (here Windows, full repertoire).
    size_t CharacterMap() const {
        // Returns the position of the 8-byte encoding record. The map's own offset is 4 bytes into
        // it and counts from the start of cmap, so callers add Offset("cmap") to reach the map. A
        // later match replaces an earlier one, and 0 means none matched.
        size_t cmap = Offset("cmap"), chosen = 0;
        for (uint32_t i = 0; i < U16(cmap + 2); ++i) {
            uint32_t platform = U16(cmap + 4 + 8 * i), encoding = U16(cmap + 6 + 8 * i);
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap + 4 + 8 * i;
        }
        return chosen;
    }
};

// The tables stb_truetype reads for the calls Font makes.
const char* const kReadTables[] = {"cmap", "loca", "head", "glyf", "hhea", "hmtx", "GPOS", "maxp"};

// Everything a text asks of a font, over Latin, Greek, Cyrillic, symbols and pairs that kern.
void UseFont(const Font& font) {
    const std::string text = "AVAWAToYa fi ÅÉñøß ΩΣλ Жщ €→∞ ";
    for (float px : {9.f, 24.f}) {
        Font::Metrics m = font.LineMetrics(px);
        EXPECT_TRUE(std::isfinite(m.ascent) && std::isfinite(m.descent));
        // NextCodePoint moves i past the bytes it consumed, so the loop has no step of its own.
        for (size_t i = 0; i < text.size();) {
            char32_t cp = NextCodePoint(text, i);
            Font::Glyph g = font.GlyphOf(cp, px);
            // Equality is allowed because a space has an empty box. Its bitmap may be empty as
            // well, and the size check below then compares 0 with 0.
            EXPECT_LE(g.x0, g.x1);
            Font::Bitmap b = font.Rasterize(cp, px);
            EXPECT_EQ(b.coverage.size(), size_t(b.width) * size_t(b.height));
        }
        font.MeasureLine(text, px);
    }
    // The edges of the code point range and values beyond it, which no valid text yields. Only the
    // absence of a stray read counts here, so the results are dropped.
    for (char32_t cp : {U'\0', U'\uFFFF', U'\U0010FFFF', char32_t(0x110000), char32_t(0xFFFFFFFF)})
        font.Rasterize(cp, 24.f);
}

TEST(DamagedFonts, TheShippedFontPassesAndDrawsAsBefore) {
    std::string error;
    auto font = Font::FromBytes(ShippedFont(), error);
    ASSERT_TRUE(font) << error;
    UseFont(*font);
    Font::Glyph a = font->GlyphOf(U'A', 32.f);
    Font::Bitmap b = font->Rasterize(U'A', 32.f);
    EXPECT_EQ(b.width, a.x1 - a.x0) << "the bitmap fills the box the layout gives the glyph";
    EXPECT_EQ(b.height, a.y1 - a.y0);
    // Negative kerning pulls the V towards the A. A GPOS check that turned sound kerning away
    // would show here, though the font still loaded.
    EXPECT_LT(font->Kerning(U'A', U'V', 32.f), 0.f) << "pair kerning still read";
}

TEST(DamagedFonts, ACopyCutShortIsRefusedUnlessNothingReadIsMissing) {
    const FontBytes whole{ShippedFont()};
    // readEnd becomes the end of the furthest table that is read. It starts at the directory's end
    // because the directory is needed whatever the tables say.
    size_t readEnd = whole.DirectoryEnd();
    for (const char* tag : kReadTables) readEnd = std::max(readEnd, whole.Offset(tag) + whole.Length(tag));
    // The cuts sit on both sides of each boundary: inside and at the end of the header, one byte
    // short of the directory and complete, one byte short of readEnd and exactly at it.
    std::vector<size_t> cuts = {0, 3, 4, 11, 12, whole.DirectoryEnd() - 1, whole.DirectoryEnd(), readEnd - 1, readEnd,
                                whole.bytes.size() - 1};
    for (const char* tag : kReadTables) {
        cuts.push_back(whole.Offset(tag) + 1);
        cuts.push_back(whole.Offset(tag) + whole.Length(tag) / 2);
        cuts.push_back(whole.Offset(tag) + whole.Length(tag) - 1);
    }
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        std::vector<uint8_t> bytes(whole.bytes.begin(), whole.bytes.begin() + long(cut));
        std::string error;
        auto font = Font::FromBytes(std::move(bytes), error);
        // The expected outcome follows from readEnd alone. Every cut inside a listed table falls
        // below it, since even the last byte of a table lies before its end.
        if (cut < readEnd) {
            EXPECT_FALSE(font);
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_TRUE(font) << "only tables stb never reads were cut: " << error;
        }
        if (font) UseFont(*font);
    }
}

TEST(DamagedFonts, DamageInANamedPlaceIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* name;
        // Each damage edits a fresh, sound copy in place, so a case can find its target through
        // the directory before breaking it.
        std::function<void(FontBytes&)> damage;
        const char* expected;  // in the error
    };
    const Case cases[] = {
        {"not a font", [](FontBytes& f) { f.Put32(0, 0x12345678); }, "not a TrueType or OpenType font"},
        {"table count beyond the file", [](FontBytes& f) { f.Put16(4, 0xFFFF); }, "table directory is cut short"},
        {"glyf longer than the file",
         [](FontBytes& f) { f.Put32(f.Entry("glyf") + 12, uint32_t(f.bytes.size())); },
         "the glyf table reaches past the end of the file"},
        {"hmtx missing", [](FontBytes& f) { std::memcpy(&f.bytes[f.Entry("hmtx")], "hmtX", 4); },
         "the font has no hmtx table"},
        {"CFF outlines", [](FontBytes& f) { std::memcpy(&f.bytes[f.Entry("glyf")], "CFF ", 4); },
         "PostScript (CFF) outlines are not supported"},
        {"unknown location format", [](FontBytes& f) { f.Put16(f.Offset("head") + 50, 2); },
         "unknown glyph location format 2"},
        {"more glyphs than the metrics hold", [](FontBytes& f) { f.Put16(f.Offset("maxp") + 4, 0xFFFF); },
         "the hmtx table is too short for 65535 glyphs"},
        {"no horizontal metrics", [](FontBytes& f) { f.Put16(f.Offset("hhea") + 34, 0); },
         "numberOfHMetrics is 0"},
        {"ascent below descent", [](FontBytes& f) { f.Put16(f.Offset("hhea") + 4, 0xF000); }, "is not above the descent"},
        {"a glyph placed past glyf",
         [](FontBytes& f) { f.Put32(f.Offset("loca") + 4 * 36, uint32_t(f.Length("glyf")) + 100); },
         "glyph 36 lies past the end of the glyf table"},
        {"a glyph with more points than bytes",
         [](FontBytes& f) {
             // Its last end point claims 65535 points, and glyf ends 40 bytes into it.
             uint32_t g = f.First(false);
             // A simple glyph has a 10-byte header, then one 16-bit end point per contour. With 2
             // contours the last one is at + 10 + 2 = at + 12. End points count from 0, so 0xFFFE
             // stands for 65535 points.
             size_t at = f.Glyph(g);
             f.Put16(at + 10 + 2 * (f.U16(at) - 1), 0xFFFE);
             f.Put32(f.Entry("glyf") + 12, uint32_t(at - f.Offset("glyf")) + 40);
         },
         "its outline reads past the end of the glyf table"},
        {"a composite that contains itself",
         [](FontBytes& f) {
             // The first part's record follows the 10-byte header: flags at + 10, glyph index at +
             // 12. Naming g itself closes the loop at once.
             uint32_t g = f.First(true);
             f.Put16(f.Glyph(g) + 12, g);
         },
         "a composite glyph that contains itself"},
        {"a composite placed by matching points",
         [](FontBytes& f) {
             // Bit 1 of the part's flags says that its two arguments are x and y offsets. Cleared,
             // they are read as point numbers to be matched.
             size_t g = f.Glyph(f.First(true));
             f.Put16(g + 10, f.U16(g + 10) & ~2u);
         },
         "placed by matching points"},
        {"a composite part placed beyond 16-bit coordinates",
         [](FontBytes& f) {
             // The first composite whose first part has 16-bit offsets: moved right by 32767
             // units, its points would not fit stb's 16-bit vertices (undefined behaviour).
             for (uint32_t g = f.First(true);; ++g) {
                 // The loop has no upper bound and relies on the shipped font holding a composite
                 // of this kind.
                 const size_t at = f.Glyph(g);
                 if (f.U32(f.Offset("loca") + 4 * g) == f.U32(f.Offset("loca") + 4 * g + 4)) continue;
                 // Bit 0 of the flags says that the arguments are 16 bits wide. Only then is the x
                 // offset the two bytes at + 14; with 8-bit arguments the write would cover x and
                 // y together.
                 if (!(f.U16(at) & 0x8000) || !(f.U16(at + 10) & 1)) continue;
                 f.Put16(at + 14, 0x7FFF);
                 return;
             }
         },
         "a composite part placed outside the 16-bit coordinate range"},
        {"character map past cmap",
         [](FontBytes& f) { f.Put32(f.CharacterMap() + 4, uint32_t(f.Length("cmap")) + 8); },
         "the character map lies past the end of the cmap table"},
        {"character map groups past cmap",
         [](FontBytes& f) {
             size_t map = f.Offset("cmap") + f.U32(f.CharacterMap() + 4);
             // Format 12 keeps its group count at + 12, and a group takes 12 bytes. 0x00FFFFFF
             // groups would need about 201 million bytes, far more than cmap holds.
             f.Put32(map + 12, 0x00FFFFFF);
         },
         "the character map (cmap format 12) reads past the end of the cmap table"},
        {"character map in a format stb asserts on",
         [](FontBytes& f) { f.Put16(f.Offset("cmap") + f.U32(f.CharacterMap() + 4), 2); },
         "the character map (cmap format 2) is not supported"},
        {"kerning lookups past GPOS", [](FontBytes& f) { f.Put16(f.Offset("GPOS") + 8, 0xFFF0); },
         "the GPOS table's kerning reads past its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontBytes f{ShippedFont()};
        c.damage(f);
        std::string error;
        EXPECT_FALSE(Font::FromBytes(std::move(f.bytes), error));
        // Only part of the message is compared, and the checks do not stop the test, so every case
        // runs even after one fails.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error;
    }
}

// Random bytes over the tables stb reads, a few at a time: every copy is refused or read safely.
TEST(DamagedFonts, GarbledCopiesAreRefusedOrReadSafely) {
    const FontBytes whole{ShippedFont()};
    // The fixed seed gives the same damage on every run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(12);
    int refused = 0, accepted = 0;
    // 48 rounds over 8 tables give each table six.
    for (int round = 0; round < 48; ++round) {
        FontBytes f = whole;
        const char* tag = kReadTables[size_t(round) % std::size(kReadTables)];
        // Small tables and the start of large ones hold the counts and offsets that matter most.
        const size_t begin = f.Offset(tag), span = std::min<size_t>(f.Length(tag), round % 2 ? 4096 : 1u << 20);
        const int writes = 1 + int(random() % 8);
        // The right side is evaluated first, so the new byte is drawn before its position.
        // Splitting this line the other way round would change all the copies that follow.
        for (int w = 0; w < writes; ++w) f.bytes[begin + random() % span] = uint8_t(random());
        // Every sixth round also hits one byte of the directory, which can alter a tag, an offset
        // or a length. The header before byte 12 is left alone, so DirectoryEnd still gives the
        // true end.
        if (round % 6 == 5) f.bytes[12 + random() % (f.DirectoryEnd() - 12)] = uint8_t(random());
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + " in " + tag);
        std::string error;
        auto font = Font::FromBytes(std::move(f.bytes), error);
        if (!font) {
            EXPECT_FALSE(error.empty());
            ++refused;
            continue;
        }
        ++accepted;
        UseFont(*font);
    }
    // Both outcomes must occur: with no refusals the checks went untested, and with no acceptances
    // UseFont never ran on damaged bytes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

TEST(DamagedFonts, ARefusedFontLoadsAsNoAssetAndTheErrorNamesTheFile) {
    ContentFixture f;
    std::vector<uint8_t> bytes = ShippedFont();
    // Half the file still has a whole directory, but tables it lists now reach past the end. The
    // refusal therefore comes from a table check, whose message starts with "the".
    bytes.resize(bytes.size() / 2);
    f.Write("Fonts/Broken.ttf", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Resources::Load<Font>("Fonts/Broken"), nullptr);
    EXPECT_TRUE(f.world().logs().Contains(f.root() + "/Fonts/Broken.ttf: the ", LogLevel::Error));
    AssetRef<Font> ref(std::string("Fonts/Broken"));
    EXPECT_FALSE(ref) << "a text naming it has no font, and draws nothing";
}

}  // namespace
}  // namespace contenttest
