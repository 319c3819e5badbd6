// TrueTypeValidator: checks a font file before stb_truetype reads it.
//
//   TrueTypeValidator::Result r;
//   if (!TrueTypeValidator::Check(bytes, r, error)) refuse(error);   // error says what is wrong
//   stbtt_InitFont(&info, bytes.data(), r.fontStart);
//   // ... and never pass stb a glyph index outside 0..r.numGlyphs-1
//
// stb_truetype trusts its input: every offset it follows is read without a bounds check, so a
// truncated or damaged font makes it read outside the file, assert, or recurse without end. This
// walks everything stb reads for the calls Font makes (the table directory; head, hhea, maxp,
// hmtx, loca; each glyph's outline, composite references included; the character map stb picks;
// the kerning in kern and GPOS) and accepts the font only when every read stays inside its table
// and inside the file. Fonts with PostScript (CFF) outlines are refused: stb reads those with no
// bound at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TrueTypeValidator {
public:
    struct Result {
        int fontStart = 0;  // where the font's table directory begins (0 unless a collection)
        int numGlyphs = 0;  // glyph indices stb may be given: 0 .. numGlyphs - 1
    };
    // True when stb may read the first font of `data`; otherwise false with the reason.
    static bool Check(const std::vector<uint8_t>& data, Result& result, std::string& error);
};

}  // namespace engine
