#include "engine/ui/Text.h"

#include "engine/core/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Utf8.h"

namespace engine {

REGISTER_COMPONENT(Text);

Font* Text::font() const { return fontName.empty() ? Font::Default() : Font::Find(fontName); }

// Breaks at newlines, and at spaces (or anywhere inside a word longer than the line) when wrapping.
std::vector<std::string> Text::Wrap(const std::string& s, float px, float maxWidth, bool wrap) const {
    Font* f = font();
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t nl = s.find('\n', start);
        std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!wrap || f->MeasureWidth(para, px) <= maxWidth) {
            out.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t wordEnd = para.find(' ', i);
                if (wordEnd == std::string::npos) wordEnd = para.size();
                std::string word = para.substr(i, wordEnd - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (f->MeasureWidth(candidate, px) <= maxWidth) {
                    line = candidate;
                } else if (!line.empty() && f->MeasureWidth(word, px) <= maxWidth) {
                    out.push_back(line);
                    line = word;
                } else {
                    // Split the word by code points.
                    if (!line.empty()) { out.push_back(line); line.clear(); }
                    std::string piece;
                    for (size_t k = 0; k < word.size();) {
                        size_t before = k;
                        uint32_t cp = utf8::Next(word, k);
                        std::string next = piece;
                        utf8::Append(next, cp);
                        if (!piece.empty() && f->MeasureWidth(next, px) > maxWidth) {
                            out.push_back(piece);
                            piece.clear();
                            k = before;
                            continue;
                        }
                        piece = next;
                    }
                    line = piece;
                }
                i = wordEnd + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

Text::TextLayout Text::Layout() {
    Rect r = rectTransform()->rect();
    Font* f = font();
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    TextLayout out;
    int size = resizeTextForBestFit ? resizeTextMaxSize : fontSize;
    std::vector<std::string> lines;
    for (;; --size) {
        float px = static_cast<float>(std::max(size, 1));
        lines = Wrap(mText, px, r.width, wrap);
        out.lineHeight = f->LineHeight(px) * lineSpacing;
        if (!resizeTextForBestFit || size <= resizeTextMinSize) break;
        bool fits = lines.size() * out.lineHeight <= r.height + 0.01f;
        for (auto& l : lines) fits = fits && f->MeasureWidth(l, px) <= r.width + 0.01f;
        if (fits) break;
    }
    out.fontSize = std::max(size, 1);
    float px = static_cast<float>(out.fontSize);
    if (verticalOverflow == VerticalWrapMode::Truncate && out.lineHeight > 0) {
        size_t fit = static_cast<size_t>((r.height + 0.01f) / out.lineHeight);
        if (lines.size() > fit) lines.resize(std::max<size_t>(fit, 0));
    }
    int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float blockH = lines.size() * out.lineHeight;
    float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH);
    float ascent = f->Ascent(px) + (out.lineHeight - f->LineHeight(px)) * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line l;
        l.text = lines[i];
        l.width = f->MeasureWidth(l.text, px);
        l.x = col == 0 ? r.xMin() : (col == 1 ? r.center().x - l.width * 0.5f : r.xMax() - l.width);
        l.baseline = top - ascent - static_cast<float>(i) * out.lineHeight;
        out.lines.push_back(std::move(l));
    }
    return out;
}

float Text::preferredWidth() {
    float w = 0;
    for (auto& l : Wrap(mText, static_cast<float>(fontSize), 0, false))
        w = std::max(w, font()->MeasureWidth(l, static_cast<float>(fontSize)));
    return w;
}

float Text::preferredHeight() {
    float px = static_cast<float>(fontSize);
    auto lines = Wrap(mText, px, rectTransform()->rect().width, horizontalOverflow == HorizontalWrapMode::Wrap);
    return lines.size() * font()->LineHeight(px) * lineSpacing;
}

Text::TextLayout FlatLabelLayout(Font& font, const std::string& label, Rect r) {
    Text::TextLayout out;
    out.fontSize = std::max(6, static_cast<int>(std::min(r.height * 0.5f, 48.0f)));
    float px = static_cast<float>(out.fontSize);
    out.lineHeight = font.LineHeight(px);
    float width = font.MeasureWidth(label, px);
    float baseline = r.center().y - (font.Ascent(px) + font.Descent(px)) * 0.5f;
    out.lines.push_back({label, r.center().x - width * 0.5f, baseline, width});
    return out;
}

void Text::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Graphic::Deserialize(f, ctx);
    std::string t = mText;
    Read(f, "text", t);
    SetText(t);
    Read(f, "font", fontName);
    Read(f, "fontSize", fontSize);
    Read(f, "lineSpacing", lineSpacing);
    ReadEnum(f, "alignment", kTextAnchorNames, alignment);
    static const char* const hw[] = {"Wrap", "Overflow"};
    ReadEnum(f, "horizontalOverflow", hw, horizontalOverflow);
    static const char* const vw[] = {"Truncate", "Overflow"};
    ReadEnum(f, "verticalOverflow", vw, verticalOverflow);
    Read(f, "bestFit", resizeTextForBestFit);
    Read(f, "minSize", resizeTextMinSize);
    Read(f, "maxSize", resizeTextMaxSize);
}

}  // namespace engine

namespace engine {

void Text::AddLayoutKey(LayoutKey& key) const {
    key.Add(enabled());
    key.Add(text());
    key.Add(fontName);
    key.Add(fontSize);
    key.Add(lineSpacing);
    key.Add(static_cast<int>(horizontalOverflow));
    key.Add(static_cast<int>(verticalOverflow));
    key.Add(resizeTextForBestFit);
    key.Add(resizeTextMinSize);
    key.Add(resizeTextMaxSize);
}

}  // namespace engine
