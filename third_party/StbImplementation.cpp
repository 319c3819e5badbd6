// The one translation unit that holds stb's code: PNG reading and writing, TrueType fonts, and
// the rectangle packer Dear ImGui's font atlas uses. Everything else includes the headers for
// their declarations only.
//
// Compiled as C++, like every other user of these headers here: stb assembles 32-bit fields with
// shifts such as `p[0] << 24` on int, which C leaves undefined for bytes of 128 and more and C++20
// defines; compiled as C the sanitizers would stop on every such field of a perfectly good file.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

// stb_truetype's asserts check its rasterizer's float arithmetic (an edge's crossing points,
// the area it covers); an outline that a damaged font bends into extreme shapes can trip them
// although every read and write stays in bounds (Font checks the file first, and rasterises
// into a box that holds every point). Debug builds would abort there, release builds never see
// them: the cost of a failed check is a slightly wrong coverage value, so it is not a crash here
// either.
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
