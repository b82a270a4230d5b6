/*
 * Shows a star rating in one of two ways, chosen by whether Awake found an Animator on the object.
 * With one, the count goes into its integer and the animator does the drawing; without one,
 * SetStarCount swaps sprites on the images Awake collected, optionally through FadeIn. Awake must
 * run first, since the animator reference and the image list are empty until then.
 */
#include "gameplay/objects/StarControl.h"

#include "engine/ui/JsonFields.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"

using namespace engine;

REGISTER_COMPONENT(StarControl);

void StarControl::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "MaxStatCount", MaxStatCount);
    json_fields::Read(fields, "NeedPlayTween", NeedPlayTween);
    json_fields::Read(fields, "StartShow", StartShow);
    json_fields::Read(fields, "IsPlaySound_a", IsPlaySound_a);
    json_fields::Read(fields, "IsPlaySound_b", IsPlaySound_b);
}

void StarControl::Awake() {
    RegisterMethod("PlaySound_A", &StarControl::PlaySound_A);
    RegisterMethod("PlaySound_B", &StarControl::PlaySound_B);
    MainAnimator = GetComponent<Animator>();
    mLis_Star.clear();
    for (int i = 0; i < MaxStatCount; ++i) {
        Image* star = QelUtils::FindComponent<Image>(&gameObject(), "star_0" + std::to_string(i));
        if (!star) Log::Warning("检查星星数量");
        // A missing image still takes a slot, as null, so an index in the list stays the star's
        // number.
        mLis_Star.emplace_back(star);
    }
    gameObject().SetActive(StartShow);
}

void StarControl::Update() {
#ifdef GAME_DEV_KEYS
    Animator* anim = MainAnimator.get();
    if (!anim || !Input::GetKeyDown(KeyCode::U)) return;
    switch (starcount) {
        case 0:
            starcount = 1;
            anim->SetInteger("star", 1);
            anim->Play("star_00");
            break;
        case 1:
        case 2:
            anim->SetInteger("star", ++starcount);
            break;
        default:
            starcount = 0;
            anim->Play("star_04");
            anim->SetInteger("star", 0);
            break;
    }
#endif
}

void StarControl::SetStarCount(int count) {
    if (Animator* anim = MainAnimator.get()) {
        anim->SetInteger("star", count);
        anim->Play("star_00");
        return;
    }
    for (size_t i = 0; i < mLis_Star.size(); ++i) {
        Image* star = mLis_Star[i].get();
        if (!star) continue;
        // Count 2 lights stars 0 and 1. With NeedPlayTween their fades wait 0.5 s and 0.7 s, so
        // the stars appear one after the other.
        const bool lit = static_cast<int>(i) < count;
        if (auto sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, lit ? "sp_star_on" : "sp_star_off"))
            star->sprite = sprite;
        star->SetAlpha(0);
        if (lit && NeedPlayTween)
            FadeIn(star, 0, 1, 1, 0.5f + 0.2f * static_cast<float>(i));
        else
            star->SetAlpha(1);
    }
}

void StarControl::ResetStar() {
    if (Animator* anim = MainAnimator.get()) {
        anim->SetInteger("star", 0);
        anim->Play("star_00");
    }
}

void StarControl::PopupStarCount(int count) {
    Animator* anim = MainAnimator.get();
    // Nothing happens without an animator, or when the shown count is already equal or higher.
    // Going from 1 to 3 changes only the integer and leaves the move to the animator's own
    // transitions.
    if (!anim || anim->GetInteger("star") >= count) return;
    anim->SetInteger("star", count);
    if (count == 1) anim->Play("star_00");
}

void StarControl::FadeIn(Image* img, float from, float to, float duration, float delay) {
    if (!img) return;
    SceneObject* id = &img->gameObject();
    Tween::KillById(id);
    // Set at once, so the image waits out the delay at its starting alpha.
    img->SetAlpha(from);
    Tween::Fade(img, to, duration).SetDelay(delay).SetEase(Ease::Linear).SetId(id);
}
