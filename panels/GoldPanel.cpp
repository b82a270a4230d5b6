/*
 * Creates the gold and gem counters from prefabs and keeps their labels current by polling. Create
 * instantiates a prefab and records its component in the class's Instance. Bind, called from
 * Awake, finds the widgets and registers the polled method, and Start sets it repeating;
 * UpdateStarCount then asks the subclass for the number and its text.
 */
#include "panels/GoldPanel.h"

#include <string>

#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "panels/GemFlyPanel.h"

using namespace engine;

REGISTER_COMPONENT(GoldPanel);
REGISTER_COMPONENT(GemPanel);

namespace {
template <typename T>
T* CreateCounter(const char* path, const char* type, SceneObject* parent) {
    SceneObject* obj = QelUtils::InstantiateDump(path, parent);
    T* counter = obj ? obj->GetComponent<T>() : nullptr;
    // A prefab without the component is logged, and Instance keeps the counter it had.
    if (obj && !counter) Log::Error(Str("\"", path, "\" has no ", type));
    if (counter) T::Instance = counter;
    return counter;
}
}  // namespace

void CurrencyCounter::Bind(const char* countName, const char* buttonName) {
    // Start's InvokeRepeating names the method by this same string, so the two must stay equal.
    RegisterMethod("UpdateStarCount", &CurrencyCounter::UpdateStarCount);
    image = QelUtils::FindComponent<Image>(&gameObject(), "Image");
    mCount = QelUtils::FindComponent<Text>(&gameObject(), countName);
    mButton = QelUtils::FindComponent<Button>(&gameObject(), buttonName);
    if (Button* b = mButton.get()) b->onClick += Event<>::Listener(this, &CurrencyCounter::OpenShop);
}

void CurrencyCounter::Start() { InvokeRepeating("UpdateStarCount", 0, 0.1f); }

void CurrencyCounter::UpdateStarCount() {
    Text* t = mCount.get();
    const int count = Count();
    // mShown starts at 0, so a first count of 0 would look unchanged; mShowing makes sure the
    // first text is written all the same. Later ticks with an equal count build no string.
    if (!t || (mShowing && count == mShown)) return;
    t->SetText(CountText(count));
    mShown = count;
    mShowing = true;
}

void CurrencyCounter::SetInteractable(bool on) {
    if (Button* b = mButton.get()) b->gameObject().SetActive(on);
}

GoldPanel* GoldPanel::Create(SceneObject* parent) { return CreateCounter<GoldPanel>("UI/Prefabs/GoldPanel", "GoldPanel", parent); }
GemPanel* GemPanel::Create(SceneObject* parent) { return CreateCounter<GemPanel>("UI/Prefabs/GemPanel", "GemPanel", parent); }

// A reward panel's gold is in the store already; the counter catches up with it as it lands.
int GoldPanel::Count() const { return GameArchives::GoldCount() - GemFlyPanel::GoldInFlight(); }
std::string GoldPanel::CountText(int count) const { return LargeNumberController::ToText(static_cast<float>(count)); }
int GemPanel::Count() const { return GameArchives::GemCount() - GemFlyPanel::GemInFlight(); }
std::string GemPanel::CountText(int count) const { return std::to_string(count); }
