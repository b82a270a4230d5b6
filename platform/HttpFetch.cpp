#include "platform/HttpFetch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

struct Sink {
    std::vector<uint8_t>* body;
    size_t maxBytes;
    bool overCap = false;
    const std::atomic<bool>* cancel;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > sink->maxBytes) {
        sink->overCap = true;
        return 0;  // curl stops with a write error
    }
    sink->body->insert(sink->body->end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One worker for every request, in the order asked. It lives until the program ends; its
// destructor cancels the transfer under way and joins.
class Worker {
public:
    struct Job {
        std::shared_ptr<HttpRequest> request;
        HttpLimits limits;
    };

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
                mWake.wait(lock, [this] { return mStop.load() || !mJobs.empty(); });
                if (mStop) return;
                job = std::move(mJobs.front());
                mJobs.pop_front();
            }
            // Only the url is read here; the request's fields are written on the main thread.
            auto reply = std::make_shared<HttpReply>(HttpFetch::Fetch(job.request->url, job.limits, &mStop));
            if (mStop) return;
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
    GlobalInit();
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = "no HTTP client";
        return reply;
    }
    Sink sink{&reply.body, limits.maxBytes, false, cancel};
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "goldshot");

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);

    if (sink.overCap || code == CURLE_FILESIZE_EXCEEDED)
        reply.error = Str("reply larger than ", limits.maxBytes, " bytes");
    else if (code != CURLE_OK)
        reply.error = message[0] ? std::string(message) : curl_easy_strerror(code);
    else if (reply.status < 200 || reply.status >= 300)
        reply.error = Str("HTTP status ", reply.status);
    if (!reply.ok()) reply.body.clear();
    return reply;
}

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
