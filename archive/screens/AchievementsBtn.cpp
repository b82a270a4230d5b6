/*
 * Polls AchievementItem for a claimable achievement on a repeating timer and switches a badge
 * object on or off to match.
 */
#include "archive/screens/AchievementsBtn.h"

#include "archive/screens/AchievementItem.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "framework/QelUtils.h"

using namespace engine;

REGISTER_COMPONENT(AchievementsBtn);

// The timer finds the method by this name, so the string must match the ones in Start and
// OnDestroy.
void AchievementsBtn::Awake() { RegisterMethod("UpdateNew", &AchievementsBtn::UpdateNew); }

void AchievementsBtn::Start() {
    NewTips = QelUtils::FindGameObjectByName(&gameObject(), "newa");
    if (!NewTips) Log::Warning(Str("AchievementsBtn on \"", gameObject().name, "\": no badge \"newa\""));
    InvokeRepeating("UpdateNew", 0, kCheckSeconds);
}

void AchievementsBtn::OnDestroy() { CancelInvoke("UpdateNew"); }

void AchievementsBtn::UpdateNew() {
    if (SceneObject* badge = NewTips.get()) badge->SetActive(AchievementItem::AnyClaimable());
}
