// GoldPanel and GemPanel: the currency counters a screen creates inside its own layout. Each
// re-reads its count from the archive every 0.1 s; the one created last is where the reward
// panel's flying coins land.
//   GoldPanel::Create(levelText->gameObject().parent());
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

// What both counters share: the coin picture, the count label and the button over them.
class CurrencyCounter : public engine::Component {
public:
    engine::Ref<engine::Image> image;

    void UpdateStarCount();
    // The click of the counter's button: does nothing yet.
    void OpenShop() {}
    // Shows or hides the counter's button.
    void SetInteractable(bool on);

    void Start() override;

protected:
    void Bind(const char* countName, const char* buttonName);
    // The count now, and its text (made only when the count changes).
    virtual int Count() const = 0;
    virtual std::string CountText(int count) const = 0;
    engine::Ref<engine::Text> mCount;
    engine::Ref<engine::Button> mButton;

private:
    int mShown = 0;
    bool mShowing = false;
};

class GoldPanel : public CurrencyCounter {
    COMPONENT(GoldPanel)
public:
    static inline engine::Ref<GoldPanel> Instance;
    static GoldPanel* Create(engine::SceneObject* parent);
    void Awake() override { Bind("lb_goldcount", "btn_gold"); }

protected:
    int Count() const override;
    std::string CountText(int count) const override;
};

class GemPanel : public CurrencyCounter {
    COMPONENT(GemPanel)
public:
    static inline engine::Ref<GemPanel> Instance;
    static GemPanel* Create(engine::SceneObject* parent);
    void Awake() override { Bind("lb_gemcount", "btn_gem"); }

protected:
    int Count() const override;
    std::string CountText(int count) const override;
};
