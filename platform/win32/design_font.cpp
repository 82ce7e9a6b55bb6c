#include "platform/controls.h"
#include "platform/win32/canvas_host.h"
#include "platform/win32/text.h"

namespace platform::win32 {

HFONT createDesignFont(const FontSpec& font, const CanvasLayout& layout) {
    LOGFONTW spec{};
    spec.lfHeight = -layout.fontPixels(font.points);  // negative: character height, as points are
    spec.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    spec.lfCharSet = DEFAULT_CHARSET;
    spec.lfQuality = CLEARTYPE_QUALITY;
    std::wstring face = widen(font.face.empty() ? std::string("Arial") : font.face);
    wcsncpy(spec.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&spec);
}

}  // namespace platform::win32
