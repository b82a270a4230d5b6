// Text: a UI label measured with the UI font. Layout() gives the lines where the renderer draws
// them (local coordinates of the element's rect, pen x at the line start, y at the baseline).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
inline constexpr const char* kTextAnchorNames[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
    COMPONENT(Text)
public:
    std::string fontName;  // fontconfig family; empty: the default font
    int fontSize = 14;
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10, resizeTextMaxSize = 40;

    Text();

    virtual const std::string& text() const { return mText; }
    virtual void SetText(const std::string& t) { mText = t; }

    Font* font() const;

    struct Line {
        std::string text;
        float x = 0;         // pen start
        float baseline = 0;
        float width = 0;
    };
    struct TextLayout {
        int fontSize = 0;  // after best fit
        float lineHeight = 0;
        std::vector<Line> lines;
    };
    // Kept until the text, its rect or a setting it reads changes.
    const TextLayout& Layout();
    // The size the text wants on one line (width) and wrapped to the rect's width (height).
    float preferredWidth();
    float preferredHeight();

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
    // What layout reads of it: what it says and how big it is set.
    void AddLayoutKey(class LayoutKey& key) const;

protected:
    std::string mText;

private:
    // Lines whose texts keep their room from one layout to the next.
    struct LineList {
        std::vector<std::string> texts;
        size_t count = 0;
        void Add(std::string_view line);
    };
    void Wrap(std::string_view s, float px, float maxWidth, bool wrap, LineList& out) const;
    LineList mWrapped;
    // What the kept layout was made from.
    struct LaidOut {
        Rect rect;
        const Font* font = nullptr;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float lineSpacing = 0;
        TextAnchor alignment{};
        HorizontalWrapMode horizontal{};
        VerticalWrapMode vertical{};
        bool bestFit = false;
        bool operator==(const LaidOut&) const = default;
    };
    LaidOut mLaidOut;
    std::string mLaidOutText;
    bool mHasLayout = false;
    TextLayout mLayout;
};

// The label of a flat sprite (a colour and a label where no art exists), one line centred in
// the image's rect `r` at half its height (48 px at most), into `out` (which keeps its room).
void FlatLabelLayout(Font& font, const std::string& label, Rect r, Text::TextLayout& out);

}  // namespace engine
