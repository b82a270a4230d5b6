/*
 * Keeps the whole conversation in memory: a call is appended to one ordered list before its answer
 * is looked up, so unscripted calls are recorded too. Calls are accepted whether or not their
 * class was opened.
 */
#include "platform/QelRecordingBridge.h"

bool QelRecordingBridge::OpenClass(const std::string& javaClass) {
    if (missingClasses.count(javaClass)) return false;
    openedClasses.insert(javaClass);
    return true;
}

void QelRecordingBridge::CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) {
    calls.push_back({c, m, a, NativeReturn::Void});
}

bool QelRecordingBridge::CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) {
    calls.push_back({c, m, a, NativeReturn::Bool});
    // Keyed by method alone, so same-named methods of two classes share one answer.
    auto it = boolAnswers.find(m);
    return it != boolAnswers.end() && it->second;
}

std::string QelRecordingBridge::CallStaticString(const std::string& c, const std::string& m,
                                                 const std::vector<NativeArg>& a) {
    calls.push_back({c, m, a, NativeReturn::String});
    auto it = stringAnswers.find(m);
    return it == stringAnswers.end() ? "" : it->second;
}
