// [SECTION] index
//   Span        bounds-checked big-endian reads inside one table
//   directory   the font's start, its table directory, the tables stb looks up
//   metrics     head, maxp, hhea, hmtx, loca
//   glyphs      simple and composite outlines, read the way stb reads them, and where a
//               composite places its parts
//   cmap        the character map stb picks and the subtable formats it reads
//   kerning     kern, and the pair adjustments of GPOS
//   Check
//
// Each check mirrors a read of stb_truetype (v1.26): where stb follows an offset or walks an
// array, the same offset and the same length are checked here, within the table they belong
// to. When stb would read a field only to ignore it, the field is still checked (it reads it).
#include "engine/content/TrueTypeValidator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr uint64_t kMaxFileSize = uint64_t(1) << 30;  // stb keeps offsets in ints
// stb builds each outline in memory; a composite glyph may repeat its parts, so the points one
// glyph expands to are bounded, and so is the nesting (stb recurses once per level).
constexpr uint64_t kMaxGlyphVertices = uint64_t(1) << 17;
constexpr int kMaxCompositeDepth = 16;

uint32_t Tag(const char* t) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// ---- Span -----------------------------------------------------------------------------------

// A table (or the file). A read past its end returns 0 and marks the span failed for good, so
// a check reads as straight-line code and asks ok() at the points where it reports.
class Span {
public:
    Span() = default;
    Span(const uint8_t* base, uint64_t size) : base_(base), size_(size) {}

    uint64_t size() const { return size_; }
    bool ok() const { return ok_; }
    // That the `n` bytes at `at` lie inside.
    bool Need(uint64_t at, uint64_t n) {
        if (at > size_ || n > size_ - at) ok_ = false;
        return ok_;
    }
    uint8_t u8(uint64_t at) { return Need(at, 1) ? base_[at] : 0; }
    uint16_t u16(uint64_t at) { return Need(at, 2) ? uint16_t(base_[at] << 8 | base_[at + 1]) : 0; }
    int16_t s16(uint64_t at) { return int16_t(u16(at)); }
    uint32_t u32(uint64_t at) {
        if (!Need(at, 4)) return 0;
        return uint32_t(base_[at]) << 24 | uint32_t(base_[at + 1]) << 16 | uint32_t(base_[at + 2]) << 8 |
               uint32_t(base_[at + 3]);
    }

private:
    const uint8_t* base_ = nullptr;
    uint64_t size_ = 0;
    bool ok_ = true;
};

// The box of a glyph's outline as stb builds it: every point, and 0 (stb's line and move
// vertices carry a control point of 0, and composites move those too).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void Add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// A part of a composite glyph and the matrix stb places it with (stb's mtx[0..5]).
struct Placement {
    uint16_t glyph = 0;
    float m[6] = {1, 0, 0, 1, 0, 0};
};

struct Table {
    const char* tag = "";
    uint64_t offset = 0, length = 0;
    bool present() const { return offset != 0; }  // stb reads offset 0 as "absent"
};

class Checker {
public:
    Checker(const std::vector<uint8_t>& data, std::string& error) : data_(data), error_(error) {}
    bool Run(TrueTypeValidator::Result& result);

private:
    bool Fail(std::string what) {
        error_ = std::move(what);
        return false;
    }
    Span SpanOf(const Table& t) const { return Span(data_.data() + t.offset, t.length); }

    bool FindFont();
    bool ReadDirectory();
    bool FindTable(const char* tag, Table& out);
    bool CheckMetrics();
    bool CheckGlyphs();
    bool CheckGlyph(int glyph, uint64_t at);
    bool CheckComposites();
    bool Expand(int glyph, int depth);
    bool Place(int glyph, const Placement& placement, const Box& part, Box& into);
    bool CheckCharacterMap();
    bool CheckKern();
    bool CheckGpos();

    const std::vector<uint8_t>& data_;
    std::string& error_;
    uint64_t fontStart_ = 0;
    uint64_t numTables_ = 0;
    Table cmap_{"cmap"}, loca_{"loca"}, head_{"head"}, glyf_{"glyf"}, hhea_{"hhea"}, hmtx_{"hmtx"},
        kern_{"kern"}, gpos_{"GPOS"}, maxp_{"maxp"};
    int numGlyphs_ = 0;
    int locFormat_ = 0;

    // Per glyph: the vertices stb allocates for it (simple) and its parts (composite), and the
    // box of its outline.
    std::vector<uint64_t> vertices_;
    std::vector<std::vector<Placement>> parts_;
    std::vector<Box> boxes_;
    std::vector<uint8_t> state_;   // 0 not seen, 1 being expanded, 2 done
    std::vector<uint8_t> height_;  // nesting levels below a done glyph
    std::vector<uint8_t> flags_;   // scratch for one outline's point flags
};

// ---- directory ------------------------------------------------------------------------------

bool Checker::FindFont() {
    Span file(data_.data(), data_.size());
    const uint32_t tag = file.u32(0);
    // The tags stb accepts as one font; stb then reads the tables, whatever the outlines are.
    const bool single = tag == 0x31000000 || tag == Tag("typ1") || tag == Tag("OTTO") || tag == 0x00010000 ||
                        tag == Tag("true");
    if (!file.ok() || (!single && tag != Tag("ttcf"))) return Fail("not a TrueType or OpenType font");
    if (tag == Tag("ttcf")) {
        const uint32_t version = file.u32(4);
        if (version != 0x00010000 && version != 0x00020000)
            return Fail("not a TrueType or OpenType font (unknown collection version)");
        if (file.u32(8) == 0) return Fail("a font collection that holds no font");
        fontStart_ = file.u32(12);
        if (!file.ok()) return Fail("the font collection's header is cut short");
    }
    if (!file.Need(fontStart_, 12)) return Fail("the font's header is cut short");
    return true;
}

bool Checker::ReadDirectory() {
    Span file(data_.data(), data_.size());
    numTables_ = file.u16(fontStart_ + 4);
    if (!file.Need(fontStart_ + 12, 16 * numTables_)) return Fail("the table directory is cut short");
    return true;
}

bool Checker::FindTable(const char* tag, Table& out) {
    Span file(data_.data(), data_.size());
    // The first entry with the tag, as stb takes it.
    for (uint64_t i = 0; i < numTables_; ++i) {
        const uint64_t entry = fontStart_ + 12 + 16 * i;
        if (file.u32(entry) != Tag(tag)) continue;
        out.offset = file.u32(entry + 8);
        out.length = file.u32(entry + 12);
        if (out.present() && !file.Need(out.offset, out.length))
            return Fail(std::string("the ") + tag + " table reaches past the end of the file");
        return true;
    }
    out.offset = out.length = 0;
    return true;
}

// ---- metrics --------------------------------------------------------------------------------

bool Checker::CheckMetrics() {
    if (head_.length < 54) return Fail("the head table is cut short");
    if (hhea_.length < 36) return Fail("the hhea table is cut short");
    if (maxp_.length < 6) return Fail("the maxp table is cut short");
    Span head = SpanOf(head_), hhea = SpanOf(hhea_), maxp = SpanOf(maxp_);

    locFormat_ = head.u16(50);
    if (locFormat_ > 1) return Fail("unknown glyph location format " + std::to_string(locFormat_) + " in head");
    numGlyphs_ = maxp.u16(4);
    if (numGlyphs_ == 0) return Fail("the font has no glyphs (maxp)");

    // Pixel sizes are divided by ascent - descent.
    const int ascent = hhea.s16(4), descent = hhea.s16(6);
    if (ascent <= descent)
        return Fail("hhea: the ascent " + std::to_string(ascent) + " is not above the descent " + std::to_string(descent));
    // Glyphs past the long metrics read the last advance and their own side bearing.
    const uint64_t longMetrics = hhea.u16(34);
    if (longMetrics == 0) return Fail("hhea: no horizontal metrics (numberOfHMetrics is 0)");
    const uint64_t glyphs = uint64_t(numGlyphs_);
    const uint64_t hmtxNeeded =
        glyphs <= longMetrics ? 4 * glyphs : 4 * longMetrics + 2 * (glyphs - longMetrics);
    if (hmtx_.length < hmtxNeeded)
        return Fail("the hmtx table is too short for " + std::to_string(numGlyphs_) + " glyphs");

    if (loca_.length < (glyphs + 1) * (locFormat_ == 0 ? 2 : 4))
        return Fail("the loca table is too short for " + std::to_string(numGlyphs_) + " glyphs");
    return true;
}

// ---- glyphs ---------------------------------------------------------------------------------

bool Checker::CheckGlyphs() {
    Span loca = SpanOf(loca_);
    vertices_.assign(size_t(numGlyphs_), 0);
    parts_.assign(size_t(numGlyphs_), {});
    boxes_.assign(size_t(numGlyphs_), {});
    for (int g = 0; g < numGlyphs_; ++g) {
        const uint64_t i = uint64_t(g);
        const uint64_t start = locFormat_ == 0 ? uint64_t(loca.u16(2 * i)) * 2 : loca.u32(4 * i);
        const uint64_t end = locFormat_ == 0 ? uint64_t(loca.u16(2 * i + 2)) * 2 : loca.u32(4 * i + 4);
        if (start == end) continue;  // no outline (a space)
        if (!CheckGlyph(g, start)) return false;
    }
    return CheckComposites();
}

bool Checker::CheckGlyph(int g, uint64_t at) {
    Span glyf = SpanOf(glyf_);
    const std::string name = "glyph " + std::to_string(g);
    if (!glyf.Need(at, 10)) return Fail(name + " lies past the end of the glyf table");
    const int contours = glyf.s16(at);
    if (contours > 0) {
        const uint64_t endPoints = at + 10;
        const uint64_t instructions = glyf.u16(endPoints + 2 * uint64_t(contours));
        const uint64_t points = 1 + uint64_t(glyf.u16(endPoints + 2 * uint64_t(contours - 1)));
        uint64_t p = endPoints + 2 * uint64_t(contours) + 2 + instructions;
        // Flags with their repeat counts, then the x and the y coordinates they size.
        flags_.assign(points, 0);
        uint8_t flag = 0;
        unsigned repeat = 0;
        for (uint64_t i = 0; i < points && glyf.ok(); ++i) {
            if (repeat == 0) {
                flag = glyf.u8(p++);
                if (flag & 8) repeat = glyf.u8(p++);
            } else {
                --repeat;
            }
            flags_[i] = flag;
        }
        const uint64_t xs = p;
        for (uint8_t f : flags_) p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        const uint64_t ys = p;
        for (uint8_t f : flags_) p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        if (!glyf.ok() || !glyf.Need(at, p - at)) return Fail(name + ": its outline reads past the end of the glyf table");
        // The points as stb adds them up: 16-bit sums of the deltas.
        std::vector<int16_t> x(points), y(points);
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            uint64_t q = axis == 0 ? xs : ys;
            int32_t sum = 0;
            for (uint64_t i = 0; i < points; ++i) {
                const uint8_t f = flags_[i];
                if (f & shortBit) {
                    const int32_t d = glyf.u8(q++);
                    sum += (f & sameBit) ? d : -d;
                } else if (!(f & sameBit)) {
                    sum += glyf.s16(q);
                    q += 2;
                }
                (axis == 0 ? x : y)[i] = int16_t(uint16_t(uint32_t(sum)));
            }
        }
        Box& box = boxes_[size_t(g)];
        for (uint64_t i = 0; i < points; ++i) box.Add(x[i], y[i]);

        // stb's walk over the contours: it reads one end point per contour it starts, and the
        // point after an off-curve start.
        uint64_t nextMove = 0, started = 0;
        for (uint64_t i = 0; i < points; ++i) {
            if (i != nextMove) continue;
            if (started >= uint64_t(contours)) return Fail(name + ": its contours do not match its points");
            if (!(flags_[i] & 1)) {
                if (i + 1 >= points) return Fail(name + ": a contour starts off the curve at its last point");
                if (flags_[i + 1] & 1) ++i;
            }
            nextMove = 1 + uint64_t(glyf.u16(endPoints + 2 * started));
            ++started;
        }
        vertices_[size_t(g)] = points + 2 * uint64_t(contours);
        return true;
    }
    if (contours < 0) {
        uint64_t p = at + 10;
        for (bool more = true; more;) {
            const uint16_t flags = glyf.u16(p);
            Placement part;
            part.glyph = glyf.u16(p + 2);
            if (!glyf.ok()) return Fail(name + ": its composite parts read past the end of the glyf table");
            // Placing a part by matching points is not implemented in stb (it asserts).
            if (!(flags & 2)) return Fail(name + ": a composite part placed by matching points (not supported)");
            p += 4;
            const auto s8 = [&](uint64_t q) { return float(int8_t(glyf.u8(q))); };
            const auto f2dot14 = [&](uint64_t q) { return float(glyf.s16(q)) / 16384.0f; };
            if (flags & 1) {
                part.m[4] = glyf.s16(p);
                part.m[5] = glyf.s16(p + 2);
                p += 4;
            } else {
                part.m[4] = s8(p);
                part.m[5] = s8(p + 1);
                p += 2;
            }
            if (flags & 8) {
                part.m[0] = part.m[3] = f2dot14(p);
                p += 2;
            } else if (flags & 0x40) {
                part.m[0] = f2dot14(p);
                part.m[3] = f2dot14(p + 2);
                p += 4;
            } else if (flags & 0x80) {
                for (int k = 0; k < 4; ++k) part.m[k] = f2dot14(p + 2 * uint64_t(k));
                p += 8;
            }
            if (!glyf.ok() || !glyf.Need(at, p - at))
                return Fail(name + ": its composite parts read past the end of the glyf table");
            parts_[size_t(g)].push_back(part);
            more = flags & 0x20;
        }
    }
    return true;
}

bool Checker::CheckComposites() {
    state_.assign(size_t(numGlyphs_), 0);
    height_.assign(size_t(numGlyphs_), 0);
    for (int g = 0; g < numGlyphs_; ++g)
        if (!parts_[size_t(g)].empty() && !Expand(g, 0)) return false;
    return true;
}

// Adds up the vertices a composite expands to and how deep it nests; stb recurses into each
// part and would never return from a glyph that contains itself.
bool Checker::Expand(int g, int depth) {
    const size_t i = size_t(g);
    if (state_[i] == 2) {
        if (depth + height_[i] > kMaxCompositeDepth)
            return Fail("composite glyphs nest more than " + std::to_string(kMaxCompositeDepth) + " deep");
        return true;
    }
    if (state_[i] == 1) return Fail("glyph " + std::to_string(g) + ": a composite glyph that contains itself");
    if (depth > kMaxCompositeDepth)
        return Fail("composite glyphs nest more than " + std::to_string(kMaxCompositeDepth) + " deep");
    state_[i] = 1;
    uint64_t total = 0;
    uint8_t height = 0;
    Box box;
    for (const Placement& placement : parts_[i]) {
        const uint16_t part = placement.glyph;
        if (part >= numGlyphs_) continue;  // stb reads a part past the last glyph as empty
        if (!parts_[part].empty() && !Expand(part, depth + 1)) return false;
        total += vertices_[part];
        height = std::max<uint8_t>(height, uint8_t(parts_[part].empty() ? 1 : height_[part] + 1));
        if (total > kMaxGlyphVertices)
            return Fail("glyph " + std::to_string(g) + ": its composite parts expand to too many points");
        if (vertices_[part] > 0 && !Place(g, placement, boxes_[part], box)) return false;
    }
    boxes_[i] = box;
    vertices_[i] = total;
    height_[i] = height;
    state_[i] = 2;
    return true;
}

// stb moves every vertex of a part by its matrix, scaled by the lengths of the matrix's columns,
// and stores the result in 16 bits: a result outside that range is undefined behaviour (and a
// wild outline). The map is affine, so the corners of the part's box bound every vertex; one
// unit of margin covers the float rounding between a corner and the points inside.
bool Checker::Place(int g, const Placement& p, const Box& part, Box& into) {
    const float* m = p.m;
    const float mx = std::sqrt(m[0] * m[0] + m[1] * m[1]), my = std::sqrt(m[2] * m[2] + m[3] * m[3]);
    for (float x : {part.x0, part.x1}) {
        for (float y : {part.y0, part.y1}) {
            const float px = mx * (m[0] * x + m[2] * y + m[4]);
            const float py = my * (m[1] * x + m[3] * y + m[5]);
            if (!(std::fabs(px) <= 32767.f && std::fabs(py) <= 32767.f))
                return Fail("glyph " + std::to_string(g) + ": a composite part placed outside the 16-bit coordinate range");
            into.Add(std::trunc(px), std::trunc(py));
        }
    }
    return true;
}

// ---- cmap -----------------------------------------------------------------------------------

bool Checker::CheckCharacterMap() {
    Span cmap = SpanOf(cmap_);
    const uint64_t records = cmap.u16(2);
    if (!cmap.Need(4, 8 * records)) return Fail("the cmap table's list of character maps is cut short");
    // stb keeps the last Unicode map it meets: Windows BMP or full repertoire, or any Unicode one.
    uint64_t chosen = 0;
    bool found = false;
    for (uint64_t i = 0; i < records; ++i) {
        const uint64_t record = 4 + 8 * i;
        const uint16_t platform = cmap.u16(record), encoding = cmap.u16(record + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            chosen = cmap.u32(record + 4);
            found = true;
        }
    }
    if (!found) return Fail("the font has no Unicode character map (cmap)");
    if (!cmap.Need(chosen, 2)) return Fail("the character map lies past the end of the cmap table");

    const uint16_t format = cmap.u16(chosen);
    const std::string where = "the character map (cmap format " + std::to_string(format) + ")";
    switch (format) {
        case 0:
            cmap.Need(chosen, 6);
            cmap.Need(chosen, cmap.u16(chosen + 2));
            break;
        case 6:
            cmap.Need(chosen, 10 + 2 * uint64_t(cmap.u16(chosen + 8)));
            break;
        case 4: {
            const uint64_t segments = cmap.u16(chosen + 6) >> 1;
            const uint64_t searchRange = cmap.u16(chosen + 8) >> 1;
            const uint64_t rangeShift = cmap.u16(chosen + 12) >> 1;
            // stb's binary search trusts searchRange and rangeShift: the segment it lands on is at
            // most rangeShift + searchRange, whatever the segment count says.
            const uint64_t lastItem = rangeShift + searchRange;
            const uint64_t ends = chosen + 14, starts = chosen + 16 + 2 * segments;
            const uint64_t rangeOffsets = chosen + 16 + 6 * segments;
            if (!cmap.Need(rangeOffsets, 2 * lastItem + 2) || !cmap.Need(ends, 2 * lastItem + 2)) break;
            for (uint64_t item = 0; item <= lastItem; ++item) {
                const uint64_t first = cmap.u16(starts + 2 * item), last = cmap.u16(ends + 2 * item);
                const uint64_t rangeOffset = cmap.u16(rangeOffsets + 2 * item);
                if (rangeOffset == 0 || first > last) continue;
                if (!cmap.Need(rangeOffsets + 2 * item + rangeOffset, 2 * (last - first) + 2)) break;
            }
            break;
        }
        case 12:
        case 13:
            cmap.Need(chosen, 16 + 12 * uint64_t(cmap.u32(chosen + 12)));
            break;
        default:
            // stb asserts on every other format.
            return Fail(where + " is not supported");
    }
    if (!cmap.ok()) return Fail(where + " reads past the end of the cmap table");
    return true;
}

// ---- kerning --------------------------------------------------------------------------------

bool Checker::CheckKern() {
    Span kern = SpanOf(kern_);
    // Only the first subtable, and only when it is horizontal format 0.
    if (kern.u16(2) >= 1 && kern.u16(8) == 1) kern.Need(18, 6 * uint64_t(kern.u16(10)));
    if (!kern.ok()) return Fail("the kern table reads past its end");
    return true;
}

// The largest coverage index a coverage table can give, or -1 when it gives none.
int64_t LargestCoverageIndex(Span& s, uint64_t at) {
    const uint16_t format = s.u16(at);
    const uint64_t count = s.u16(at + 2);
    if (format == 1) {
        s.Need(at + 4, 2 * count);
        return int64_t(count) - 1;
    }
    if (format != 2) return -1;
    s.Need(at + 4, 6 * count);
    int64_t largest = -1;
    for (uint64_t r = 0; r < count && s.ok(); ++r) {
        const uint64_t record = at + 4 + 6 * r;
        const int64_t first = s.u16(record), last = s.u16(record + 2), index = s.u16(record + 4);
        if (first <= last) largest = std::max(largest, index + last - first);
    }
    return largest;
}

void CheckClassDefinition(Span& s, uint64_t at) {
    const uint16_t format = s.u16(at);
    if (format == 1) s.Need(at + 6, 2 * uint64_t(s.u16(at + 4)));
    if (format == 2) s.Need(at + 4, 6 * uint64_t(s.u16(at + 2)));
}

bool Checker::CheckGpos() {
    Span gpos = SpanOf(gpos_);
    const uint16_t major = gpos.u16(0), minor = gpos.u16(2);
    if (!gpos.ok()) return Fail("the GPOS table is cut short");
    if (major != 1 || minor != 0) return true;  // stb reads no further
    const uint64_t lookups = gpos.u16(8);
    const uint64_t lookupCount = gpos.u16(lookups);
    gpos.Need(lookups + 2, 2 * lookupCount);
    for (uint64_t i = 0; i < lookupCount && gpos.ok(); ++i) {
        const uint64_t lookup = lookups + gpos.u16(lookups + 2 + 2 * i);
        const uint16_t type = gpos.u16(lookup);
        const uint64_t subtables = gpos.u16(lookup + 4);
        if (type != 2) continue;  // only pair adjustments
        for (uint64_t k = 0; k < subtables && gpos.ok(); ++k) {
            const uint64_t table = lookup + gpos.u16(lookup + 6 + 2 * k);
            const uint16_t format = gpos.u16(table);
            const int64_t largestIndex = LargestCoverageIndex(gpos, table + gpos.u16(table + 2));
            if (largestIndex < 0) continue;
            if (format != 1 && format != 2) continue;
            // Only advances of the first glyph (value formats 4 and 0) are read further.
            const uint16_t valueFormat1 = gpos.u16(table + 4), valueFormat2 = gpos.u16(table + 6);
            if (valueFormat1 != 4 || valueFormat2 != 0) continue;
            if (format == 1) {
                // stb reads the pair set's offset and its count before it compares the coverage
                // index with the number of pair sets.
                const int64_t pairSets = gpos.u16(table + 8);
                for (int64_t c = 0; c <= largestIndex && gpos.ok(); ++c) {
                    const uint64_t pairSet = table + gpos.u16(table + 10 + 2 * uint64_t(c));
                    const uint64_t pairs = gpos.u16(pairSet);
                    if (c < pairSets) gpos.Need(pairSet + 2, 4 * pairs);
                }
            } else {
                CheckClassDefinition(gpos, table + gpos.u16(table + 8));
                CheckClassDefinition(gpos, table + gpos.u16(table + 10));
                const uint64_t class1 = gpos.u16(table + 12), class2 = gpos.u16(table + 14);
                gpos.Need(table + 16, 2 * class1 * class2);
            }
        }
    }
    if (!gpos.ok()) return Fail("the GPOS table's kerning reads past its end");
    return true;
}

// ---- Check ----------------------------------------------------------------------------------

bool Checker::Run(TrueTypeValidator::Result& result) {
    if (data_.size() > kMaxFileSize) return Fail("the font file is larger than 1 GiB");
    if (!FindFont() || !ReadDirectory()) return false;
    for (Table* t : {&cmap_, &loca_, &head_, &glyf_, &hhea_, &hmtx_, &kern_, &gpos_, &maxp_})
        if (!FindTable(t->tag, *t)) return false;
    if (!glyf_.present()) {
        Table cff{"CFF "};
        if (!FindTable(cff.tag, cff)) return false;
        if (cff.present()) return Fail("PostScript (CFF) outlines are not supported; use a font with TrueType outlines");
        return Fail("the font has no glyf table (no outlines)");
    }
    for (const Table* t : {&cmap_, &loca_, &head_, &hhea_, &hmtx_, &maxp_})
        if (!t->present()) return Fail(std::string("the font has no ") + t->tag + " table");
    if (!CheckMetrics() || !CheckGlyphs() || !CheckCharacterMap()) return false;
    if (gpos_.present() ? !CheckGpos() : kern_.present() && !CheckKern()) return false;
    result.fontStart = int(fontStart_);
    result.numGlyphs = numGlyphs_;
    return true;
}

}  // namespace

bool TrueTypeValidator::Check(const std::vector<uint8_t>& data, Result& result, std::string& error) {
    return Checker(data, error).Run(result);
}

}  // namespace engine
