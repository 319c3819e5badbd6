// fuzz_make_seeds: seeds that the checked-in files do not give directly, made at run time by
// scripts/fuzz into the corpus folders.
//
//   fuzz_make_seeds glb OUT_DIR MODEL.gltf...   each model again as a binary .glb (tinygltf)
//   fuzz_make_seeds fonts OUT_DIR               small TrueType fonts, one for each character map
//                                               format and kerning form the engine's reader takes
//
// The shipped fonts are 700 KB each: a fuzzer spends its time copying and walking them. The
// small fonts hold a few glyphs (simple, composite, empty) with every table the engine reads,
// so mutations land on the structures that matter.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace {

namespace fs = std::filesystem;

// ---- glb ------------------------------------------------------------------------------------

int MakeGlb(const fs::path& out, int count, char** models) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        tinygltf::TinyGLTF gltf;
        tinygltf::Model model;
        std::string err, warn;
        if (!gltf.LoadASCIIFromFile(&model, &err, &warn, models[i])) {
            std::fprintf(stderr, "fuzz_make_seeds: %s: %s\n", models[i], err.c_str());
            ++failures;
            continue;
        }
        const fs::path target = out / (fs::path(models[i]).stem().string() + ".glb");
        if (!gltf.WriteGltfSceneToFile(&model, target.string(), true, true, false, true)) {
            std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", target.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// ---- fonts ----------------------------------------------------------------------------------

// Big-endian bytes.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& s16(int v) { return u16(uint16_t(int16_t(v))); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& add(const Bytes& other) {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    Bytes& pad4() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    size_t size() const { return b.size(); }
    void put16(size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    }
};

struct Table {
    const char* tag;
    Bytes data;
};

// The table directory and the tables, each at a four-byte boundary.
Bytes Assemble(std::vector<Table> tables) {
    Bytes font;
    font.u32(0x00010000).u16(uint32_t(tables.size())).u16(0).u16(0).u16(0);
    size_t offset = 12 + 16 * tables.size();
    for (Table& t : tables) {
        font.u8(t.tag[0]).u8(t.tag[1]).u8(t.tag[2]).u8(t.tag[3]).u32(0).u32(uint32_t(offset)).u32(uint32_t(t.data.size()));
        offset += (t.data.size() + 3) / 4 * 4;
    }
    for (Table& t : tables) font.add(t.data.pad4());
    return font;
}

// Glyphs: 0 .notdef (a box), 1 "A" (a triangle with an off-curve point), 2 "B" (a composite of
// glyph 1 twice, the second scaled), 3 space (no outline).
Bytes SimpleBox() {
    Bytes g;
    g.s16(1).s16(50).s16(0).s16(450).s16(700);  // one contour, its box
    g.u16(3).u16(0);                             // last point 3, no instructions
    g.u8(1).u8(1).u8(1).u8(1);                   // all on the curve, long coordinates
    g.s16(50).s16(400).s16(0).s16(-400);         // x deltas
    g.s16(0).s16(0).s16(700).s16(0);             // y deltas
    return g;
}

Bytes SimpleTriangle() {
    Bytes g;
    g.s16(1).s16(0).s16(0).s16(600).s16(700);
    g.u16(3).u16(0);
    g.u8(1).u8(0).u8(1 | 8).u8(1);               // on, off, on repeated once (points 2 and 3)
    g.s16(0).s16(300).s16(300).s16(-300);        // x deltas
    g.s16(0).s16(700).s16(-700).s16(0);          // y deltas
    return g;
}

Bytes Composite() {
    Bytes g;
    g.s16(-1).s16(0).s16(0).s16(700).s16(700);
    g.u16(0x0001 | 0x0002 | 0x0020).u16(1).s16(0).s16(0);     // words, x/y values, more
    g.u16(0x0002 | 0x0008).u16(1).u8(100).u8(20).u16(0x2000);  // bytes, x/y values, scale 0.5
    return g;
}

struct Glyphs {
    Bytes glyf, loca;
};

Glyphs GlyphTables(bool longOffsets) {
    std::vector<Bytes> outlines = {SimpleBox(), SimpleTriangle(), Composite(), Bytes()};
    Glyphs t;
    uint32_t at = 0;
    for (const Bytes& o : outlines) {
        longOffsets ? t.loca.u32(at) : t.loca.u16(at / 2);
        t.glyf.add(o);
        while (t.glyf.size() % 4) t.glyf.u8(0);
        at = uint32_t(t.glyf.size());
    }
    longOffsets ? t.loca.u32(at) : t.loca.u16(at / 2);
    return t;
}

Bytes Head(bool longOffsets) {
    Bytes h;
    h.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(1000);
    h.u32(0).u32(0).u32(0).u32(0);                 // created, modified
    h.s16(0).s16(0).s16(700).s16(700);             // box of all glyphs
    h.u16(0).u16(8).s16(2).s16(longOffsets ? 1 : 0).s16(0);
    return h;
}

Bytes Hhea(int longMetrics) {
    Bytes h;
    h.u32(0x00010000).s16(800).s16(-200).s16(90).u16(700).s16(0).s16(0).s16(700);
    h.s16(1).s16(0).s16(0).s16(0).s16(0).s16(0).s16(0).s16(0).u16(uint32_t(longMetrics));
    return h;
}

Bytes Maxp() { return Bytes().u32(0x00005000).u16(4); }

// Three long metrics and one side bearing: the last glyph reads the last advance.
Bytes Hmtx() { return Bytes().u16(500).s16(50).u16(600).s16(0).u16(700).s16(0).s16(0); }

// One encoding record (platform, encoding) pointing at `subtable`.
Bytes Cmap(uint32_t platform, uint32_t encoding, const Bytes& subtable) {
    Bytes c;
    c.u16(0).u16(1).u16(platform).u16(encoding).u32(12);
    return c.add(subtable);
}

Bytes Format4() {
    // Segments: space -> 3 (delta), A..B -> 1, 2 (through the glyph array), U+AC00 -> 1 (delta), the end.
    const uint32_t ends[] = {0x20, 0x42, 0xAC00, 0xFFFF}, starts[] = {0x20, 0x41, 0xAC00, 0xFFFF};
    const int deltas[] = {3 - 0x20, 0, 1 - 0xAC00, 1};
    const uint32_t segments = 4;
    Bytes s;
    s.u16(4).u16(0).u16(0).u16(2 * segments).u16(8).u16(2).u16(0);
    for (uint32_t e : ends) s.u16(e);
    s.u16(0);
    for (uint32_t st : starts) s.u16(st);
    for (int d : deltas) s.s16(d);
    // idRangeOffset: only the A..B segment uses the glyph array, which follows the 4 offsets.
    // From the A..B segment's own entry (the second of four) to the array's start: 3 entries.
    s.u16(0).u16(2 * 3).u16(0).u16(0);
    s.u16(1).u16(2);
    s.put16(2, uint32_t(s.size()));
    return s;
}

Bytes Format12(uint32_t format) {
    struct Group {
        uint32_t start, end, glyph;
    };
    const Group groups[] = {{0x20, 0x20, 3}, {0x41, 0x42, 1}, {0x1F600, 0x1F602, 2}};
    Bytes s;
    s.u16(format).u16(0).u32(16 + 12 * 3).u32(0).u32(3);
    for (const Group& g : groups) s.u32(g.start).u32(g.end).u32(g.glyph);
    return s;
}

Bytes Format6() {
    Bytes s;
    s.u16(6).u16(0).u16(0).u16(0x41).u16(3).u16(1).u16(2).u16(1);
    s.put16(2, uint32_t(s.size()));
    return s;
}

Bytes Format0() {
    Bytes s;
    s.u16(0).u16(262).u16(0);
    for (int c = 0; c < 256; ++c) s.u8(c == 0x20 ? 3 : c == 'A' ? 1 : c == 'B' ? 2 : 0);
    return s;
}

// A horizontal format 0 kern table: A-B and B-A.
Bytes Kern() {
    Bytes k;
    k.u16(0).u16(1);
    k.u16(0).u16(6 + 8 + 2 * 6).u16(1);
    k.u16(2).u16(12).u16(1).u16(0);
    k.u16(1).u16(2).s16(-80);
    k.u16(2).u16(1).s16(-40);
    return k;
}

// GPOS with one pair adjustment lookup of two subtables: format 1 (pairs, coverage format 1)
// and format 2 (classes, coverage format 2, class definitions of formats 1 and 2).
Bytes Gpos() {
    Bytes pair1;
    pair1.u16(1).u16(0).u16(4).u16(0).u16(1).u16(0);  // coverage and pair set offsets set below
    const size_t coverage1 = pair1.size();
    pair1.u16(1).u16(1).u16(1);                         // coverage format 1: glyph 1
    const size_t pairSet = pair1.size();
    pair1.u16(1).u16(2).s16(-70);                       // glyph 1 then 2: -70
    pair1.put16(2, uint32_t(coverage1));
    pair1.put16(10, uint32_t(pairSet));

    Bytes pair2;
    pair2.u16(2).u16(0).u16(4).u16(0).u16(0).u16(0).u16(2).u16(2);
    pair2.s16(0).s16(0).s16(0).s16(-30);                // class records: [0][1] = 0, [1][1] = -30
    const size_t coverage2 = pair2.size();
    pair2.u16(2).u16(1).u16(1).u16(2).u16(0);           // coverage format 2: glyphs 1..2
    const size_t classes1 = pair2.size();
    pair2.u16(1).u16(1).u16(2).u16(1).u16(1);           // class format 1: glyphs 1, 2 in class 1
    const size_t classes2 = pair2.size();
    pair2.u16(2).u16(1).u16(1).u16(2).u16(1);           // class format 2: glyphs 1..2 in class 1
    pair2.put16(2, uint32_t(coverage2));
    pair2.put16(8, uint32_t(classes1));
    pair2.put16(10, uint32_t(classes2));

    Bytes lookup;
    lookup.u16(2).u16(0).u16(2).u16(10).u16(uint32_t(10 + pair1.size()));
    lookup.add(pair1).add(pair2);
    Bytes list;
    list.u16(1).u16(4).add(lookup);
    Bytes g;
    g.u16(1).u16(0).u16(0).u16(0).u16(10).add(list);
    return g;
}

struct FontSeed {
    const char* name;
    Bytes cmap;
    bool longOffsets;
    int kerning;  // 0 none, 1 kern, 2 GPOS
};

Bytes MakeFont(const FontSeed& seed) {
    Glyphs glyphs = GlyphTables(seed.longOffsets);
    std::vector<Table> tables = {{"cmap", seed.cmap}, {"glyf", glyphs.glyf}, {"head", Head(seed.longOffsets)},
                                 {"hhea", Hhea(3)},   {"hmtx", Hmtx()},      {"loca", glyphs.loca},
                                 {"maxp", Maxp()}};
    if (seed.kerning == 1) tables.push_back({"kern", Kern()});
    if (seed.kerning == 2) tables.insert(tables.begin(), {"GPOS", Gpos()});
    return Assemble(std::move(tables));
}

// A collection of one font: the font's own offsets count from the file's start, so the font is
// placed after the collection header and its table offsets moved by as much.
Bytes Collection(const Bytes& font) {
    const uint32_t shift = 16;
    Bytes c;
    c.u8('t').u8('t').u8('c').u8('f').u32(0x00010000).u32(1).u32(shift);
    Bytes moved = font;
    const uint32_t tables = uint32_t(font.b[4]) << 8 | font.b[5];
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t at = 12 + 16 * i + 8;
        const uint32_t offset = uint32_t(font.b[at]) << 24 | uint32_t(font.b[at + 1]) << 16 |
                                uint32_t(font.b[at + 2]) << 8 | font.b[at + 3];
        const uint32_t v = offset + shift;
        moved.b[at] = uint8_t(v >> 24);
        moved.b[at + 1] = uint8_t(v >> 16);
        moved.b[at + 2] = uint8_t(v >> 8);
        moved.b[at + 3] = uint8_t(v);
    }
    return c.add(moved);
}

bool Write(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.b.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int MakeFonts(const fs::path& out) {
    const FontSeed seeds[] = {
        {"windows-format4-kern", Cmap(3, 1, Format4()), false, 1},
        {"windows-format12-gpos", Cmap(3, 10, Format12(12)), true, 2},
        {"unicode-format13", Cmap(0, 4, Format12(13)), true, 0},
        {"unicode-format6-kern", Cmap(0, 3, Format6()), false, 1},
        {"unicode-format0", Cmap(0, 0, Format0()), true, 2},
    };
    bool ok = true;
    for (const FontSeed& seed : seeds) ok = Write(out / (std::string(seed.name) + ".ttf"), MakeFont(seed)) && ok;
    ok = Write(out / "collection.ttc", Collection(MakeFont(seeds[0]))) && ok;
    if (!ok) std::fprintf(stderr, "fuzz_make_seeds: cannot write the fonts into %s\n", out.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 2 ? argv[1] : "";
    if (kind != "glb" && kind != "fonts") {
        std::fprintf(stderr, "usage: fuzz_make_seeds glb OUT_DIR MODEL.gltf... | fonts OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    return kind == "glb" ? MakeGlb(out, argc - 3, argv + 3) : MakeFonts(out);
}
