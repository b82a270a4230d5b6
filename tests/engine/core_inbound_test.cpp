// The inbound queue: messages and tasks posted from other threads run on the main thread.
#include <thread>

#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

// Keeps the numbers received and the thread each came in on, so order and thread can both be
// checked.
class CoreReceiver : public Component {
    COMPONENT(CoreReceiver)
public:
    std::vector<int> got;
    std::vector<std::thread::id> threads;
    std::string text;
    void Awake() override {
        RegisterMethod("Count", &CoreReceiver::Count);
        // Messages go by the registered name, which need not be the name of the method.
        RegisterMethod("callback_Text", &CoreReceiver::Text);
    }
    void Count(int n) {
        got.push_back(n);
        threads.push_back(std::this_thread::get_id());
    }
    void Text(std::string s) { text = std::move(s); }
};

class CoreInbound : public core_test::CoreTest {};

TEST_F(CoreInbound, PostedMessagesReachTheObjectOnTheMainThread) {
    SceneObject* o = SceneObject::Create("__receiver__");
    o->SetActive(false);  // inactive objects are found too
    auto* r = o->AddComponent<CoreReceiver>();
    o->SetActive(true);
    std::thread other([] {
        for (int i = 0; i < 100; ++i) Engine::Instance().PostMessage("__receiver__", "Count", i);
        Engine::Instance().PostMessage("__receiver__", "callback_Text", std::string("ok"));
    });
    // Joining first means all 101 messages are queued before the check below, so the empty list
    // shows that posting itself delivers nothing.
    other.join();
    EXPECT_TRUE(r->got.empty()) << "nothing is delivered before the next frame";
    // A single frame empties the queue, and messages from one thread arrive in the order they were
    // posted.
    Frames(1);
    ASSERT_EQ(r->got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r->got[static_cast<size_t>(i)], i);
    for (auto id : r->threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(r->text, "ok");
}

TEST_F(CoreInbound, TasksRunOnceAndMayPostMore) {
    int runs = 0;
    std::thread other([&] {
        Engine::Instance().PostTask([&] {
            ++runs;
            // A task posted by a running task waits for the next frame, so a task that posts
            // itself again can't hold up the current one. The count goes 1, 11, and then stays at
            // 11 since tasks are not repeated.
            Engine::Instance().PostTask([&] { runs += 10; });  // next frame
        });
    });
    other.join();
    Frames(1);
    EXPECT_EQ(runs, 1);
    Frames(1);
    EXPECT_EQ(runs, 11);
    Frames(1);
    EXPECT_EQ(runs, 11);
}

// The exception must not leave the frame; its text ends up in the log.
TEST_F(CoreInbound, ThrowingTaskIsLogged) {
    Engine::Instance().PostTask([] { throw std::runtime_error("task broke"); });
    Frames(1);
    EXPECT_TRUE(log.Contains("Exception in posted task: task broke"));
}

}  // namespace
