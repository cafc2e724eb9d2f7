#include "ui/platform/UiPlatform.h"

int ui_text::width(const char*, int, int) { return 0; }
UiRect ui_text::draw(UiPixelImage&, const UiTextRequest&) { return {}; }
