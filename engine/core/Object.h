// Base of everything that lives in a scene (objects and components), and the weak
// handle Ref<T> that reads as null once its target is destroyed.
#pragma once
#include <memory>
#include <string>

namespace engine {

// Shared between an object and its handles; outlives the object.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : mToken(std::make_shared<LifeToken>()) {}
    virtual ~Object() { mToken->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return mToken->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return mToken; }
    // Marks the object dead for every handle before it is actually freed.
    void MarkDestroyed() { mToken->alive = false; }

private:
    std::shared_ptr<LifeToken> mToken;
};

// Weak handle: Ref<T> r = ptr; r.get() is null once the target is destroyed
// (or marked for destruction by Destroy).
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : mPtr(o.rawUnchecked()), mToken(o.token()) {}

    void reset(T* p = nullptr) {
        mPtr = p;
        if (p) mToken = static_cast<const Object*>(p)->lifeToken();
        else mToken.reset();
    }
    T* get() const { return (mPtr && mToken && mToken->alive) ? mPtr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Ref& operator=(T* p) { reset(p); return *this; }

    T* rawUnchecked() const { return mPtr; }
    const std::shared_ptr<LifeToken>& token() const { return mToken; }

private:
    T* mPtr = nullptr;
    std::shared_ptr<LifeToken> mToken;
};

}  // namespace engine
