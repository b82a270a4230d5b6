// The contract with the Java side: every static method the game calls on the native layer,
// with its JNI type signature. The JNI glue refuses a call whose arguments do not fit the
// listed signature, so a mismatch shows up as a logged error, never as a JVM abort.
#pragma once
#include <string>
#include <vector>

#include "platform/QelNativeBridge.h"

enum class NativeReturn { Void, Bool, String };

struct NativeMethodSignature {
    const char* javaClass;
    const char* method;
    const char* signature;  // e.g. "(ZLjava/lang/String;)V"
};

// Every method of both Java classes, one row each.
const std::vector<NativeMethodSignature>& NativeMethodSignatures();

// The listed signature of javaClass.method, or null when the method is not listed.
const char* NativeSignatureOf(const std::string& javaClass, const std::string& method);

// The signature a call with these arguments and this return kind has: bool Z, int I,
// long J, string and null string Ljava/lang/String;.
std::string JniSignature(const std::vector<NativeArg>& args, NativeReturn returns);

// "com.qelgame.UBridge" -> "com/qelgame/UBridge", the form JNI class look-up wants.
std::string JniClassPath(const std::string& javaClass);
