// Lifecycle order, weak handles, deferred destroy, re-entrant wake and exceptions.
#include <functional>
#include <stdexcept>

#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;
using core_test::CoreProbe;
using core_test::Journal;

// Runs small scenes frame by frame and compares the calls their components write to the shared
// Journal with the expected order. The table cases build objects with Probed, step frames through
// a callable and leave the journal to be compared whole, so a case clears it to drop the calls of
// its set-up. Later fixtures cover weak handles, lookup, scenes loaded from inside a wake, and
// exceptions. A component added to an active object wakes inside AddComponent, so whatever its
// Awake reads has to be set beforehand, through statics or while the object is inactive.
REGISTER_COMPONENT(CoreProbe);

namespace {

// Loads a scene from its Awake: the one its fields name, else the one set in `next`.
class CoreLoader : public Component {
    COMPONENT(CoreLoader)
public:
    // Set before AddComponent: the field initialisers below copy both statics while the component
    // is built, ahead of the Awake that reads them. They outlive a test, so CoreReentrant resets
    // them in its SetUp.
    static inline std::string next;
    static inline LoadSceneMode nextMode = LoadSceneMode::Single;
    std::string scene = next;
    LoadSceneMode mode = nextMode;
    // A missing "scene" key keeps the name copied from `next`. The mode is not read here, so a
    // loader from a scene file loads with `nextMode`.
    void Deserialize(const nlohmann::json& f, TemplateContext&) override { scene = f.value("scene", scene); }
    void Awake() override {
        Journal().push_back(gameObject().name + ".Loader");
        SceneManager::LoadScene(scene, mode);
    }
};
REGISTER_COMPONENT(CoreLoader);

// Builds a child with a probe while it wakes.
class CoreSpawner : public Component {
    COMPONENT(CoreSpawner)
public:
    Ref<SceneObject> spawned;
    void Awake() override {
        // The child hangs under an active object, so its probe wakes inside AddComponent and
        // writes its two entries before this Awake reaches "Spawner.AwakeDone".
        spawned = SceneObject::Create("Spawned", &gameObject());
        spawned->AddComponent<CoreProbe>();
        Journal().push_back("Spawner.AwakeDone");
    }
};

// Throws from the call its field names.
class CoreThrower : public Component {
    COMPONENT(CoreThrower)
public:
    // Has to be set while the object is inactive when Awake is to throw. A value that matches
    // neither check, such as "Invoke", leaves Awake and Update quiet, and Boom throws when it is
    // invoked.
    std::string where;
    void Awake() override {
        RegisterMethod("Boom", &CoreThrower::Boom);
        if (where == "Awake") throw std::runtime_error("bad awake");
    }
    void Update() override {
        if (where == "Update") throw std::runtime_error("bad update");
    }
    void Boom() { throw std::runtime_error("bad invoke"); }
};

using Steps = std::vector<std::string>;

struct LifeCase {
    const char* name;
    std::function<void(testing_support::EngineTest&, std::function<void(int)>)> act;
    Steps expected;
};

class CoreLifecycle : public core_test::CoreTest, public ::testing::WithParamInterface<LifeCase> {
public:
    // One fixed step per frame.
    void Frame() { Frames(1, 0.02); }
};

SceneObject* Probed(const char* name, bool active = true) {
    SceneObject* o = SceneObject::Create(name);
    if (!active) o->SetActive(false);
    o->AddComponent<CoreProbe>();
    return o;
}

const LifeCase kLifeCases[] = {
    {"CreateActive", [](auto&, auto frames) { Probed("A"); frames(1); },
     {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"CreateInactive", [](auto&, auto frames) { Probed("A", false); frames(2); }, {}},
    {"Activate",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A", false);
         o->SetActive(true);
         Journal().push_back("--");
         frames(1);
     },
     {"A.Awake", "A.OnEnable", "--", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"Deactivate",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A");
         frames(1);
         Journal().clear();
         o->SetActive(false);
         frames(1);
         o->SetActive(true);
         frames(1);
     },
     {"A.OnDisable", "A.OnEnable", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"StartAgainWhileActive",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A");
         frames(1);
         Journal().clear();
         o->GetComponent<CoreProbe>()->StartAgain();
         frames(1);
     },
     {"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"StartAgainOnTheNextEnable",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A");
         frames(1);
         o->SetActive(false);
         Journal().clear();
         // Asked for while inactive, the second Start is kept: the frame before the "--" writes
         // nothing, and Start follows the OnEnable of the next activation.
         o->GetComponent<CoreProbe>()->StartAgain();
         frames(1);
         Journal().push_back("--");
         o->SetActive(true);
         frames(1);
     },
     {"--", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"DeactivateParent",
     [](auto&, auto frames) {
         SceneObject* p = SceneObject::Create("P");
         SceneObject::Create("C", p)->AddComponent<CoreProbe>();
         frames(1);
         Journal().clear();
         p->SetActive(false);
     },
     {"C.OnDisable"}},
    {"DisabledComponent",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A", false);
         // Disabled before its first wake, the component still gets Awake with its object, while
         // OnEnable and Start wait for SetEnabled(true). The first frame therefore adds nothing
         // before the "--".
         o->GetComponent<CoreProbe>()->SetEnabled(false);
         o->SetActive(true);
         frames(1);
         Journal().push_back("--");
         o->GetComponent<CoreProbe>()->SetEnabled(true);
         frames(1);
     },
     {"A.Awake", "--", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}},
    {"DestroyAtFrameEnd",
     [](auto&, auto frames) {
         SceneObject* o = Probed("A");
         frames(1);
         Journal().clear();
         // Only queues the object: it gets the whole next frame, and OnDisable and OnDestroy come
         // after LateUpdate. The second frame shows that nothing is called afterwards.
         Destroy(o);
         Journal().push_back("--");
         frames(1);
         frames(1);
     },
     {"--", "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}},
    {"DestroyNeverWoken", [](auto&, auto frames) { DestroyImmediate(Probed("A", false)); frames(1); }, {}},
    {"DestroyParentAndChild",
     [](auto&, auto frames) {
         SceneObject* p = Probed("P");
         SceneObject::Create("C", p)->AddComponent<CoreProbe>();
         Journal().clear();
         // Both objects are disabled, parent first, before either is destroyed. No frame has run,
         // so no Start appears.
         DestroyImmediate(p);
     },
     {"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}},
    {"SceneLoadAndUnload",
     [](auto&, auto frames) {
         SceneManager::LoadScene("CoreLife");
         frames(1);
         SceneManager::UnloadScene("CoreLife");
     },
     {"S.Awake", "S.OnEnable", "S.Start", "S.FixedUpdate", "S.Update", "S.LateUpdate", "S.OnDisable", "S.OnDestroy"}},
    {"SceneReplaced",
     [](auto&, auto frames) {
         SceneManager::LoadScene("CoreLife");
         Journal().clear();
         // The old scene is torn down completely before the new one wakes. Both happen inside
         // LoadScene, as no frame runs here.
         SceneManager::LoadScene("CoreOther");
     },
     {"S.OnDisable", "S.OnDestroy", "O.Awake", "O.OnEnable"}},
    {"RunLongSceneSurvives",
     [](auto&, auto frames) {
         SceneManager::LoadScene("CoreLife");
         // Kept woke before the new scene's object, so it starts first and leads in each phase;
         // the calls are grouped by phase, not by object. S never ran a frame and goes without a
         // Start.
         DontDestroyOnLoad(Probed("Kept"));
         Journal().clear();
         SceneManager::LoadScene("CoreOther");
         frames(1);
     },
     {"S.OnDisable", "S.OnDestroy", "O.Awake", "O.OnEnable", "Kept.Start", "O.Start", "Kept.FixedUpdate",
      "O.FixedUpdate", "Kept.Update", "O.Update", "Kept.LateUpdate", "O.LateUpdate"}},
};

TEST_P(CoreLifecycle, CallsInEngineOrder) {
    GetParam().act(*this, [this](int n) {
        for (int i = 0; i < n; ++i) Frame();
    });
    EXPECT_EQ(Journal(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreLifecycle, ::testing::ValuesIn(kLifeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CoreHandles : public core_test::CoreTest {};

TEST_F(CoreHandles, ReadNullOnceTheTargetIsDestroyed) {
    SceneObject* p = Probed("P");
    SceneObject* c = SceneObject::Create("C", p);
    Ref<SceneObject> parent(p), child(c);
    Ref<CoreProbe> probe(p->GetComponent<CoreProbe>());
    // A handle converted to the base type watches the same component, so it has to turn null along
    // with `probe`.
    Ref<Component> asBase = probe;

    Destroy(p);
    EXPECT_TRUE(parent && child && probe) << "a deferred destroy keeps the object for the rest of the frame";
    Frames(1);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(parent == nullptr);
}

TEST_F(CoreHandles, ComponentDestroyLeavesTheObject) {
    SceneObject* o = Probed("A");
    Ref<CoreProbe> probe(o->GetComponent<CoreProbe>());
    DestroyImmediate(probe.get());
    EXPECT_FALSE(probe);
    EXPECT_EQ(o->GetComponent<CoreProbe>(), nullptr);
    EXPECT_EQ(SceneObject::Find("A"), o);
}

TEST_F(CoreHandles, SceneUnloadClearsStaticHandles) {
    static Ref<CoreProbe> instance;  // the way a panel keeps its instance
    SceneManager::LoadScene("CoreLife");
    instance = SceneObject::Find("S")->GetComponent<CoreProbe>();
    ASSERT_TRUE(instance);
    // The static handle outlives the scene it points into, so replacing the scene must turn it
    // null without anyone assigning to it.
    SceneManager::LoadScene("CoreOther");
    EXPECT_FALSE(instance);
}

TEST_F(CoreHandles, DelayedDestroyWaitsGameTime) {
    Ref<SceneObject> o(SceneObject::Create("A"));
    Destroy(o.get(), 0.5f);
    // Three frames make 0.375 s, short of 0.5; the fourth reaches exactly 0.5 and counts as due.
    // Steps of 0.125 add up without rounding in binary, so the limit is hit sharply.
    Frames(3, 0.125);
    EXPECT_TRUE(o);
    Frames(1, 0.125);
    EXPECT_FALSE(o);
}

// Destroys asked for in one frame, some for later: the due ones all go at its end, the others
// stay queued and go when their time comes.
TEST_F(CoreHandles, DueAndLaterDestroysOfOneFrame) {
    std::vector<Ref<SceneObject>> now, later;
    for (int i = 0; i < 50; ++i) {
        later.emplace_back(SceneObject::Create("Later"));
        now.emplace_back(SceneObject::Create("Now"));
        // Later and due entries alternate in the order they are asked for, so taking out the due
        // ones must not skip or drop their neighbours. At 0.125 a frame, 0.3 is passed in the
        // third frame, at 0.375.
        Destroy(later.back().get(), 0.3f);
        Destroy(now.back().get());
    }
    Frames(1, 0.125);
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(now[static_cast<size_t>(i)]);
        EXPECT_TRUE(later[static_cast<size_t>(i)]);
    }
    Frames(2, 0.125);
    for (const auto& o : later) EXPECT_FALSE(o);
}

class CoreFind : public core_test::CoreTest {};

TEST_F(CoreFind, ActiveByNameInactiveInHierarchy) {
    SceneManager::LoadScene("CoreLife");
    EXPECT_NE(SceneObject::Find("S"), nullptr);
    EXPECT_EQ(SceneObject::Find("Hidden"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(SceneObject::Find("Deep"), nullptr);
    SceneObject* hidden = SceneManager::GetActiveScene()->FindRoot("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden->FindInHierarchy("Deep"), nullptr);
    EXPECT_EQ(SceneObject::FindAllNamed("Deep").size(), 1u);
    EXPECT_EQ(SceneObject::FindObjectsOfType<CoreProbe>(false).size(), 1u);
    EXPECT_EQ(SceneObject::FindObjectsOfType<CoreProbe>(true).size(), 2u);
}

class CoreReentrant : public core_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        CoreLoader::next.clear();
        CoreLoader::nextMode = LoadSceneMode::Single;
    }
};

TEST_F(CoreReentrant, WakeInsideAddComponentMayLoadAScene) {
    // As an application object does: made on first use, its wake starts an additive load.
    SceneManager::LoadScene("CoreLife");
    SceneObject* app = SceneObject::Create("app");
    DontDestroyOnLoad(app);
    Journal().clear();
    CoreLoader::next = "CoreOther";
    CoreLoader::nextMode = LoadSceneMode::Additive;
    // The load is held until Awake has returned but finishes before AddComponent does: the checks
    // below run without a frame between. Additive keeps CoreLife beside the new scene.
    auto* loader = app->AddComponent<CoreLoader>();
    EXPECT_NE(loader, nullptr);
    EXPECT_NE(SceneManager::GetSceneByName("CoreLife"), nullptr);
    EXPECT_NE(SceneManager::GetSceneByName("CoreOther"), nullptr);
    EXPECT_EQ(Journal(), (Steps{"app.Loader", "O.Awake", "O.OnEnable"})) << "the load runs after the wake returns";
}

TEST_F(CoreReentrant, SceneWhoseWakeLoadsTheNext) {
    // Returns only after the chain has settled: A's loader asks for the next scene while A wakes,
    // then A is torn down and B wakes.
    SceneManager::LoadScene("CoreChainA");
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreChainB");
    EXPECT_EQ(SceneManager::GetSceneByName("CoreChainA"), nullptr);
    EXPECT_EQ(Journal(), (Steps{"A.Awake", "A.OnEnable", "A.Loader", "A.OnDisable", "A.OnDestroy", "B.Awake",
                                "B.OnEnable"}));
    Frames(1, 0.01);
    EXPECT_EQ(Journal().back(), "B.LateUpdate");
}

TEST_F(CoreReentrant, WakeThatLoadsSingleDestroysItsOwnObject) {
    SceneManager::LoadScene("CoreLife");
    SceneObject* o = SceneObject::Create("Doomed");
    CoreLoader::next = "CoreOther";
    CoreLoader::nextMode = LoadSceneMode::Single;
    // A wake can destroy its own object, so AddComponent answers null here and `o` dangles from
    // now on. That is why the object is looked up by name below.
    EXPECT_EQ(o->AddComponent<CoreLoader>(), nullptr) << "the load replaced the scene the new component was in";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreOther");
    EXPECT_EQ(SceneObject::Find("Doomed"), nullptr);
}

TEST_F(CoreReentrant, WakeThatCreatesObjects) {
    SceneObject* o = SceneObject::Create("Root");
    auto* spawner = o->AddComponent<CoreSpawner>();
    ASSERT_TRUE(spawner->spawned);
    EXPECT_EQ(spawner->spawned->parent(), o);
    EXPECT_EQ(Journal(), (Steps{"Spawned.Awake", "Spawned.OnEnable", "Spawner.AwakeDone"}));
}

// A switch as a loading screen does it: a run-long object loads the next scene in a
// routine and waits for it.
class CoreSwitcher : public Component {
public:
    std::vector<std::string> seen;
    void Awake() override {
        // Needed before the load: the switch replaces CoreLife, where this object was made, and
        // would otherwise take the object and its waiting routine with it.
        DontDestroyOnLoad(&gameObject());
        StartRoutine(Switch());
    }
    Routine Switch() {
        auto op = SceneManager::LoadSceneAsync("CoreOther");
        seen.push_back(op->isDone ? "done at once" : "pending");
        co_await WaitFor(op);
        // Runs once the load is done. The frame number shows the routine going on in the same
        // frame as the load, "@1" for the first.
        seen.push_back(SceneManager::GetActiveScene()->name() + "@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(CoreReentrant, AsyncLoadFromARoutine) {
    SceneManager::LoadScene("CoreLife");
    auto* s = SceneObject::Create("Switcher")->AddComponent<CoreSwitcher>();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "CoreLife") << "an async load waits for the next frame";
    Frames(1);
    EXPECT_EQ(s->seen, (Steps{"pending", "CoreOther@1"}));
    EXPECT_EQ(SceneManager::GetSceneByName("CoreLife"), nullptr);
    EXPECT_NE(SceneObject::Find("Switcher"), nullptr);
}

class CoreExceptions : public core_test::CoreTest {};

TEST_F(CoreExceptions, LoggedWithOriginAndTheFrameGoesOn) {
    struct Case {
        const char* where;
        const char* logged;
    } cases[] = {
        {"Awake", "Exception in CoreThrower.Awake on 'Bad': bad awake"},
        {"Update", "Exception in CoreThrower.Update on 'Bad': bad update"},
        {"Invoke", "Exception in CoreThrower.Boom on 'Bad': bad invoke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case starts from an empty engine, or an earlier "After" would add its own updates
        // to the count of two.
        engine().Reset();
        Journal().clear();
        log.Clear();
        SceneObject* bad = SceneObject::Create("Bad");
        bad->SetActive(false);
        bad->AddComponent<CoreThrower>()->where = c.where;
        bad->SetActive(true);
        if (std::string(c.where) == "Invoke") bad->GetComponent<CoreThrower>()->Invoke("Boom", 0.0f);
        // Made after Bad, so its updates come behind the ones that throw. Two of them in two
        // frames show that neither the frame nor later components are cut short.
        Probed("After");
        const int before = Time::frameCount();
        Frames(2, 0.01);
        EXPECT_EQ(Time::frameCount(), before + 2);
        EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "After.Update"), 2);
    }
}

}  // namespace
