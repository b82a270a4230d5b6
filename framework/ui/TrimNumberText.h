// TrimNumberText: a label that shows numbers of 1,000 and more shortened with K, M or B
// ("2500000" shows "2.5M"); texts that are not numbers stay as they are.
#pragma once
#include <string>

#include "engine/ui/Text.h"

class TrimNumberText : public engine::Text {
    COMPONENT(TrimNumberText)
public:
    TrimNumberText* tx_text = this;

    // "1500" -> "1.5K"; below 1,000 or not a number: unchanged.
    static std::string Trim(const std::string& text);

    void SetText(const std::string& t) override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
