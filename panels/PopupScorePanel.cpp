#include "panels/PopupScorePanel.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

REGISTER_COMPONENT(PopupScorePanel);

namespace {
constexpr size_t kPlaces = 3;
constexpr float kGoldSeconds = 2.0f;
constexpr const char* kGold = "Shop/gold";  // the sparkle's pooled effect

std::shared_ptr<const Sprite> GameSprite(const std::string& name) {
    return UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, name);
}

void Show(const Ref<SceneObject>& obj) {
    if (SceneObject* o = obj.get()) o->SetActive(true);
}
}  // namespace

void PopupScorePanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    mWord = QelUtils::FindComponent<Image>(root, "Score");
    SetWord();
    sAnimator = GetComponent<Animator>();
    for (size_t i = 0; i < kPlaces; ++i) {
        Image* icon = QelUtils::FindComponent<Image>(root, "Num_" + std::to_string(i));
        SceneObject* parent = icon ? icon->gameObject().parent() : nullptr;
        Lis_NumData.push_back({icon, parent});
    }
    Effect_0 = QelUtils::FindGameObjectByName(root, "Effect_0");
    Effect_1 = QelUtils::FindGameObjectByName(root, "Effect_1");
    Effect_2 = QelUtils::FindGameObjectByName(root, "Effect_2");
    Effect_Pupou = QelUtils::FindComponent<ParticleSystem>(root, "Effect_Pupou");
    mBurstPoint = QelUtils::FindGameObjectByNameInAllChildren(root, "Effect_Pupou");
    RegisterMethod("ChangeSprite0", &PopupScorePanel::ChangeSprite0);
    RegisterMethod("ChangeSprite1", &PopupScorePanel::ChangeSprite1);
    RegisterMethod("ChangeSprite2", &PopupScorePanel::ChangeSprite2);
    // The digits' pictures read now, so a streak's first count reads none.
    for (char digit = '0'; digit <= '9'; ++digit) GameSprite(std::string("combo_") + digit);
}

// The combo word is a picture per language.
void PopupScorePanel::SetWord() {
    Image* word = mWord.get();
    const StringTemplate* row = word ? StringTemplate::Tem(std::string("@1015")) : nullptr;
    if (row) word->sprite = GameSprite(row->text);
}

void PopupScorePanel::ShowAgain() {
    for (const Ref<SceneObject>* flame : {&Effect_0, &Effect_1, &Effect_2})
        if (SceneObject* o = flame->get()) o->SetActive(false);
    SetWord();
    transform().SetAsLastSibling();
    gameObject().SetActive(true);
}

void PopupScorePanel::Hide() {
    // A sparkle goes back to the pool when its time is up; till then it is off, as it would be
    // with the counter gone.
    for (const auto& child : gameObject().children())
        if (child->name == kGold) child->SetActive(false);
    gameObject().SetActive(false);
}

void PopupScorePanel::SetScore(int score) {
    Score = score;
    if (ParticleSystem* burst = Effect_Pupou.get()) {
        burst->Clear();
        burst->Play();
    }
    // Flames once shown stay for the pop-up's life.
    if (Score > 14) Show(Effect_2);
    else if (Score > 9) Show(Effect_1);
    else if (Score > 4) Show(Effect_0);
    if (Score > 2) {
        // The sparkle is drawn with the panel, so it lives under it until it goes back to the pool.
        auto* pool = PoolManager::Instance();
        if (SceneObject* gold = pool->CreatePool(kGold, PoolType::Effect, &transform())) {
            gold->SetParent(&gameObject(), false);
            if (SceneObject* at = mBurstPoint.get()) gold->transform().SetPosition(at->transform().position());
            pool->RecyclePool(kGoldSeconds, gold, false);
        }
    }
    const std::string digits = std::to_string(score);
    for (size_t i = 0; i < Lis_NumData.size(); ++i) {
        NumData& place = Lis_NumData[i];
        const bool shown = i < digits.size();
        if (SceneObject* parent = place.Sp_Num.get()) parent->SetActive(shown);
        if (!shown) continue;
        place.char_Num = digits[i];
        ChangeSprite(i);
    }
    if (Animator* anim = sAnimator.get()) anim->Play("popupjump");
}

void PopupScorePanel::ChangeSprite(size_t place) {
    if (place >= Lis_NumData.size()) return;
    if (Image* icon = Lis_NumData[place].Icon.get()) icon->sprite = GameSprite(std::string("combo_") + Lis_NumData[place].char_Num);
}
