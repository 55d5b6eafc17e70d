/*
 * Keeps text, font and style, and turns them into a picture in two stages. relayout() measures at
 * once and sets the content size; draw() rasterizes later, when it has no texture from the
 * renderer at hand. Setters that can change the measured size go through relayout(), while a new
 * text colour only drops the texture.
 */
#include "engine/scene/Label.h"

#include <cmath>

#include "engine/media/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TexturedQuad.h"

namespace eng {

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                   float fontSize, const Size& dimensions, TextHAlign hAlign,
                                   TextVAlign vAlign) {
    auto label = make<Label>();
    label->text_ = text;
    label->fontSize_ = fontSize;
    label->style_.dimensions = dimensions;
    label->style_.hAlign = hAlign;
    label->style_.vAlign = vAlign;
    // Goes last, because it looks the font up with the size set above and lays out the text and
    // style already stored.
    label->setFontFile(fontFile);
    return label;
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontFile, float fontSize,
                            const TextStyle& style) {
    auto label = make<Label>();
    label->text_ = text;
    label->fontSize_ = fontSize;
    label->style_ = style;
    label->setFontFile(fontFile);
    return label;
}

void Label::setStyle(const TextStyle& style) {
    style_ = style;
    relayout();
}

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}
Label::~Label() = default;

void Label::relayout() {
    texture_ = nullptr;
    // Without a font the layout is empty, so the content size becomes zero and draw() returns
    // early.
    layout_ = font_ ? FontRasterizer::layout(*font_, text_, style_) : TextLayout{};
    setContentSize(Size(float(layout_.width), float(layout_.height)));
}

void Label::setString(const std::string& text) {
    // Unchanged text keeps both layout and texture, so setting it every frame stays cheap.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    // The cache is asked for a whole size, halves rounding up: 17.4 gives 17 and 17.5 gives 18.
    // getFontSize() still reports the exact value.
    font_ = FontCache::shared().font(fontFile_, int(std::lround(fontSize_)));
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    // Only a font that opened is looked up again, so a missing one logs once.
    if (font_) font_ = FontCache::shared().font(fontFile_, int(std::lround(fontSize_)));
    relayout();
}

void Label::setTextColor(Color4B color) {
    style_.textColor = color;
    // Colour moves no glyphs, so the layout stays valid.
    texture_ = nullptr;
}

void Label::setAlignment(TextHAlign h, TextVAlign v) {
    style_.hAlign = h;
    style_.vAlign = v;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlign h) {
    setAlignment(h, style_.vAlign);
}
void Label::setVerticalAlignment(TextVAlign v) {
    setAlignment(style_.hAlign, v);
}

void Label::setDimensions(float width, float height) {
    style_.dimensions = Size(width, height);
    relayout();
}

void Label::enableOutline(Color4B color, int width) {
    style_.outlineColor = color;
    style_.outlineWidth = width > 0 ? width : 0;
    relayout();
}

void Label::enableShadow(Color4B color, Size offset) {
    style_.shadow = true;
    style_.shadowColor = color;
    style_.shadowOffset = Vec2(offset.width, offset.height);
    relayout();
}

void Label::disableEffects() {
    style_.outlineWidth = 0;
    style_.shadow = false;
    relayout();
}

void Label::setAdditionalKerning(float pixels) {
    style_.additionalKerning = pixels;
    relayout();
}

void Label::setLineHeight(float height) {
    // Zero or less is stored as 0, which getLineHeight() takes to mean the font's own line skip.
    style_.lineHeight = height > 0 ? height : 0;
    relayout();
}

float Label::getLineHeight() const {
    if (style_.lineHeight > 0) return style_.lineHeight;
    return font_ ? float(font_->lineSkip()) : 0.f;
}

void Label::draw(Renderer& renderer, const Affine& toPixels) {
    if (!font_ || layout_.width <= 0 || layout_.height <= 0) return;
    // A texture can be drawn only by the renderer that made it, so a change of renderer means
    // rasterizing again.
    if (!texture_ || textureOwner_ != &renderer) {
        TextImage image = FontRasterizer::rasterize(*font_, layout_, style_);
        texture_ = renderer.createTexture(image.width, image.height, image.rgba.data());
        textureOwner_ = &renderer;
        // texture_ stays null after a failure, so the next draw tries again.
        if (!texture_) return;
    }
    const TexturedQuad quad(Rect(0, 0, float(layout_.width), float(layout_.height)), toPixels,
                            UvRect{}, getDisplayedColor4B());
    renderer.drawQuads(texture_, quad.vertices, 1);
}

}  // namespace eng
