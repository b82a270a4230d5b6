// The native layer as the Android implementation sees it: static calls of named methods on
// named Java classes with typed arguments. Answers come back later as callback messages to
// the object "__qelapplication__". Off Android the current bridge is an offline stand-in that
// logs each call and answers false or ""; tests put a recording one in its place.
#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

// monostate travels as a null string; long long as a Java long.
using NativeArg = std::variant<std::monostate, bool, int, long long, std::string>;

class QelNativeBridge {
public:
    virtual ~QelNativeBridge() = default;
    // Looks the Java class up once and keeps the handle for the whole run; false when the
    // class is not there (its calls are then refused with a log line).
    virtual bool OpenClass(const std::string& javaClass) { return !javaClass.empty(); }
    virtual void CallStatic(const std::string& javaClass, const std::string& method, const std::vector<NativeArg>& args) = 0;
    virtual bool CallStaticBool(const std::string& javaClass, const std::string& method,
                                const std::vector<NativeArg>& args) = 0;
    virtual std::string CallStaticString(const std::string& javaClass, const std::string& method,
                                         const std::vector<NativeArg>& args) = 0;

    static QelNativeBridge& Current();
    // Replaces the current bridge; null puts the offline stand-in back.
    static void SetCurrent(std::unique_ptr<QelNativeBridge> bridge);
};

// "UBridge.ShowBanner(True, Banner)", for logs.
std::string NativeCallText(const std::string& javaClass, const std::string& method, const std::vector<NativeArg>& args);
