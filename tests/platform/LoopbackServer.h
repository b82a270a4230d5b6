// A tiny HTTP server for tests: bound to 127.0.0.1 on a free port, it answers GETs with canned
// replies by path (the query is ignored), counts the requests and records their targets. It
// serves at most `maxRequests` and then drops connections; the destructor joins its thread.
//   LoopbackServer server;
//   server.Set("/manifest.json", {{200, "{}"}});
//   HttpFetch::Fetch(server.Url("/manifest.json"), {});
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace plat_test {

// One background thread accepts and answers connections one at a time, while the test's thread
// sets replies and reads the record. The reply lists, their counters and the targets are shared
// and guarded by mMutex. The socket and port are fixed before the thread starts.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // A length greater than the body's makes the download look cut short: announcing 10 for a
        // 2-byte body closes the connection 8 bytes early.
        long declaredLength = -1;  // Content-Length to announce; -1: the body's own length
    };

    explicit LoopbackServer(int maxRequests = 200) : mMaxRequests(maxRequests) {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        if (mListen < 0) throw std::runtime_error("socket");
        int one = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || listen(mListen, 16) < 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
            // The destructor does not run when a constructor throws, so the socket is closed here.
            close(mListen);
            throw std::runtime_error("bind");
        }
        mPort = ntohs(addr.sin_port);
        // Started last, when the socket and port are set and every member has been constructed.
        // Starting it in the initializer list would let Serve run before the mutex and maps exist.
        mThread = std::thread([this] { Serve(); });
    }
    // The thread is joined before the socket is closed. Otherwise it could poll a descriptor that
    // is already closed or has been reused.
    ~LoopbackServer() {
        mStop = true;
        mThread.join();
        close(mListen);
    }
    // The thread holds this, so the object must stay where it was made.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Replies in turn for the path; the last one repeats. A path with none gets a 404.
    void Set(const std::string& path, std::vector<Reply> replies) {
        std::lock_guard lock(mMutex);
        mReplies[path] = std::move(replies);
        // A new list starts again from its first reply. The targets recorded so far stay, so Count
        // keeps growing.
        mServed[path] = 0;
    }
    std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    // Compares the part before the '?', so "/a?x=1" counts towards "/a".
    int Count(const std::string& path) const {
        std::lock_guard lock(mMutex);
        int n = 0;
        for (auto& t : mTargets)
            if (t.substr(0, t.find('?')) == path) ++n;
        return n;
    }
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mMutex);
        return mTargets;
    }

private:
    void Serve() {
        while (!mStop) {
            pollfd p{mListen, POLLIN, 0};
            // The 20 ms limit brings the loop back to check mStop, so an idle server stops
            // promptly.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(mListen, nullptr, nullptr);
            if (c < 0) continue;
            Answer(c);
            close(c);
        }
    }

    // Any early return sends nothing more, and Serve then closes the connection, which the client
    // sees as a dropped request.
    void Answer(int c) {
        std::string request;
        char buf[2048];
        // Reads up to the blank line that ends the headers. The size limit stops a request without
        // one from growing forever.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            pollfd p{c, POLLIN, 0};
            // A client that stays silent for two seconds is dropped, so it cannot hold up the
            // single thread or the destructor's join for long.
            if (poll(&p, 1, 2000) <= 0) return;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from
        // position 4: "/a?x=1".
        std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
        Reply reply{404, "not here"};
        {
            // The lock covers just the lookup and is released before sending, so a slow client
            // does not block Set or Count.
            std::lock_guard lock(mMutex);
            // Dropped requests are not recorded, so Count and Targets leave them out.
            if (static_cast<int>(mTargets.size()) >= mMaxRequests) return;
            mTargets.push_back(target);
            auto it = mReplies.find(target.substr(0, target.find('?')));
            if (it != mReplies.end() && !it->second.empty()) {
                size_t& served = mServed[it->first];
                // With two replies, served runs 0, 1, 2 and the index 0, 1, 1.
                reply = it->second[std::min(served, it->second.size() - 1)];
                ++served;
            }
        }
        long length = reply.declaredLength >= 0 ? reply.declaredLength : static_cast<long>(reply.body.size());
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Length: " +
                          std::to_string(length) + "\r\nConnection: close\r\n\r\n" + reply.body;
        // send may take just part of the data, so it repeats from where it stopped.
        for (size_t sent = 0; sent < out.size();) {
            // MSG_NOSIGNAL turns a client that has hung up into an error return. Without it
            // SIGPIPE could end the test process.
            ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int mMaxRequests;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    mutable std::mutex mMutex;
    std::map<std::string, std::vector<Reply>> mReplies;
    std::map<std::string, size_t> mServed;
    // Full targets with their queries, in order of arrival. Its size is also what the request
    // limit is measured against.
    std::vector<std::string> mTargets;
};

}  // namespace plat_test
