/*
 * Keeps a text label in step with the balance: Start draws it once and then subscribes, so later
 * changes redraw it through OnBalanceChanged. mSubscribed records the subscription, so OnDestroy
 * removes only a listener that Start added.
 */
#include "archive/CurrencyBallance.h"

#include "archive/CurrencyController.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "framework/ZebTools.h"

using namespace engine;

REGISTER_COMPONENT(CurrencyBallance);

void CurrencyBallance::Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {
    currencyIndex = fields.value("currencyIndex", 0);
}

void CurrencyBallance::Start() {
    UpdateBalance();
    CurrencyController::onBalanceChanged += ED_Void::Listener(this, &CurrencyBallance::OnBalanceChanged);
    mSubscribed = true;
}

void CurrencyBallance::OnDestroy() {
    if (mSubscribed) CurrencyController::onBalanceChanged -= ED_Void::Listener(this, &CurrencyBallance::OnBalanceChanged);
    mSubscribed = false;
}

void CurrencyBallance::UpdateBalance() {
    ZebTools::SetText(&gameObject(), CurrencyController::GetTextBalance(currencyIndex));
}
