/*
 * Holds the table of Java methods with their JNI signatures and builds the signature that a given
 * call would have. NativeSignatureOf looks up the listed text and JniSignature derives one from
 * the actual arguments, so comparing the two strings tells whether a call fits.
 */
#include "platform/NativeSignatures.h"

#include <algorithm>

namespace {
constexpr const char* kU = "com.qelgame.UBridge";
constexpr const char* kA = "com.qelgame.AppActivity";
}  // namespace

const std::vector<NativeMethodSignature>& NativeMethodSignatures() {
    // Argument codes stand in the parentheses without separators and the return code follows:
    // "(JLjava/lang/String;)V" takes a long and a string and returns nothing. A row has to change
    // together with its Java method.
    static const std::vector<NativeMethodSignature> kTable = {
        {kU, "ShowBanner", "(ZLjava/lang/String;)V"},
        {kU, "HideBanner", "()V"},
        {kU, "ShowInterstitialAdForTag", "(Ljava/lang/String;)V"},
        {kU, "IsInterstitialAdAvailableForTag", "(Ljava/lang/String;)Z"},
        {kU, "ShowStaticInterstitialAdForTag", "(Ljava/lang/String;)V"},
        {kU, "IsStaticInterstitialAdAvailableForTag", "(Ljava/lang/String;)Z"},
        {kU, "ShowIncentivizedAdForTag", "(Ljava/lang/String;)V"},
        {kU, "IsIncentivizedAdAvailableForTag", "(Ljava/lang/String;)Z"},
        {kU, "SendEmail", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {kU, "QuitApp", "()V"},
        {kU, "RateByUrl", "()V"},
        {kU, "TapticImpact", "(I)V"},
        {kU, "Share", "(Ljava/lang/String;)V"},
        {kU, "FBShareText", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kU, "FBShareImage", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kU, "AnalyticsCustom", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kU, "AnalyticsCustomSingleParam", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kU, "UmengLevelStart", "(Ljava/lang/String;)V"},
        {kU, "UmengLevelFail", "(Ljava/lang/String;)V"},
        {kU, "UmengLevelFinish", "(Ljava/lang/String;)V"},
        {kU, "UmengSetUserLevel", "(I)V"},
        {kU, "ReYunTrackEvent", "(Ljava/lang/String;)V"},
        {kU, "IsLeaderboardSupported", "()Z"},
        {kU, "ReportScoreToLeaderboard", "(JLjava/lang/String;)V"},
        {kU, "ShowLeaderboard", "()V"},
        {kU, "ShowAchievement", "()V"},
        {kU, "ReportAchievement", "(JLjava/lang/String;)V"},
        {kU, "GetChannel", "()Ljava/lang/String;"},
        {kU, "GetUDID", "()Ljava/lang/String;"},
        {kU, "Login", "()V"},
        {kA, "InitBrisvelAdConfigWithGameAccountId",
         "(Ljava/lang/String;ZILjava/lang/String;Ljava/lang/String;I)V"},
        {kA, "GetBrisvelAdConfigWithPlacementID", "(Ljava/lang/String;)Ljava/lang/String;"},
    };
    return kTable;
}

// Compares exact names, with the class in its dotted form, and returns the first match, so two
// overloads of one method could not be told apart. The pointer refers to a string literal and
// stays valid.
const char* NativeSignatureOf(const std::string& javaClass, const std::string& method) {
    for (const auto& row : NativeMethodSignatures())
        if (javaClass == row.javaClass && method == row.method) return row.signature;
    return nullptr;
}

std::string JniSignature(const std::vector<NativeArg>& args, NativeReturn returns) {
    // Indexed by the position of the alternative in NativeArg, so the order must match that
    // variant. The assertion below catches a different count but not a different order.
    static const char* const kArgCodes[] = {"Ljava/lang/String;", "Z", "I", "J", "Ljava/lang/String;"};
    static_assert(std::variant_size_v<NativeArg> == std::size(kArgCodes));
    // A bool and a string with a Void return give "(ZLjava/lang/String;)V".
    std::string sig = "(";
    for (const auto& a : args) sig += kArgCodes[a.index()];
    sig += ")";
    switch (returns) {
        case NativeReturn::Void: return sig + "V";
        case NativeReturn::Bool: return sig + "Z";
        case NativeReturn::String: return sig + "Ljava/lang/String;";
    }
    // Reached just for a value outside the enum; the result then has no return code and equals no
    // listed signature.
    return sig;
}

// Works on a copy and changes nothing but dots, so a name already written with slashes comes back
// the same.
std::string JniClassPath(const std::string& javaClass) {
    std::string path = javaClass;
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}
