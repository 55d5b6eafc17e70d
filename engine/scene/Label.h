// A TrueType text node: UTF-8 text in a font file at a size, with text colour, alignment,
// optional dimensions (a fixed width with free height wraps), outline, shadow, extra
// letter spacing and line height. Its content size is the drawn picture's size (outline
// and shadow included; n lines are (n - 1) line heights plus one font height tall), known
// as soon as text or style is set; the picture is made at the next draw and kept until
// text or style change. A missing font gives an empty node and one log line.
// Depends on scene/Node, media/Font*. Main thread only.
#pragma once

#include <string>

#include "engine/media/FontRasterizer.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

class Label : public Node {
  public:
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                       float fontSize, const Size& dimensions = {},
                                       TextHAlign hAlign = TextHAlign::Left,
                                       TextVAlign vAlign = TextVAlign::Top);
    // Every setting at once: font, size and a style (colour, alignment, dimensions,
    // outline, shadow, kerning, line height).
    static RefPtr<Label> create(const std::string& text, const std::string& fontFile,
                                float fontSize, const TextStyle& style);
    Label();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // Whether the font opened; a label without one draws nothing and has no size.
    bool hasFont() const { return font_ != nullptr; }

    void setTextColor(Color4B color);
    Color4B getTextColor() const { return style_.textColor; }
    void setAlignment(TextHAlign h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlign h, TextVAlign v);
    void setHorizontalAlignment(TextHAlign h);
    void setVerticalAlignment(TextVAlign v);
    TextHAlign getHorizontalAlignment() const { return style_.hAlign; }
    TextVAlign getVerticalAlignment() const { return style_.vAlign; }
    // Width 0: no wrapping; height 0: as tall as the text.
    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, style_.dimensions.height); }
    Size getDimensions() const { return style_.dimensions; }

    // Outline in pixels around every glyph; the picture grows by the width on each side.
    void enableOutline(Color4B color, int width = 1);
    // Offset in points, y up; the picture grows by the offset.
    void enableShadow(Color4B color = {0, 0, 0, 255}, Size offset = {2, -2});
    void disableEffects();
    void setAdditionalKerning(float pixels);
    float getAdditionalKerning() const { return style_.additionalKerning; }
    // Baseline to baseline; 0 returns to the face's own.
    void setLineHeight(float height);
    float getLineHeight() const;
    int getStringNumLines() const { return int(layout_.lines.size()); }
    const TextStyle& getStyle() const { return style_; }
    void setStyle(const TextStyle& style);

    void draw(Renderer& renderer, const Affine& toPixels) override;

  private:
    // Lays the text out again (new content size) and drops the picture.
    void relayout();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    RefPtr<Font> font_;
    TextStyle style_;
    TextLayout layout_;
    RefPtr<Texture> texture_;
    Renderer* textureOwner_ = nullptr;
};

}  // namespace eng
