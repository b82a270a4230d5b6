// HttpFetch: plain HTTP(S) GETs through libcurl (opened at the first one) on one worker
// thread. The worker touches no component: each reply is handed to the main thread through the
// engine's inbound queue, where the request is filled in and marked done, so a routine can wait
// for it:
//   auto req = HttpFetch::Get(url);
//   co_await engine::WaitFor(req);
//   if (req->ok()) Use(req->body);
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 60000;
    size_t maxBytes = 8u << 20;  // a longer reply is an error
};

struct HttpReply {
    // Empty for a whole 2xx reply; anything else (no connection, time-out, a cut body, a reply
    // over the size cap, a non-2xx status) is an error and the body is dropped.
    std::string error;
    long status = 0;
    std::vector<uint8_t> body;
    bool ok() const { return error.empty(); }
};

class HttpRequest : public engine::AsyncOperation, public HttpReply {
public:
    std::string url;
    std::string text() const { return std::string(body.begin(), body.end()); }
};

namespace HttpFetch {
// Queues the download; the request is done (on the main thread) once it has a reply.
std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits = {});
// The download itself, on the calling thread; stops early when `cancel` turns true.
HttpReply Fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel = nullptr);
// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);
}  // namespace HttpFetch
