// MessageTemplate: notification messages; column 1 lists string-table keys joined by ","
// (Config/MessageTemplate).
#pragma once
#include <string>
#include <vector>

#include "framework/tables/StringTemplate.h"

class MessageTemplate : public ConfigTable<MessageTemplate> {
public:
    static constexpr const char* kName = "MessageTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 2;

    std::vector<StringTemplate*> textList;  // null where the string table lacks the key
    StringTemplate* text = nullptr;         // the first of textList

    void Read(const TableRow& r) {
        const std::string keys = r.Str(1);  // the pieces point into it
        for (std::string_view piece : table_detail::Split(keys, ",")) {
            if (piece.empty()) continue;
            textList.push_back(StringTemplate::Tem(std::string(piece)));
        }
        if (!textList.empty()) text = textList.front();
    }
};
