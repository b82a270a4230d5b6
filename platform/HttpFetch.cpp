/*
 * Runs HTTP(S) downloads on a libcurl that is looked up at run time. Get puts a job in the
 * worker's queue and returns; the worker thread takes jobs one by one, runs Fetch and posts the
 * reply as a task that completes the request. Fetch can also be called directly and then blocks
 * its caller. The worker's stop flag is also the cancel flag of its transfers, so shutting down
 * interrupts a running download.
 */
#include "platform/HttpFetch.h"

#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include <curl/curl.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// State shared by both curl callbacks during one transfer. The pointers are borrowed and must stay
// valid until easy_perform returns; `cancel` may be null.
struct Sink {
    std::vector<uint8_t>* body;
    size_t maxBytes;
    bool overCap = false;
    const std::atomic<bool>* cancel;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    // Tested before appending, so the body does not grow past the cap even when the server
    // announced no length. With a cap of 100 and 90 bytes held, a chunk of 11 is refused whole.
    if (sink->body->size() + n > sink->maxBytes) {
        sink->overCap = true;
        return 0;  // curl stops with a write error
    }
    sink->body->insert(sink->body->end(), data, data + n);
    return n;
}

// A non-zero result makes curl abort. Curl calls this while no data arrives too, so a stalled
// transfer can still be cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

// libcurl, opened at the first download: linked into the program, it and the thirty libraries
// it needs were loaded and bound at every start, most of which never downloads anything.
struct Curl {
    // The pointers may be called only while `error` is empty.
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    std::string error;  // why there is none
};

const Curl& TheCurl() {
    // A static local is initialised once, with other threads waiting for it, so the library is
    // opened a single time and a failure is kept for the rest of the run. The handle is not closed
    // because the pointers stay in use.
    static const Curl curl = [] {
        Curl c;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            c.error = Str("no HTTP client (", why ? why : "libcurl.so.4 not found", ")");
            Log::Error(Str("HttpFetch: ", c.error));
            return c;
        }
        auto find = [&](auto& fn, const char* name) {
            // The cast takes its type from the field passed in. Just the first missing name is
            // reported.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && c.error.empty()) c.error = Str("no HTTP client (libcurl.so.4 has no ", name, ")");
        };
        find(c.global_init, "curl_global_init");
        find(c.easy_init, "curl_easy_init");
        find(c.easy_setopt, "curl_easy_setopt");
        find(c.easy_perform, "curl_easy_perform");
        find(c.easy_getinfo, "curl_easy_getinfo");
        find(c.easy_cleanup, "curl_easy_cleanup");
        find(c.easy_strerror, "curl_easy_strerror");
        // Global set-up has to come before the first easy handle, and its place inside the static
        // initialiser makes it run once.
        if (c.error.empty()) c.global_init(CURL_GLOBAL_DEFAULT);
        else Log::Error(Str("HttpFetch: ", c.error));
        return c;
    }();
    return curl;
}

// One worker for every request, in the order asked. It lives until the program ends; its
// destructor cancels the transfer under way and joins.
class Worker {
public:
    struct Job {
        std::shared_ptr<HttpRequest> request;
        HttpLimits limits;
    };

    // The flag is set under the lock so that the worker cannot miss the wake-up between testing
    // its condition and going to sleep. Requests still queued are dropped and do not become done.
    ~Worker() {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
            mJobs.clear();
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

    void Add(Job job) {
        {
            std::lock_guard lock(mMutex);
            mJobs.push_back(std::move(job));
            // Started under the lock, so two simultaneous first calls cannot each create a thread.
            if (!mThread.joinable()) mThread = std::thread([this] { Run(); });
        }
        mWake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mMutex);
                // The condition guards against spurious wake-ups. The lock is released before the
                // download starts, so Add does not wait for a transfer.
                mWake.wait(lock, [this] { return mStop.load() || !mJobs.empty(); });
                if (mStop) return;
                job = std::move(mJobs.front());
                mJobs.pop_front();
            }
            // Only the url is read here; the request's fields are written on the main thread.
            auto reply = std::make_shared<HttpReply>(HttpFetch::Fetch(job.request->url, job.limits, &mStop));
            // A stop during the transfer discards the reply, and nothing is posted to the engine.
            if (mStop) return;
            // The task holds its own reference, so the request survives even if the caller has let
            // go of it. isDone is set last, after the reply is in place.
            Engine::Instance().PostTask([request = std::move(job.request), reply] {
                static_cast<HttpReply&>(*request) = std::move(*reply);
                request->progress = 1.0f;
                request->isDone = true;
            });
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mJobs;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

namespace HttpFetch {

std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits) {
    auto request = std::make_shared<HttpRequest>();
    request->url = url;
    TheWorker().Add({request, limits});
    return request;
}

HttpReply Fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel) {
    HttpReply reply;
    const Curl& lib = TheCurl();
    if (!lib.error.empty()) {
        reply.error = lib.error;
        return reply;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        reply.error = "no HTTP client";
        return reply;
    }
    Sink sink{&reply.body, limits.maxBytes, false, cancel};
    // Curl may leave this buffer untouched on a failure, so it starts empty and the general text
    // for the code is used instead.
    char message[CURL_ERROR_SIZE] = {0};
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same restriction as the first address, so a server cannot send the
    // transfer to another scheme such as file.
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its time-outs, which is needed when transfers run on a
    // thread.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Progress reporting is off by default; without this line OnProgress would not be called and
    // `cancel` would have no effect.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "goldshot");

    CURLcode code = lib.easy_perform(curl);
    // Must be read before the handle is cleaned up. The status stays 0 when no response arrived.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    lib.easy_cleanup(curl);

    // The cap comes first because curl reports a refused chunk as a mere write error. Status is
    // looked at last: curl counts a 404 as a successful transfer, and it becomes "HTTP status 404"
    // here.
    if (sink.overCap || code == CURLE_FILESIZE_EXCEEDED)
        reply.error = Str("reply larger than ", limits.maxBytes, " bytes");
    else if (code != CURLE_OK)
        reply.error = message[0] ? std::string(message) : lib.easy_strerror(code);
    else if (reply.status < 200 || reply.status >= 300)
        reply.error = Str("HTTP status ", reply.status);
    if (!reply.ok()) reply.body.clear();
    return reply;
}

// Works byte by byte, so "a b" becomes "a%20b" and the two UTF-8 bytes C3 A9 become "%C3%A9".
// Meant for single parts of an address: "/" and ":" are encoded too. The unsigned type keeps the
// index c >> 4 within 0 to 15.
std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace HttpFetch
