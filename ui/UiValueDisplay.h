#pragma once

// A text box that shows its value through a conversion routine its owner supplies, or as
// "%2.2f" without one, over a part of the background bitmap or a filled box. [main-thread]

#include "ui/UiColor.h"
#include "ui/UiControl.h"
#include "ui/UiFont.h"
#include "ui/UiTextAlign.h"

namespace tessivane {

// Bits of a value display's style; other bits mean nothing to it.
enum UiDisplayStyle : int {
    kShadowText = 4,
    kBevelBackTopLeft = 128,
    kBevelFrameTopLeft = 256,
    kNoText = 2048,
    kNoDraw = 4096,
};

class UiValueDisplay : public UiControl {
public:
    // The text buffer handed to converters holds kTextBytes bytes, zero included.
    static constexpr int kTextBytes = 256;
    static constexpr UiFontId kDefaultFont = kFont12;

    using Converter = void (*)(float value, char* text);
    using ConverterWithData = void (*)(float value, char* text, void* userData);
    // Kept for owners that set one; the display itself never calls it.
    using TextCallback = void (*)(UiValueDisplay* display, char* text);

    UiValueDisplay(const UiRect& size, UiBitmap* background, int style);

    void draw(UiCanvas* canvas) override;

    virtual void setFont(UiFontId id);
    virtual void setTextColor(UiColor color);
    virtual void setBackColor(UiColor color);
    virtual void setFrameColor(UiColor color);
    virtual void setShadowColor(UiColor color);
    virtual void setAlign(UiTextAlign newAlign);
    virtual void setBackOffset(UiPoint offset) noexcept;
    virtual void setConverterWithData(ConverterWithData function, void* data) noexcept;
    virtual void setConverter(Converter function) noexcept;
    virtual void setTextCallback(TextCallback function) noexcept;
    virtual void setStyle(int newStyle);
    virtual int getStyle() const noexcept;
    virtual void setTextTransparent(bool flag) noexcept;
    virtual bool isTextTransparent() const noexcept;

    // The text the display shows for its current value, as draw makes it.
    void valueText(char (&text)[kTextBytes]) const;

protected:
    // Background, bevel, shadow and text by the style bits.
    void drawStyled(UiCanvas* canvas, const char* text);

    Converter converter = nullptr;
    ConverterWithData converterWithData = nullptr;
    TextCallback textCallback = nullptr;
    void* userData = nullptr;
    UiTextAlign align;
    int style;
    UiFontId fontId;
    UiColor textColor;
    UiColor backColor;
    UiColor frameColor;
    UiColor shadowColor;
    UiPoint backOffset;
    bool textTransparent = true;
};

} // namespace tessivane
