// The glyph rasteriser of the font builder: one KS X 1001 character drawn as the system's text
// drawing would draw it, through FreeType with a face found by fontconfig.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// DrawGdiGlyph: draws the character whose two KS X 1001 bytes begin text (KS X 1001 face name,
// cell height dotSize) white (0xFFFF) onto 16-bit pixels, mono, its cell at the top-left,
// clipped to width x height. A code without a character draws nothing. False when no face
// can be found (nothing is drawn).
bool DrawGlyph(const char* face, int dotSize, const char* text, uint16_t* pixels, int pitchBytes,
               int width, int height);
// BuildFontFile, when a font is done: closes the face and the font library.
void ReleaseGlyphFace();
// BuildFontFile's report and tests: the family name (UTF-8) of the face used for face, or "".
std::string GlyphFaceFamily(const char* face);
// the launcher dialog: the file of the face the lookup above finds for a family (UTF-8), or "".
std::string GlyphFaceFile(const char* familyUtf8);

}  // namespace platform
