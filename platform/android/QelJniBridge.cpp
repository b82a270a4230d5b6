// The native layer on Android: static calls through JNI, and the entry the Java side calls to
// send a callback message back. Built only for Android.
#ifdef __ANDROID__
#include <jni.h>

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "platform/NativeCallbacks.h"
#include "platform/NativeSignatures.h"
#include "platform/NativeText.h"
#include "platform/QelNativeBridge.h"

namespace {
// Null until JNI_OnLoad runs. The VM pointer is valid on every thread, while a JNIEnv belongs to
// one, so the VM is what is kept.
JavaVM* gVm = nullptr;

// The calling thread's JNIEnv, attaching the thread first if Java does not know it yet. Null when
// no VM is set, so callers check it.
JNIEnv* Env() {
    JNIEnv* env = nullptr;
    if (gVm && gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
        gVm->AttachCurrentThread(&env, nullptr);
    return env;
}

jstring NewText(JNIEnv* env, const std::string& text) {
    // Goes through UTF-16 because NewStringUTF expects modified UTF-8, which encodes characters
    // beyond U+FFFF differently. U+1F600, for instance, is passed as two units.
    const std::u16string utf16 = Utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

std::string Text(JNIEnv* env, jstring s) {
    if (!s) return "";
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) return "";
    // The characters need not end in a zero, so the length comes from the string, and they are
    // copied before the release invalidates them.
    std::u16string utf16(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(env->GetStringLength(s)));
    env->ReleaseStringChars(s, chars);
    return Utf16ToUtf8(utf16);
}

// Local references made for one call's arguments, released when the call ends.
class CallArgs {
public:
    CallArgs(JNIEnv* env, const std::vector<NativeArg>& args) : mEnv(env) {
        for (const auto& a : args) {
            jvalue v{};
            // jvalue is a union: the field written has to be the one the Java parameter type
            // reads.
            if (auto* b = std::get_if<bool>(&a)) v.z = *b ? JNI_TRUE : JNI_FALSE;
            else if (auto* i = std::get_if<int>(&a)) v.i = *i;
            else if (auto* l = std::get_if<long long>(&a)) v.j = *l;
            else if (auto* s = std::get_if<std::string>(&a)) mLocals.push_back(v.l = NewText(env, *s));
            else v.l = nullptr;  // the null string
            mValues.push_back(v);
        }
    }
    // A native thread may not return to Java for a long time, so its local references would pile
    // up without this.
    ~CallArgs() {
        for (jobject o : mLocals) mEnv->DeleteLocalRef(o);
    }
    const jvalue* values() const { return mValues.data(); }

private:
    JNIEnv* mEnv;
    std::vector<jvalue> mValues;
    std::vector<jobject> mLocals;
};

// True when an exception was pending, meaning the call's result must not be used. Clearing it
// matters because most JNI functions may not be called while one is pending.
bool ClearException(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    engine::Log::Error("Native call " + what + " threw; answered with the default");
    return true;
}

class JniBridge : public QelNativeBridge {
public:
    bool OpenClass(const std::string& javaClass) override {
        if (mClasses.count(javaClass)) return true;
        JNIEnv* env = Env();
        if (!env) return false;
        jclass local = env->FindClass(JniClassPath(javaClass).c_str());
        if (ClearException(env, "FindClass " + javaClass) || !local) return false;
        // A local reference ends with the current native frame and thread; the global one keeps
        // the cached class usable in later calls from any thread.
        mClasses[javaClass] = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        return true;
    }
    void CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        Invoke(c, m, a, NativeReturn::Void);
    }
    bool CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        // Stays false when Invoke stops early or Java throws.
        bool answer = false;
        Invoke(c, m, a, NativeReturn::Bool, &answer);
        return answer;
    }
    std::string CallStaticString(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        std::string answer;
        Invoke(c, m, a, NativeReturn::String, nullptr, &answer);
        return answer;
    }

private:
    void Invoke(const std::string& c, const std::string& m, const std::vector<NativeArg>& a, NativeReturn r,
                bool* boolOut = nullptr, std::string* textOut = nullptr) {
        const std::string what = NativeCallText(c, m, a);
        const char* listed = NativeSignatureOf(c, m);
        const std::string sig = JniSignature(a, r);
        // The A-style calls read each jvalue by the method's own signature, so a mismatch would
        // read the wrong field. A long sent to a method listed as "(I)V" gives "(J)V" and stops
        // here, before any JNI call.
        if (!listed || sig != listed) {
            engine::Log::Error("Native call " + what + " has signature " + sig + ", listed " + (listed ? listed : "none") +
                               "; not sent");
            return;
        }
        JNIEnv* env = Env();
        auto cls = mClasses.find(c);
        if (!env || cls == mClasses.end()) {
            engine::Log::Error("Native call " + what + ": class not open; not sent");
            return;
        }
        jmethodID id = env->GetStaticMethodID(cls->second, m.c_str(), listed);
        // A method that is not found leaves a NoSuchMethodError pending as well as a null id.
        if (ClearException(env, what) || !id) return;
        CallArgs args(env, a);
        switch (r) {
            case NativeReturn::Void: env->CallStaticVoidMethodA(cls->second, id, args.values()); break;
            case NativeReturn::Bool: {
                jboolean z = env->CallStaticBooleanMethodA(cls->second, id, args.values());
                if (!ClearException(env, what)) *boolOut = z == JNI_TRUE;
                return;
            }
            case NativeReturn::String: {
                auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls->second, id, args.values()));
                // The exception is cleared first, since reading the string's characters is not
                // allowed while one is pending. A null result leaves the text empty.
                if (!ClearException(env, what) && s) *textOut = Text(env, s);
                if (s) env->DeleteLocalRef(s);
                return;
            }
        }
        // Reached by void calls; the other kinds have checked and returned.
        ClearException(env, what);
    }

    std::map<std::string, jclass> mClasses;
};

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    QelNativeBridge::SetCurrent(std::make_unique<JniBridge>());
    return JNI_VERSION_1_6;
}

// Java: static native void SendCallback(String handler, String argOrNull), any thread.
extern "C" JNIEXPORT void JNICALL Java_com_qelgame_UBridge_SendCallback(JNIEnv* env, jclass, jstring handler,
                                                                        jstring arg) {
    // Keeps a null argument distinct from an empty string, which Text alone would merge.
    std::optional<std::string> value;
    if (arg) value = Text(env, arg);
    PostNativeCallback(Text(env, handler), std::move(value));
}
#endif
