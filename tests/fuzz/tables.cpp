// Configuration tables: any text, in the one-row-a-line file form, parses into every kind of
// table (text, number and flag columns, short rows, repeated keys) without a fault, and frees
// what it parsed.
#include "FuzzSupport.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"

namespace {
template <typename X>
void Read(const std::string& table) {
    X::SetSerializeCsv(table);
    for (X* row : X::Lis()) (void)row->key;
    (void)X::Tem("1001");
    X::SetSerializeCsv("");
    (void)X::Tem("1001");  // parses the empty table: this input's rows join the earlier ones
    X::FreeEarlierRows();  // nothing holds a row between inputs
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine() && (ConfigManager::Initialize(), true);
    (void)ready;
    const std::string table = ConfigManager::LinesToTableText(std::string(fuzz::Text(data, size)));
    Read<SkinTemplate>(table);
    Read<StringTemplate>(table);
    Read<MapTemplate>(table);
    Read<ModeTemplate>(table);
    Read<HellModeTemplate>(table);
    return 0;
}
