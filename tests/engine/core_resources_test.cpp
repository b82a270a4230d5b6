// Templates with inner references, scenes, and what bad data does (log line, null, no crash).
#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

// Keeps the objects its fields name; notes whether they were there when it woke.
class CoreRefHolder : public Component {
    COMPONENT(CoreRefHolder)
public:
    // The test templates give no path that leads to an object for missing, so it stays empty,
    // while button and self are filled by the callbacks in Deserialize.
    Ref<SceneObject> button, self, missing;
    bool resolvedAtAwake = false;
    // Each field is optional, and its path is handed to the context with a callback instead of
    // being looked up here. The callbacks capture this and fill the Ref when the context finds the
    // object, so the component has to stay alive and in place until then. A path that leads
    // nowhere leaves its Ref empty and is logged.
    void Deserialize(const nlohmann::json& f, TemplateContext& ctx) override {
        if (f.contains("button")) ctx.Resolve(f["button"], [this](SceneObject* o) { button = o; });
        if (f.contains("self")) ctx.Resolve(f["self"], [this](SceneObject* o) { self = o; });
        if (f.contains("missing")) ctx.Resolve(f["missing"], [this](SceneObject* o) { missing = o; });
    }
    // Whether the references were in place before Awake can't be told from the finished object, so
    // it is noted here and read by the test afterwards.
    void Awake() override { resolvedAtAwake = static_cast<bool>(button); }
};
// Templates name their components by text, so the type has to be registered before a file with
// "type": "CoreRefHolder" is built; otherwise it would be logged as an unknown component type.
REGISTER_COMPONENT(CoreRefHolder);

class CoreTemplate : public core_test::CoreTest {};

TEST_F(CoreTemplate, InnerReferencesPointIntoTheirOwnCopy) {
    // Two copies of one template are alive at once, so a reference that led into the other copy,
    // or into something both share, would fail the comparisons below.
    SceneObject* a = Resources::Instantiate("Core/Panel");
    SceneObject* b = Resources::Instantiate("Core/Panel");
    ASSERT_TRUE(a && b);
    for (SceneObject* p : {a, b}) {
        auto* h = p->GetComponent<CoreRefHolder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->button.get(), p->FindChild("Frame/Button")) << "inactive objects are reachable too";
        EXPECT_EQ(h->self.get(), p);
        EXPECT_FALSE(h->missing);
        EXPECT_TRUE(h->resolvedAtAwake);
        // A nested template resolves its paths from its own root, under the outer name.
        SceneObject* badge = p->FindChild("BadgeA");
        ASSERT_NE(badge, nullptr);
        // The badge has a holder of its own whose button is the badge's Icon. Looked up from the
        // outer panel's root, the same path would have to start with BadgeA.
        EXPECT_EQ(badge->GetComponent<CoreRefHolder>()->button.get(), badge->FindChild("Icon"));
    }
    EXPECT_NE(a->FindChild("Frame/Button"), b->FindChild("Frame/Button"));
    EXPECT_TRUE(log.Contains("Core/Panel.prefab.json: reference 'Frame/Nope' not found"));
}

TEST_F(CoreTemplate, CloneAndParent) {
    SceneObject* holder = SceneObject::Create("Holder");
    // The holder stands away from the origin so that parenting shows in the numbers: the panel's
    // world position comes out as the holder's (10, 0, 0), which means its local position is kept
    // under the new parent and not its world position.
    holder->transform().SetPosition({10, 0, 0});
    SceneObject* p = Resources::Instantiate("Core/Panel", holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), holder);
    EXPECT_EQ(p->transform().position(), Vector3(10, 0, 0));
    SceneObject* copy = p->Clone(holder);
    ASSERT_NE(copy, nullptr);
    // The copy keeps the plain name, with no suffix to mark it as a clone.
    EXPECT_EQ(copy->name, "Panel");
    // The reference is resolved anew inside the copy. Copying the Ref's value would have left it
    // on p's button.
    EXPECT_EQ(copy->GetComponent<CoreRefHolder>()->button.get(), copy->FindChild("Frame/Button"));
}

// A pattern outlives its original and makes what Clone made of it; an object built from no
// template gives none.
TEST_F(CoreTemplate, APatternCopiesAsCloneDidOnceItsOriginalIsGone) {
    SceneObject* holder = SceneObject::Create("Holder");
    SceneObject* p = Resources::Instantiate("Core/Panel", holder);
    ASSERT_NE(p, nullptr);
    // The pattern is taken from a child, not from the template's root, and has to be taken while p
    // still exists.
    const ClonePattern pattern(*p->FindChild("Frame"));
    ASSERT_TRUE(pattern);
    // This clone is made while the original lives and serves as the measure for what the pattern
    // makes later.
    SceneObject* fromClone = p->FindChild("Frame")->Clone(holder);
    // Destroying at once, and not at the end of a frame, makes sure that the original is gone when
    // the pattern is used.
    DestroyImmediate(p);
    SceneObject* copy = pattern.Clone(holder);
    ASSERT_TRUE(copy && fromClone);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(copy->name, fromClone->name);
    EXPECT_EQ(copy->activeSelf(), fromClone->activeSelf());
    EXPECT_EQ(copy->transform().localPosition(), fromClone->transform().localPosition());
    EXPECT_NE(copy->FindChild("Button"), nullptr);
    // The holder came from SceneObject::Create, so there is no template to copy from: the pattern
    // tests as false, and its Clone gives null.
    EXPECT_FALSE(ClonePattern(*holder));
    EXPECT_EQ(ClonePattern(*holder).Clone(holder), nullptr);
}

TEST_F(CoreTemplate, SceneReferencesStartAtARoot) {
    SceneManager::LoadScene("CoreLife");
    Scene* s = SceneManager::GetActiveScene();
    ASSERT_NE(s, nullptr);
    // The first part of the path names a root and the rest goes down from it: Hidden is the second
    // root and Deep its first child.
    EXPECT_EQ(s->FindRoot("Hidden/Deep"), s->roots()[1]->GetChild(0));
    EXPECT_EQ(SceneManager::FirstSceneName(), "CoreLife");
}

TEST_F(CoreTemplate, AnAtlasSpriteMayLieOnASheetOfItsOwn) {
    Resources::SetRoot(tempDir());
    // Sprite a names no image and takes the atlas's own, UI/Main at 256 by 128. The gun names its
    // own image and size, and its uv has to be measured against that size: x is 128 / 512 = 0.25,
    // where the atlas's width would give 128 / 256 = 0.5.
    WriteFile("UI/Mixed.json", R"({"image": "UI/Main", "size": [256, 128], "sprites": [
        {"name": "a", "rect": [0, 0, 64, 64]},
        {"name": "gun", "image": "UI/Guns", "imageSize": [512, 512], "rect": [128, 0, 128, 128]}]})");
    auto atlas = SpriteAtlas::Load("UI/Mixed");
    ASSERT_NE(atlas, nullptr);
    auto a = atlas->GetSprite("a"), gun = atlas->GetSprite("gun");
    ASSERT_TRUE(a && gun);
    EXPECT_EQ(a->texture, "UI/Main");
    EXPECT_EQ(gun->texture, "UI/Guns");
    EXPECT_FLOAT_EQ(gun->uv().x, 0.25f);
    EXPECT_FLOAT_EQ(gun->uv().width, 0.25f);
    SpriteAtlas::ClearCache();
}

// A template is read once and built from what was read: every copy comes out alike, a filtered
// build leaves out only what it filters, every build warns as the first one did, and a document
// read again after the cache is cleared builds its own content.
TEST_F(CoreTemplate, EveryBuildOfATemplateComesOutAlike) {
    Resources::SetRoot(tempDir());
    // The fields cover the forms a transform may take: three rotation numbers are angles in
    // degrees, four are a quaternion, and a single scale number counts for all three axes. The
    // quaternion [0, 0, 0, 2] is not of unit length and has to come out as the identity. The child
    // named 7 and the one with an unknown component are faulty, yet both are still built, which
    // gives three children.
    WriteFile("Plan/Thing.prefab.json", R"({"name": "Thing", "tag": "Gold", "layer": 5,
        "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
        "components": [{"type": "CoreRefHolder", "self": "", "button": "Off"}],
        "children": [{"name": "Off", "active": false, "transform": {"rotation": [0, 0, 0, 2]}},
                     {"name": 7}, {"name": "Odd", "components": [{"type": "NoSuchType"}]}]})");
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = Resources::Instantiate("Plan/Thing");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name, "Thing");
        EXPECT_EQ(o->tag, "Gold");
        EXPECT_EQ(o->layer(), 5);
        EXPECT_EQ(o->transform().localPosition(), Vector3(1, 2, 3));
        EXPECT_NEAR(o->transform().localEulerAngles().y, 90, 1e-3);
        EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));
        auto* holder = o->GetComponent<CoreRefHolder>();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->self.get(), o);
        EXPECT_EQ(holder->button.get(), o->FindChild("Off"));
        SceneObject* off = o->FindChild("Off");
        ASSERT_NE(off, nullptr);
        EXPECT_FALSE(off->activeSelf());
        EXPECT_EQ(off->transform().localRotation(), Quaternion::identity());
        EXPECT_EQ(o->childCount(), 3);
        // The log is not cleared between rounds, so the count grows by one with each build: 1, 2,
        // 3. A build that reused the first result without warning would leave it at 1.
        EXPECT_EQ(log.Count("an object's \"name\" is not a text"), i + 1);
        EXPECT_EQ(log.Count("unknown component type 'NoSuchType' on 'Odd'"), i + 1);
    }
    auto doc = Resources::LoadTemplate("Plan/Thing");
    ASSERT_NE(doc, nullptr);
    // The filter is asked with a component's type name, and false leaves that component out.
    auto noHolder = [](std::string_view type) { return type != "CoreRefHolder"; };
    auto filtered = BuildFromNode(*doc, "filtered", doc, nullptr, noHolder);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(filtered->GetComponent<CoreRefHolder>(), nullptr);
    EXPECT_EQ(filtered->name, "Thing");
    // The test's own hold on the old document ends here, before the file is replaced.
    doc.reset();

    WriteFile("Plan/Thing.prefab.json", R"({"name": "Other", "components": [{"type": "CoreRefHolder"}]})");
    // Without this the next Instantiate would build from the document already read, and the new
    // file would go unseen.
    Resources::ClearCache();
    SceneObject* other = Resources::Instantiate("Plan/Thing");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, "Other");
    // The new file gives no tag and no children, so the default tag and a count of 0 show that
    // nothing of the old Thing was carried over.
    EXPECT_EQ(other->tag, "Untagged");
    EXPECT_EQ(other->childCount(), 0);
}

// A node with bad fields builds what is good in it, and every build logs each fault, in order,
// naming the object as built so far. A type registered after the first build is found at the next.
TEST_F(CoreTemplate, EveryBuildOfAFaultyNodeLogsItsFaultsAlike) {
    Resources::SetRoot(tempDir());
    WriteFile("Plan/Faulty.prefab.json", R"({"name": "Faulty", "tag": "Gold",
        "transform": {"position": [1, 2], "rotation": "up", "scale": [3, 3, 3]},
        "components": [{"kind": "CoreRefHolder"}, {"type": "CoreLateType"}, {"type": "CoreRefHolder"}],
        "children": [{"name": "Turned", "transform": {"position": [4, 5, 6], "rotation": [0, "x", 0, 1], "scale": 2}},
                     {"name": "Sized", "transform": {"scale": "big"}}]})");
    // The order is that of the build: the object's transform, then its components, then its
    // children. A field of the wrong shape is skipped alone, so Faulty still gets its scale, but
    // the text inside Turned's rotation throws and ends the reading of that transform.
    const std::vector<std::string> faults = {
        "Plan/Faulty.prefab.json: 'Faulty' position is not [x, y, z]",
        "Plan/Faulty.prefab.json: 'Faulty' rotation is not [x, y, z]",
        "Plan/Faulty.prefab.json: a component of 'Faulty' has no \"type\"",
        "Plan/Faulty.prefab.json: unknown component type 'CoreLateType' on 'Faulty'",
        "Plan/Faulty.prefab.json: 'Turned': [json.exception.type_error.302] type must be number, but is string",
        "Plan/Faulty.prefab.json: 'Sized' scale is not [x, y, z]",
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each round is compared with the whole list, so lines of the round before must not be
        // left in the log.
        log.Clear();
        SceneObject* o = Resources::Instantiate("Plan/Faulty");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->tag, "Gold");
        EXPECT_EQ(o->transform().localPosition(), Vector3::zero());
        EXPECT_EQ(o->transform().localScale(), Vector3(3, 3, 3));
        EXPECT_NE(o->GetComponent<CoreRefHolder>(), nullptr);
        SceneObject* turned = o->FindChild("Turned");
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->transform().localPosition(), Vector3(4, 5, 6)) << "read before the fault";
        EXPECT_EQ(turned->transform().localScale(), Vector3::one()) << "not read after it";
        // Only lines that hold one of the faults are gathered, in the order logged. Comparing the
        // two lists therefore also catches a fault that is logged twice, left out or out of turn,
        // while other log lines do not matter.
        std::vector<std::string> logged;
        for (const std::string& line : log.lines())
            for (const std::string& fault : faults)
                if (line.find(fault) != std::string::npos) logged.push_back(fault);
        EXPECT_EQ(logged, faults);
    }
    // The late name makes a CoreProbe, so the component is looked for by that type below.
    ComponentRegistry::Register("CoreLateType", [] { return std::make_unique<core_test::CoreProbe>(); });
    log.Clear();
    SceneObject* late = Resources::Instantiate("Plan/Faulty");
    ASSERT_NE(late, nullptr);
    EXPECT_NE(late->GetComponent<core_test::CoreProbe>(), nullptr);
    // The two are the probe and the CoreRefHolder; the entry without a type still makes nothing.
    EXPECT_EQ(late->components().size(), 2u);
    EXPECT_FALSE(log.Contains("unknown component type 'CoreLateType'"));
}

// A text resource is the first of <path>, <path>.txt, <path>.json and <path>.bytes that is a
// file: a folder of the resource's name is passed over, an absolute path is taken as it is.
TEST_F(CoreTemplate, ATextIsTheFirstFileOfItsEndings) {
    Resources::SetRoot(tempDir());
    // Both has a bare file and a .txt, and the bare one wins. Folder is a directory and has no
    // .txt, so the search goes on to its .json. Last is found only at the fourth ending.
    WriteFile("Texts/Both", "bare");
    WriteFile("Texts/Both.txt", "txt");
    WriteFile("Texts/Folder/inside.txt", "not this");
    WriteFile("Texts/Folder.json", "json");
    WriteFile("Texts/Last.bytes", "bytes");
    WriteFile("Texts/Empty.txt", "");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Texts/Both", "bare"},   {"Texts/Folder", "json"},   {"Texts/Last", "bytes"},
        {"Texts/Empty", ""},      {"Texts/None", std::nullopt}, {(tempDir() / "Texts/Both").string(), "bare"},
    };
    // One string is carried through all the cases, so each load has to replace what the load
    // before left in it, not add to it.
    std::string kept = "room kept";
    for (const auto& [path, text] : cases) {
        EXPECT_EQ(Resources::LoadText(path), text) << path;
        EXPECT_EQ(Resources::LoadTextInto(path, kept), text.has_value()) << path;
        EXPECT_EQ(kept, text.value_or("")) << path;
    }
}

// One row of the table below: a bad input, a check of what came back, and the text that must be
// logged.
struct BadCase {
    // It becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // The call is stored and not made while the table is built, because it needs the engine that
    // the fixture sets up.
    std::function<bool()> act;  // true when the result is the safe one (null or empty)
    // A part of a log line is enough; it should name the file or object at fault.
    const char* logged;
};

// Each row runs as a test with a fixture object of its own.
class CoreBadInput : public core_test::CoreTest, public ::testing::WithParamInterface<BadCase> {};

const BadCase kBadCases[] = {
    {"MalformedTemplate", [] { return Resources::Instantiate("Core/Broken") == nullptr; }, "Core/Broken.prefab.json"},
    {"TemplateNotAnObject", [] { return Resources::Instantiate("Core/NotObject") == nullptr; },
     "Core/NotObject.prefab.json"},
    {"TemplateIncludesItself",
     [] {
         // The outer object is still built; only the inclusion of itself is left out, hence no
         // children.
         SceneObject* o = Resources::Instantiate("Core/Self");
         return o && o->childCount() == 0;
     },
     "Core/Self.prefab.json: template 'Core/Self' includes itself"},
    {"MissingTemplate", [] { return Resources::Instantiate("Core/Missing") == nullptr; }, "'Core/Missing.prefab'"},
    {"MissingText", [] { return !Resources::LoadText("Config/Nothing").has_value(); }, "'Config/Nothing'"},
    {"UnknownComponentType",
     [] {
         SceneObject* o = Resources::Instantiate("Core/Unknown");
         return o && o->components().size() == 1;  // the known one is kept
     },
     "unknown component type 'NoSuchType' on 'Unknown'"},
    {"ComponentWithoutType", [] { return Resources::Instantiate("Core/Unknown") != nullptr; }, "has no \"type\""},
    {"UnknownTypeByName", [] { return SceneObject::Create("X")->AddComponent("Nope") == nullptr; }, "'Nope'"},
    {"MissingScene",
     [] {
         SceneManager::LoadScene("NoScene");
         return SceneManager::GetActiveScene() == nullptr;
     },
     "scene 'NoScene'"},
    {"MalformedScene",
     [] {
         SceneManager::LoadScene("CoreBroken");
         return SceneManager::GetActiveScene() == nullptr;
     },
     "CoreBroken.scene.json"},
    {"SceneWithWrongTypes",
     [] {
         // Unlike a malformed scene, which leaves no active scene, this one becomes active.
         SceneManager::LoadScene("CoreOddTypes");
         // The objects still come in; the bad fields are skipped.
         return SceneManager::GetActiveScene() && SceneObject::Find("Fine") != nullptr;
     },
     "CoreOddTypes.scene.json"},
    {"UnknownMessage", [] { return !SceneObject::Create("Target")->SendMessage("NoSuchCall"); },
     "no component of 'Target' has a method 'NoSuchCall'"},
    {"MessageToMissingObject",
     [] {
         Engine::Instance().PostMessage("Nobody", "Call");
         // The message is posted first and the tick gives the engine a step in which to deliver
         // it. There is no result to look at, so the case returns true and rests on the log line
         // alone.
         Engine::Instance().Tick(0.01);
         return true;
     },
     "'Call' to 'Nobody'"},
};

TEST_P(CoreBadInput, LogsNamesItAndGoesOn) {
    // The act has to come first, since it is what writes the line looked for next.
    EXPECT_TRUE(GetParam().act());
    EXPECT_TRUE(log.Contains(GetParam().logged)) << ::testing::PrintToString(log.lines());
    // The engine still loads and runs a good scene afterwards.
    SceneManager::LoadScene("CoreOther");
    Frames(2);
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreOther");
    EXPECT_NE(SceneObject::Find("O"), nullptr);
}

// The generator puts the row's name in the test's name in place of its index, so a failure tells
// which input it was.
INSTANTIATE_TEST_SUITE_P(Cases, CoreBadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
