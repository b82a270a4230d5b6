// A native layer for machines without one: records every call with its typed arguments and
// return kind, and answers bool and string calls from a script set by method name.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/NativeSignatures.h"
#include "platform/QelNativeBridge.h"

struct NativeCall {
    std::string javaClass, method;
    std::vector<NativeArg> args;
    NativeReturn returns = NativeReturn::Void;

    std::string Signature() const { return JniSignature(args, returns); }
    bool operator==(const NativeCall&) const = default;
};

class QelRecordingBridge : public QelNativeBridge {
public:
    std::vector<NativeCall> calls;
    std::set<std::string> openedClasses;
    std::set<std::string> missingClasses;               // OpenClass answers false for these
    std::map<std::string, bool> boolAnswers;            // by method; false when absent
    std::map<std::string, std::string> stringAnswers;  // by method; "" when absent

    bool OpenClass(const std::string& javaClass) override;
    void CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override;
    bool CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override;
    std::string CallStaticString(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override;
};
