// Fuzz target: TrueType fonts as the engine reads and draws them: Font::FromBytes (which checks
// every table stb_truetype reads), then line metrics, glyph boxes, kerning, line widths and
// bitmaps at small, usual and huge sizes, for letters, marks, symbols, the game's Korean labels,
// code points no font has, and the edges of the code space.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/content/Font.h"
#include "fuzz/FuzzSupport.h"

namespace {

const char32_t kCodePoints[] = {0,       U' ',     U'A',    U'V',     U'g',     U'0',    U'\u00C5', U'\u0301',
                                U'\u03A9', U'\u0416', U'\u20AC', U'\uAC00', U'\uD55C', U'\uFFFD', U'\uFFFF',
                                0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};
const float kPixelHeights[] = {0.f, 1.f, 24.f, 300.f, 5000.f, -3.f, std::nanf("")};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::unique_ptr<engine::Font> font = engine::Font::FromBytes(std::vector<uint8_t>(data, data + size), error);
    if (!font) {
        if (std::getenv("STAMPEDE_FUZZ_LOGS")) std::fprintf(stderr, "refused: %s\n", error.c_str());
        return 0;
    }
    for (float px : kPixelHeights) {
        (void)font->LineMetrics(px);
        (void)font->MeasureLine("AVAWAToYa fi \u00C5\u00E9 \u03A9\u03A3 \u0416\u0449 \u20AC\u2192 \uC810\uC218 \xFF\xFE", px);
        for (char32_t left : kCodePoints) {
            (void)font->GlyphOf(left, px);
            (void)font->Kerning(left, U'V', px);
            (void)font->Kerning(U'A', left, px);
        }
    }
    // Bitmaps cost the most: a letter, a composite, the space, a Korean syllable, an emoji and a
    // code point past Unicode. A damaged font's glyph may cover the largest bitmap allowed (4096
    // pixels a side, a tenth of a second to fill under the sanitizers); such glyphs are drawn
    // only up to 1024 pixels a side, which keeps every path of the rasteriser and the run fast.
    for (float px : {1.f, 24.f}) {
        for (char32_t c : {U'A', U'B', U' ', U'\uAC00', char32_t(0x1F600), char32_t(0x110000)}) {
            const engine::Font::Glyph g = font->GlyphOf(c, px);
            if (int64_t(g.x1) - g.x0 <= 1024 && int64_t(g.y1) - g.y0 <= 1024) (void)font->Rasterize(c, px);
        }
    }
    return 0;
}
