// The silver balance label: shows the balance's display text in the Text of its own object
// and refreshes whenever the balance changes.
#pragma once
#include "engine/core/Component.h"

class CurrencyBallance : public engine::Component {
    COMPONENT(CurrencyBallance)
public:
    int currencyIndex = 0;

    void Start() override;
    void OnDestroy() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void UpdateBalance();

private:
    void OnBalanceChanged() { UpdateBalance(); }
    bool mSubscribed = false;
};
