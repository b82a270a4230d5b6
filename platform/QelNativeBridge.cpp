/*
 * Holds the one current bridge and the offline one used until another is set. Calls reach it
 * through QelNativeBridge::Current, and the offline bridge turns them into log lines with
 * NativeCallText.
 */
#include "platform/QelNativeBridge.h"

#include "engine/core/Log.h"

namespace {
std::string ArgText(const NativeArg& a) {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, a);
}

class OfflineBridge : public QelNativeBridge {
public:
    void CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override { Note(c, m, a); }
    bool CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        Note(c, m, a);
        return false;
    }
    std::string CallStaticString(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        Note(c, m, a);
        return "";
    }

private:
    static void Note(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) {
        engine::Log::Debug("native call (no native layer here): " + NativeCallText(c, m, a));
    }
};

// Built on first use, so it is ready even for calls made during static initialisation. Returning
// the pointer itself by reference lets SetCurrent replace it.
std::unique_ptr<QelNativeBridge>& Slot() {
    static std::unique_ptr<QelNativeBridge> bridge = std::make_unique<OfflineBridge>();
    return bridge;
}
}  // namespace

QelNativeBridge& QelNativeBridge::Current() { return *Slot(); }

void QelNativeBridge::SetCurrent(std::unique_ptr<QelNativeBridge> bridge) {
    // The slot is never left empty, which Current relies on when it dereferences it. The previous
    // bridge is destroyed here, so a reference obtained from Current must not be kept across this
    // call.
    Slot() = bridge ? std::move(bridge) : std::make_unique<OfflineBridge>();
}

std::string NativeCallText(const std::string& javaClass, const std::string& method, const std::vector<NativeArg>& args) {
    // Keeps what follows the last dot. Without a dot, rfind gives npos, and npos + 1 wraps to 0,
    // so the whole name is kept.
    std::string out = javaClass.substr(javaClass.rfind('.') + 1) + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + ArgText(args[i]);
    return out + ")";
}
