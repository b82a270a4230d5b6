/*
 * Breaks a label's text into lines and places them inside its element's rectangle. Layout() wraps
 * the text, shrinks the font when best fit is on, cuts lines that overflow the height, and then
 * positions each line; the result is kept until one of its inputs differs. The preferred sizes use
 * the same wrapping without placing anything, and share the mWrapped scratch list with Layout(),
 * which copies its lines out. Deserialize fills the settings, and AddLayoutKey reports those that
 * affect measuring.
 */
#include "engine/ui/Text.h"

#include "engine/core/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Utf8.h"

namespace engine {

REGISTER_COMPONENT(Text);

// Room for one line from the start, so that a kept label first shown in play (a pooled pop-up's
// number) is laid out without a heap call.
Text::Text() {
    mWrapped.texts.emplace_back();
    mLayout.lines.reserve(1);
}

Font* Text::font() const { return fontName.empty() ? Font::Default() : Font::Find(fontName); }

// Only count marks which lines are current; texts never shrinks, so strings past count keep their
// buffers for later use.
void Text::LineList::Add(std::string_view line) {
    if (count == texts.size()) texts.emplace_back();
    texts[count++].assign(line);
}

// Breaks at newlines, and at spaces (or anywhere inside a word longer than the line) when
// wrapping. A line is always a stretch of its paragraph: from its first word to its last.
void Text::Wrap(std::string_view s, float px, float maxWidth, bool wrap, LineList& out) const {
    Font* f = font();
    out.count = 0;
    size_t start = 0;
    // The comparison includes the end, so empty text still yields one empty line, and text ending
    // in a newline yields a last empty one.
    while (start <= s.size()) {
        size_t nl = s.find('\n', start);
        std::string_view para = s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!wrap || f->MeasureWidth(para, px) <= maxWidth) {
            out.Add(para);
        } else {
            size_t from = 0, to = 0;  // the line so far: para[from, to)
            size_t i = 0;
            while (i < para.size()) {
                size_t wordEnd = para.find(' ', i);
                if (wordEnd == std::string_view::npos) wordEnd = para.size();
                std::string_view word = para.substr(i, wordEnd - i);
                const bool empty = from == to;
                // Measures the whole stretch from the line's first word to the end of this one, so
                // the spaces between words count towards the width.
                const size_t candidate = empty ? i : from;
                if (f->MeasureWidth(para.substr(candidate, wordEnd - candidate), px) <= maxWidth) {
                    from = candidate;
                    to = wordEnd;
                } else if (!empty && f->MeasureWidth(word, px) <= maxWidth) {
                    // The word fits on a line of its own, so the current line is closed and the
                    // word opens the next. The space between them belongs to neither.
                    out.Add(para.substr(from, to - from));
                    from = i;
                    to = wordEnd;
                } else {
                    // Split the word by code points.
                    if (!empty) out.Add(para.substr(from, to - from));
                    size_t piece = 0;  // word[piece, k)
                    for (size_t k = 0; k < word.size();) {
                        size_t before = k;
                        utf8::Next(word, k);
                        // Requiring before > piece leaves at least one code point in every piece,
                        // so the loop advances even when a single glyph is wider than the line.
                        // Stepping k back measures the overflowing code point again as the start
                        // of the next piece. With room for two glyphs, "abcde" emits "ab" and "cd"
                        // and leaves "e".
                        if (before > piece && f->MeasureWidth(word.substr(piece, k - piece), px) > maxWidth) {
                            out.Add(word.substr(piece, before - piece));
                            piece = k = before;
                        }
                    }
                    // The rest of the split word stays open as the current line, so following
                    // words can still join it.
                    from = i + piece;
                    to = wordEnd;
                }
                i = wordEnd + 1;
            }
            out.Add(para.substr(from, to - from));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

const Text::TextLayout& Text::Layout() {
    Rect r = rectTransform()->rect();
    Font* f = font();
    // Every setting that the code below reads must be in here, or a change to it would leave a
    // stale layout in place. The text is compared separately.
    const LaidOut from{r, f, fontSize, resizeTextMinSize, resizeTextMaxSize, lineSpacing, alignment, horizontalOverflow,
                       verticalOverflow, resizeTextForBestFit};
    if (mHasLayout && from == mLaidOut && mText == mLaidOutText) return mLayout;
    mHasLayout = true;
    mLaidOut = from;
    mLaidOutText = mText;
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    TextLayout& out = mLayout;
    LineList& lines = mWrapped;
    int size = resizeTextForBestFit ? resizeTextMaxSize : fontSize;
    // Best fit tries sizes from the largest down and takes the first that fits. The minimum is
    // used whether or not it fits, and without best fit the loop runs once.
    for (;; --size) {
        float px = static_cast<float>(std::max(size, 1));
        Wrap(mText, px, r.width, wrap, lines);
        out.lineHeight = f->LineHeight(px) * lineSpacing;
        if (!resizeTextForBestFit || size <= resizeTextMinSize) break;
        bool fits = lines.count * out.lineHeight <= r.height + 0.01f;
        // Wrapping alone does not guarantee the width: unwrapped lines can be too long, and so can
        // a single wide glyph.
        for (size_t i = 0; i < lines.count; ++i) fits = fits && f->MeasureWidth(lines.texts[i], px) <= r.width + 0.01f;
        if (fits) break;
    }
    out.fontSize = std::max(size, 1);
    float px = static_cast<float>(out.fontSize);
    if (verticalOverflow == VerticalWrapMode::Truncate && out.lineHeight > 0) {
        // Only whole lines are kept: a height of 50 with lines of 20 keeps two. The small
        // tolerance stops rounding from dropping a line that fits exactly.
        size_t fit = static_cast<size_t>((r.height + 0.01f) / out.lineHeight);
        lines.count = std::min(lines.count, fit);
    }
    // Relies on TextAnchor listing three columns for each row from the top: MiddleRight is 5,
    // giving column 2 and row 1.
    int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float blockH = lines.count * out.lineHeight;
    // Y grows upwards, so this is the block's upper edge and later lines get smaller baselines.
    float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH);
    // Half of the extra line spacing goes above the glyphs. A font line height of 20 with spacing
    // 1.5 gives lines of 30 and moves the first baseline down by 5.
    float ascent = f->Ascent(px) + (out.lineHeight - f->LineHeight(px)) * 0.5f;
    out.lines.resize(lines.count);
    for (size_t i = 0; i < lines.count; ++i) {
        Line& l = out.lines[i];
        l.text = lines.texts[i];
        l.width = f->MeasureWidth(l.text, px);
        l.x = col == 0 ? r.xMin() : (col == 1 ? r.center().x - l.width * 0.5f : r.xMax() - l.width);
        l.baseline = top - ascent - static_cast<float>(i) * out.lineHeight;
    }
    return out;
}

float Text::preferredWidth() {
    float w = 0;
    // The width limit of 0 is not looked at when wrapping is off. The size is fontSize even with
    // best fit on.
    Wrap(mText, static_cast<float>(fontSize), 0, false, mWrapped);
    for (size_t i = 0; i < mWrapped.count; ++i) w = std::max(w, font()->MeasureWidth(mWrapped.texts[i], static_cast<float>(fontSize)));
    return w;
}

float Text::preferredHeight() {
    float px = static_cast<float>(fontSize);
    Wrap(mText, px, rectTransform()->rect().width, horizontalOverflow == HorizontalWrapMode::Wrap, mWrapped);
    return mWrapped.count * font()->LineHeight(px) * lineSpacing;
}

void FlatLabelLayout(Font& font, const std::string& label, Rect r, Text::TextLayout& out) {
    // A 64 high rect gives 32 px, a 200 high one stops at 48, and an 8 high one is raised to 6.
    out.fontSize = std::max(6, static_cast<int>(std::min(r.height * 0.5f, 48.0f)));
    float px = static_cast<float>(out.fontSize);
    out.lineHeight = font.LineHeight(px);
    float width = font.MeasureWidth(label, px);
    out.lines.resize(1);
    Text::Line& line = out.lines[0];
    line.text = label;
    line.width = width;
    line.x = r.center().x - width * 0.5f;
    // Puts the midpoint between the ascent and descent lines on the rect's centre.
    line.baseline = r.center().y - (font.Ascent(px) + font.Descent(px)) * 0.5f;
}

void Text::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Graphic::Deserialize(f, ctx);
    std::string t = mText;
    Read(f, "text", t);
    // Goes through the virtual SetText, so a subclass's override also receives loaded text.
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

// Alignment is left out because neither preferred size depends on it. The fields take 14 of the
// key's 20 words, three for each string; words past the twentieth would be dropped, so added
// fields must stay within that.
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
