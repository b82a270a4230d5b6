/*
 * Shows a number by giving each digit its own slot, filled from the left. Start gathers the slots
 * and shows 0; each SetNum then works over that list, setting sprites and hiding the slots left
 * over.
 */
#include "gameplay/objects/ScoreUI.h"

#include "engine/ui/JsonFields.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/ui/UGUIAnimationEvent.h"

using namespace engine;

REGISTER_COMPONENT(ScoreUI);

void ScoreUI::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "NeedPlayAnimator", NeedPlayAnimator);
    json_fields::Read(fields, "NumTitile", NumTitile);
}

void ScoreUI::Start() {
    mLis_NumPre.clear();
    for (int i = 1; i <= kSlots; ++i) {
        SceneObject* slot = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "num_0" + std::to_string(i));
        // A missing slot is skipped and the later ones move up, so list positions follow the slots
        // found.
        if (!slot) continue;
        slot->SetActive(true);
        NumPre pre;
        pre.Slot = slot;
        pre.Sp_Num = QelUtils::FindComponent<Image>(slot, "sp_num");
        pre.An_Event = slot->GetComponent<UGUIAnimationEvent>();
        mLis_NumPre.push_back(pre);
    }
    An_Model = GetComponent<Animator>();
    // Needs the list filled above. A SetNum made before Start finds no slots, and its number is
    // not kept.
    SetNum(0);
}

void ScoreUI::SetNum(int nums) {
    // Negative numbers show as 0. For 42 the first two slots get 4 and 2; digits beyond the last
    // slot are not shown.
    std::string digits = std::to_string(nums < 0 ? 0 : nums);
    for (size_t k = 0; k < mLis_NumPre.size(); ++k) {
        NumPre& pre = mLis_NumPre[k];
        SceneObject* slot = pre.Slot.get();
        if (!slot) continue;
        if (k >= digits.size()) {
            slot->SetActive(false);
            continue;
        }
        slot->SetActive(true);
        pre.Num = digits[k] - '0';
        if (NeedPlayAnimator)
            if (Animator* anim = An_Model.get()) anim->Play("changeNum01");
        if (Image* image = pre.Sp_Num.get())
            if (auto sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, NumTitile + std::to_string(pre.Num)))
                image->sprite = sprite;
    }
}
