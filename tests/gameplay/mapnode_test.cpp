// A map build reads its document straight into nodes: what it reads is what the member readers
// give on the parsed document, for the files' own form, for any other JSON and for every map shipped.
#include <gtest/gtest.h>

#include "engine/core/JsonParse.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/MapNode.h"
#include "support/EngineTest.h"

using namespace MapConfigFile;

namespace {

void ExpectSame(const MapNode& a, const MapNode& b, const std::string& where) {
    EXPECT_EQ(a.kind, b.kind) << where;
    for (int k = 0; k < kTextKeys; ++k) EXPECT_EQ(a.Text(Key(k)), b.Text(Key(k))) << where << " member " << k;
    EXPECT_EQ(a.contained, b.contained) << where;
    EXPECT_EQ(a.nonNull, b.nonNull) << where;
    EXPECT_EQ(a.readable, b.readable) << where;
    ASSERT_EQ(a.unlock.size(), b.unlock.size()) << where;
    for (size_t i = 0; i < a.unlock.size(); ++i) ExpectSame(a.unlock[i], b.unlock[i], where + " unlock " + std::to_string(i));
}

// The nodes read from `plain` against the parsed document's, node by node.
void ExpectReadAsParsed(const std::string& plain) {
    std::vector<MapNode> nodes{MapNode{}};  // a last map's node, cleared
    const bool read = ReadNodes(plain, "t", nodes);
    const auto root = ParseRoot(plain, "t");
    ASSERT_EQ(read, root.has_value()) << plain;
    if (!root) {
        EXPECT_TRUE(nodes.empty()) << plain;
        return;
    }
    ASSERT_EQ(nodes.size(), root->size()) << plain;
    for (size_t i = 0; i < nodes.size(); ++i) ExpectSame(nodes[i], MapNode((*root)[i]), plain + " node " + std::to_string(i));
}

}  // namespace

TEST(MapNodes, ReadAsTheParsedDocumentReadsThem) {
    const std::string boss =
        R"({"name":"Edit_Boss","objz":"10","unlock":[{"name":"Edit_Unlock","linepos":"1|2","vec":"-1|0|1|"},{}],"vec":""})";
    const std::string cases[] = {
        R"({"root":[]})",
        R"({"root":[{"name":"Edit_Guide","guide":"1"},{"name":"Edit_Length","one":"3","two":"50","three":"0"}]})",
        "{\"root\":[" + boss + "," + boss + "]}",
        " {\t\"root\" :\r\n[ { \"other\" : \"x\" , \"objz\" : \"12\" } ] } \n",
        R"({"root":[{}, [], "", null, 5]})",                          // nodes that are not objects
        R"({"root":[{"objz":10,"speed":-2.5e1,"vec":true,"objname":null,"linepos":{}}]})",  // other kinds
        R"({"root":[{"name":"a","objz":"1","name":"b"}]})",          // a key twice: the last value
        R"({"root":[{"unlock":[{"objz":"1"}],"unlock":"none"}]})",   // "unlock" that is no array
        R"({"root":[{"unlock":[{"unlock":[{"vec":"1|1|1|"}]}]}]})",  // pieces inside pieces
        R"({"root":[{"objname":"x\"y","vec":"\u0031|2|3|"}]})",      // escapes
        "{\"root\":[{\"objname\":\"\xE9\xB8\x9F\"}]}",               // UTF-8 text
        "{\"root\":[{\"objname\":\"\xFF\"}]}",                       // not UTF-8
        "{\"root\":[{\"objname\":\"a\tb\"}]}",                       // a control byte inside a text
        R"({"other":"x","root":[{"objz":"2"}]})",
        R"({"root":[{"objz":"2"}],"root":[]})",
        R"({"root":[{"objz":"2",}]})",
        R"({"root":[{"objz" "2"}]})",
        R"({"root":[{"objz":"2"})",
        R"({"root":[]} x)",
        R"({"root":"[]"})",
        "",
    };
    for (const std::string& text : cases) ExpectReadAsParsed(text);
}

TEST(MapNodes, NestingPastTheLimitIsNotRead) {
    // Pieces inside pieces: the innermost node's brace at depth 3 + 2 * levels.
    auto nested = [](int levels) {
        std::string text = R"({"root":[)";
        for (int i = 0; i < levels; ++i) text += R"({"unlock":[)";
        text += "{}";
        for (int i = 0; i < levels; ++i) text += "]}";
        return text + "]}";
    };
    std::vector<MapNode> nodes;
    EXPECT_TRUE(ReadNodes(nested((kMaxNesting - 3) / 2), "t", nodes));
    EXPECT_FALSE(ReadNodes(nested((kMaxNesting - 3) / 2 + 1), "t", nodes));
    ExpectReadAsParsed(nested((kMaxNesting - 3) / 2));
    ExpectReadAsParsed(nested((kMaxNesting - 3) / 2 + 1));
}

TEST(MapNodes, EveryShippedMapReadsAsParsed) {
    int maps = 0;
    for (const std::string folder : {"MapData/MapConfig/Map_", "HellData/MapConfig/Hell_"})
        for (int i = 1; i <= 100; ++i) {
            const std::string path = folder + (i < 10 ? "0" : "") + std::to_string(i);
            const auto file = testing_support::AssetsDir() / (path + ".txt");
            if (!std::filesystem::exists(file)) continue;
            SCOPED_TRACE(path);
            const std::string plain = DecryptText(testing_support::ReadFile(file));
            ASSERT_FALSE(plain.empty());
            ExpectReadAsParsed(plain);
            ++maps;
        }
    EXPECT_GE(maps, 100);
}
