/*
 * Fetches from a server inside the test process and checks which replies count as success, which
 * addresses are refused and when an asynchronous request reports itself done. Fetch blocks and
 * returns the reply, while Get returns an object that turns done only as engine frames run.
 * Percent encoding is checked on its own, without the server.
 */
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "platform/HttpFetch.h"
#include "support/EngineTest.h"
#include "tests/platform/LoopbackServer.h"

using namespace engine;
using plat_test::LoopbackServer;

namespace {
class PromoHttp : public testing_support::EngineTest {
protected:
    LoopbackServer server;
};
}  // namespace

TEST_F(PromoHttp, RepliesOtherThanAWhole2xxBodyAreErrors) {
    server.Set("/ok", {{200, "hello"}});
    server.Set("/empty", {{204, ""}});
    // The third value is the length the reply announces: 100 bytes are promised and 10 arrive, so
    // the body counts as cut off.
    server.Set("/cut", {{200, "0123456789", 100}});
    server.Set("/fail", {{500, "oops"}});
    server.Set("/big", {{200, std::string(64, 'x')}});
    HttpLimits limits;
    limits.maxBytes = 32;
    struct Case {
        const char* path;
        bool ok;
        const char* body;
        // An empty part is found in any text, so the "/cut" row asks for a failure without fixing
        // its wording.
        const char* errorPart;
    } cases[] = {
        {"/ok", true, "hello", ""},
        {"/empty", true, "", ""},
        {"/missing", false, "", "404"},
        {"/fail", false, "", "500"},
        {"/cut", false, "", ""},
        {"/big", false, "", "larger than 32 bytes"},
    };
    for (auto& c : cases) {
        HttpReply reply = HttpFetch::Fetch(server.Url(c.path), limits);
        EXPECT_EQ(reply.ok(), c.ok) << c.path << ": " << reply.error;
        EXPECT_EQ(std::string(reply.body.begin(), reply.body.end()), c.body) << c.path;
        EXPECT_NE(reply.error.find(c.errorPart), std::string::npos) << c.path << ": " << reply.error;
    }
}

TEST_F(PromoHttp, OnlyWebAddressesAreFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
        HttpReply reply = HttpFetch::Fetch(url, {});
        EXPECT_FALSE(reply.ok()) << url;
        EXPECT_TRUE(reply.body.empty()) << url;
    }
}

TEST_F(PromoHttp, NoListenerIsAnError) {
    int port = 0;
    {
        LoopbackServer gone;
        // The port is the text after the last colon of the address. The server goes out of scope
        // before the fetch, so the port is a real one that nobody listens on any more.
        port = std::stoi(gone.Url().substr(gone.Url().rfind(':') + 1));
    }
    HttpReply reply = HttpFetch::Fetch("http://127.0.0.1:" + std::to_string(port) + "/x", {});
    EXPECT_FALSE(reply.ok());
}

TEST_F(PromoHttp, GetIsDoneOnTheMainThreadThroughTheFrame) {
    server.Set("/a", {{200, "first"}});
    server.Set("/b", {{200, "second"}});
    auto a = HttpFetch::Get(server.Url("/a"));
    auto b = HttpFetch::Get(server.Url("/b"));
    // Both replies are in once the server has seen both requests and the worker moved on;
    // nothing is marked done until a frame drains the inbound queue.
    for (int i = 0; i < 2000 && server.Count("/b") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The server counts a request before its reply has reached the client, hence the extra pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(a->isDone);
    // Waits for b alone; a was requested first and must be done by then too.
    for (int i = 0; i < 2000 && !b->isDone; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(a->isDone);
    ASSERT_TRUE(b->isDone);
    EXPECT_EQ(a->text(), "first");
    EXPECT_EQ(b->text(), "second");
    EXPECT_EQ(a->status, 200);
}

TEST_F(PromoHttp, PercentEncodeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(HttpFetch::PercentEncode("Ab9-._~"), "Ab9-._~");
    // The slash is encoded as well, so this suits one path segment or query value, not a whole
    // address.
    EXPECT_EQ(HttpFetch::PercentEncode("a b/c?d&e%"), "a%20b%2Fc%3Fd%26e%25");
    // One accented letter is two bytes in UTF-8, and each becomes its own escape.
    EXPECT_EQ(HttpFetch::PercentEncode("\xC3\xA9"), "%C3%A9");
}
