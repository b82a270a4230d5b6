#include "engine/core/Resources.h"

#include "engine/core/JsonParse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
struct Store {
    std::filesystem::path root = "assets";
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> json;
    std::set<std::string> warned;
    std::mutex mutex;
};
Store& store() {
    static Store s;
    return s;
}
void WarnOnce(const std::string& key, const std::string& message) {
    if (store().warned.insert(key).second) Log::Warning(message);
}
// The templates being built, innermost last: a template that includes itself is cut off.
struct TemplateExpansion {
    static std::vector<std::string>& stack() {
        static std::vector<std::string> s;
        return s;
    }
    explicit TemplateExpansion(const std::string& path) : cycle(std::find(stack().begin(), stack().end(), path) != stack().end()) {
        stack().push_back(path);
    }
    ~TemplateExpansion() { stack().pop_back(); }
    const bool cycle;
};
// A template node read once for the builds after it: its fields taken out and its component
// types' factories found, so a build looks nothing up by key. What is wrong in it is kept as
// well, and every build logs it the same.
struct NodePlan {
    mutable bool built = false;  // a build was made from it
    bool fromTemplate = false;
    std::string templatePath;
    std::optional<std::string> name, tag;
    std::optional<std::string> badName;  // a "name" that is not a text, as written
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vector3> position, scale;
    std::optional<Quaternion> rotation;
    bool badPosition = false, badRotation = false, badScale = false;
    std::optional<std::string> transformFault;  // what stopped the reading of the fields above
    struct Part {
        bool typed;  // false: the entry has no "type"
        std::string type;
        const ComponentRegistry::Factory* factory;  // null: no such type when the plan was made
        const nlohmann::json* fields;
    };
    std::vector<Part> components;
    const nlohmann::json* children = nullptr;
};
// The plans of one document's nodes, by node; dropped when the document they were made for is
// gone (another one may come to the same address).
struct DocPlans {
    std::weak_ptr<const nlohmann::json> doc;
    std::unordered_map<const nlohmann::json*, std::unique_ptr<NodePlan>> nodes;
};
std::unordered_map<const nlohmann::json*, DocPlans>& Plans() {
    static std::unordered_map<const nlohmann::json*, DocPlans> p;
    return p;
}
void ForgetGonePlans() {
    std::erase_if(Plans(), [](const auto& kv) { return kv.second.doc.expired(); });
}
}  // namespace

namespace Resources {
namespace {
// Reads the open file `fd` whole into `out` (which keeps its room) and closes it; false on a
// read error, with errno's reason in `why` when given.
bool ReadOpen(int fd, std::string& out, std::string* why = nullptr) {
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_size >= 0;
    int err = ok ? 0 : errno;
    out.resize(ok ? static_cast<size_t>(info.st_size) : 0);
    size_t got = 0;
    while (ok && got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ok = false;
        }
        if (n <= 0) break;  // the file grew shorter meanwhile: what was there
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(ok ? got : 0);
    if (!ok && why) *why = Str("read error: ", std::strerror(err));
    return ok;
}
// `file` opened for reading when it is a regular file, else -1: one lookup of the path where a
// test for the file and then its opening would take two. `why`, when given, says what is there
// instead: empty when nothing is.
int OpenRegular(const std::string& file, std::string* why = nullptr) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = errno == ENOENT || errno == ENOTDIR ? "" : Str("cannot open: ", std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    if (why) *why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a plain file";
    ::close(fd);
    return -1;
}
// The text of `root / relative`, without building a path object.
std::string UnderRoot(const std::filesystem::path& root, const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    std::string file = root.native();
    if (!file.empty() && file.back() != '/') file += '/';
    return file.append(relative);
}
}  // namespace

// Without a stream, whose buffer would be allocated anew per file (and whose errors throw).
bool ReadFile(const std::filesystem::path& file, std::string& out, std::string* why) {
    out.clear();
    const int fd = OpenRegular(file.native(), why);
    return fd >= 0 && ReadOpen(fd, out, why);
}

void SetRoot(const std::filesystem::path& root) {
    store().root = root;
    ClearCache();
}

const std::filesystem::path& Root() { return store().root; }

std::filesystem::path Locate(const std::string& path, const std::vector<std::string>& endings) {
    std::error_code ec;
    for (const auto& e : endings) {
        std::filesystem::path p = store().root / (path + e);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::optional<std::string> LoadText(const std::string& path) {
    std::string text;
    if (!LoadTextInto(path, text)) return std::nullopt;
    return text;
}

bool LoadTextInto(const std::string& path, std::string& text) {
    // Each ending is opened straight away: a missing file costs one failed open.
    std::string file = UnderRoot(store().root, path);
    const size_t stem = file.size();
    for (const char* ending : {"", ".txt", ".json", ".bytes"}) {
        file.resize(stem);
        if (const int fd = OpenRegular(file.append(ending)); fd >= 0) {
            if (ReadOpen(fd, text)) return true;
            break;
        }
    }
    WarnOnce("text:" + path, Str("Resource not found: '", path, "' under ", store().root.string()));
    text.clear();
    return false;
}

static std::shared_ptr<const nlohmann::json> LoadJsonFile(const std::string& key, const std::filesystem::path& file) {
    auto& s = store();
    if (auto it = s.json.find(key); it != s.json.end()) return it->second;
    std::string text;
    if (file.empty() || !ReadFile(file, text)) {
        WarnOnce("json:" + key, Str("Resource not found: '", key, "' under ", s.root.string()));
        return nullptr;
    }
    std::string why;
    auto parsed = ParseJson(text, why);
    if (!parsed) {
        WarnOnce("json:" + key, Str("Malformed JSON in ", file.string(), ": ", why));
        return nullptr;
    }
    auto doc = std::make_shared<const nlohmann::json>(std::move(*parsed));
    s.json[key] = doc;
    return doc;
}

// A file read before is not looked for on disk again.
static std::shared_ptr<const nlohmann::json> Cached(const std::string& key) {
    auto& json = store().json;
    auto it = json.find(key);
    return it == json.end() ? nullptr : it->second;
}

std::shared_ptr<const nlohmann::json> LoadJson(const std::string& path) {
    if (auto doc = Cached(path)) return doc;
    return LoadJsonFile(path, Locate(path, {".json", ""}));
}

std::shared_ptr<const nlohmann::json> LoadTemplate(const std::string& path) {
    const std::string key = path + ".prefab";
    if (auto doc = Cached(key)) return doc;
    return LoadJsonFile(key, Locate(path, {".prefab.json"}));
}

bool TemplateExists(const std::string& path) { return !Locate(path, {".prefab.json"}).empty(); }

SceneObject* Instantiate(const std::string& path, SceneObject* parent, bool worldPositionStays) {
    auto doc = LoadTemplate(path);
    if (!doc) return nullptr;
    std::unique_ptr<SceneObject> built;
    {
        TemplateExpansion expanding(path);
        built = BuildFromNode(*doc, path + ".prefab.json", doc);
    }
    if (!built) return nullptr;
    return AttachBuilt(std::move(built), parent, worldPositionStays);
}

void UnloadUnusedAssets() {
    std::erase_if(store().json, [](const auto& kv) { return kv.second.use_count() == 1; });
    ForgetGonePlans();
}

void ClearCache() {
    store().json.clear();
    store().warned.clear();
    ForgetGonePlans();
}

}  // namespace Resources

// ---- templates -------------------------------------------------------------------------

void TemplateContext::Resolve(const nlohmann::json& path, std::function<void(SceneObject*)> assign) {
    if (!path.is_string()) return;
    mPending.emplace_back(path.get<std::string>(), std::move(assign));
}

void TemplateContext::ResolveNow() {
    auto pending = std::move(mPending);
    mPending.clear();
    for (auto& [path, assign] : pending) {
        SceneObject* target = nullptr;
        if (mRoot) target = path.empty() ? mRoot : mRoot->FindChild(path);
        else if (mScene) target = mScene->FindRoot(path);
        if (!target) Warn(Str("reference '", path, "' not found"));
        try {
            assign(target);
        } catch (const std::exception& ex) {
            Warn(Str("reference '", path, "': ", ex.what()));
        }
    }
}

void TemplateContext::Warn(const std::string& what) const { Log::Warning(Str(mOrigin, ": ", what)); }

namespace ComponentRegistry {
namespace {
std::unordered_map<std::string, Factory>& factories() {
    static std::unordered_map<std::string, Factory> f;
    return f;
}
}  // namespace
// The factory for a type name, or null; it stays where it is (registering again replaces the
// function in place), so a template's build plan keeps it.
static const Factory* Find(const std::string& name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : &it->second;
}
static std::unique_ptr<Component> CreateWith(const Factory& factory, const std::string& name) {
    try {
        return factory();
    } catch (const std::exception& ex) {
        Log::Error(Str("Creating component '", name, "' failed: ", ex.what()));
        return nullptr;
    }
}
bool Register(const std::string& name, Factory factory) {
    factories()[name] = std::move(factory);
    return true;
}
std::unique_ptr<Component> Create(const std::string& name) {
    const Factory* factory = Find(name);
    return factory ? CreateWith(*factory, name) : nullptr;
}
bool Has(const std::string& name) { return factories().count(name) > 0; }
}  // namespace ComponentRegistry

namespace {
NodePlan MakePlan(const nlohmann::json& node) {
    NodePlan plan;
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        plan.fromTemplate = true;
        plan.templatePath = it->get<std::string>();
    }
    try {
        if (auto it = node.find("name"); it != node.end()) {
            if (it->is_string()) plan.name = it->get<std::string>();
            else plan.badName = it->dump();
        }
        if (auto it = node.find("tag"); it != node.end() && it->is_string()) plan.tag = it->get<std::string>();
        if (auto it = node.find("layer"); it != node.end() && it->is_number_integer()) plan.layer = it->get<int>();
        if (auto it = node.find("active"); it != node.end() && it->is_boolean()) plan.active = it->get<bool>();
        if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
            Vector3 v;
            if (auto it = t->find("position"); it != t->end()) {
                if (ReadVector3(*it, v)) plan.position = v;
                else plan.badPosition = true;
            }
            if (auto it = t->find("rotation"); it != t->end()) {
                if (ReadVector3(*it, v)) plan.rotation = Quaternion::Euler(v);
                else if (it->is_array() && it->size() == 4)
                    plan.rotation = Quaternion{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                                               (*it)[3].get<float>()}.normalized();
                else plan.badRotation = true;
            }
            if (auto it = t->find("scale"); it != t->end()) {
                if (it->is_number()) plan.scale = Vector3::one() * it->get<float>();
                else if (ReadVector3(*it, v)) plan.scale = v;
                else plan.badScale = true;
            }
        }
    } catch (const std::exception& ex) {
        plan.transformFault = ex.what();
    }
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const auto& cj : *it) {
            auto type = cj.is_object() ? cj.find("type") : cj.end();
            if (type == cj.end() || !type->is_string()) {
                plan.components.push_back({false, {}, nullptr, &cj});
                continue;
            }
            std::string typeName = type->get<std::string>();
            const ComponentRegistry::Factory* factory = ComponentRegistry::Find(typeName);
            plan.components.push_back({true, std::move(typeName), factory, &cj});
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) plan.children = &*it;
    return plan;
}

// The node's plan, made at its first build in the document.
const NodePlan& PlanFor(const nlohmann::json& node, const std::shared_ptr<const nlohmann::json>& doc) {
    DocPlans& plans = Plans()[doc.get()];
    if (plans.doc.owner_before(doc) || doc.owner_before(plans.doc)) {
        plans.nodes.clear();
        plans.doc = doc;
    }
    std::unique_ptr<NodePlan>& plan = plans.nodes[&node];
    if (!plan) plan = std::make_unique<NodePlan>(MakePlan(node));
    return *plan;
}

std::unique_ptr<SceneObject> BuildNode(const nlohmann::json& node, const std::string& origin,
                                       const std::shared_ptr<const nlohmann::json>& doc, TemplateContext& ctx,
                                       int depth, KeepComponent keep, bool withChildren);

// "template": build from another template; the caller applies its node's overrides.
std::unique_ptr<SceneObject> BuildTemplate(const std::string& path, const std::string& origin, int depth, KeepComponent keep) {
    TemplateExpansion expanding(path);
    if (expanding.cycle) {
        Log::Warning(Str(origin, ": template '", path, "' includes itself"));
        return nullptr;
    }
    auto inner = Resources::LoadTemplate(path);
    if (!inner) return nullptr;
    TemplateContext innerCtx(path + ".prefab.json", nullptr);
    auto obj = BuildNode(*inner, path + ".prefab.json", inner, innerCtx, depth + 1, keep, true);
    if (!obj) return nullptr;
    innerCtx.SetRoot(obj.get());
    innerCtx.ResolveNow();
    return obj;
}

// Makes the component, attaches it (no lifecycle yet: the tree is still being built) and reads
// its fields.
void AddBuiltComponent(SceneObject& obj, std::unique_ptr<Component> comp, const std::string& type,
                       const nlohmann::json& fields, TemplateContext& ctx, const std::string& origin) {
    if (!comp) {
        Log::Warning(Str(origin, ": unknown component type '", type, "' on '", obj.name, "'"));
        return;
    }
    comp->SetOwner(&obj);
    Component* raw = comp.get();
    obj.AttachComponent(std::move(comp));
    try {
        raw->Deserialize(fields, ctx);
    } catch (const std::exception& ex) {
        Log::Warning(Str(origin, ": ", type, " on '", obj.name, "': bad field: ", ex.what()));
    }
}

void AddBuiltChildren(SceneObject& obj, const nlohmann::json& children, const std::string& origin,
                      const std::shared_ptr<const nlohmann::json>& doc, TemplateContext& ctx, int depth, KeepComponent keep) {
    for (const auto& ch : children)
        if (auto c = BuildNode(ch, origin, doc, ctx, depth + 1, keep, true)) {
            c->SetConstructing(false);  // the parent still is
            obj.AdoptChild(std::move(c));
        }
}

std::unique_ptr<SceneObject> BuildPlanned(const NodePlan& plan, const nlohmann::json& node, const std::string& origin,
                                          const std::shared_ptr<const nlohmann::json>& doc, TemplateContext& ctx,
                                          int depth, KeepComponent keep, bool withChildren) {
    // "template": build from another template, then apply this node's overrides.
    std::unique_ptr<SceneObject> obj =
        plan.fromTemplate ? BuildTemplate(plan.templatePath, origin, depth, keep) : std::make_unique<SceneObject>();
    if (!obj) return nullptr;
    // Nothing in the tree wakes while it is being built.
    obj->SetConstructing(true);
    if (plan.name) obj->name = *plan.name;
    if (plan.badName) Log::Warning(Str(origin, ": an object's \"name\" is not a text: ", *plan.badName));
    if (plan.tag) obj->tag = *plan.tag;
    if (plan.layer) obj->SetLayer(*plan.layer);
    if (plan.active) obj->SetActive(*plan.active);
    Transform& tr = obj->transform();
    auto bad = [&](const char* field) { Log::Warning(Str(origin, ": '", obj->name, "' ", field, " is not [x, y, z]")); };
    if (plan.position) tr.SetLocalPosition(*plan.position);
    else if (plan.badPosition) bad("position");
    if (plan.rotation) tr.SetLocalRotation(*plan.rotation);
    else if (plan.badRotation) bad("rotation");
    if (plan.scale) tr.SetLocalScale(*plan.scale);
    else if (plan.badScale) bad("scale");
    if (plan.transformFault) Log::Warning(Str(origin, ": '", obj->name, "': ", *plan.transformFault));
    // What the components read is kept by the node's place from its second build on: a node built
    // once (a scene, the scenery) would pay for keeping it and never use it.
    static const std::shared_ptr<const nlohmann::json> kNone;
    const std::shared_ptr<const nlohmann::json>& keepBy = plan.built ? doc : kNone;
    plan.built = true;
    if (ctx.document() != keepBy) ctx.SetDocument(keepBy);
    obj->KeepRoom(obj->components().size() + plan.components.size(),
                  obj->children().size() + (plan.children ? plan.children->size() : 0));
    for (const NodePlan::Part& part : plan.components) {
        if (!part.typed) {
            Log::Warning(Str(origin, ": a component of '", obj->name, "' has no \"type\""));
            continue;
        }
        if (keep && !keep(part.type)) continue;
        // A type unknown when the plan was made may have been registered since.
        const ComponentRegistry::Factory* factory = part.factory ? part.factory : ComponentRegistry::Find(part.type);
        AddBuiltComponent(*obj, factory ? ComponentRegistry::CreateWith(*factory, part.type) : nullptr, part.type,
                          *part.fields, ctx, origin);
    }
    if (plan.children && withChildren) AddBuiltChildren(*obj, *plan.children, origin, doc, ctx, depth, keep);
    obj->SetSourceNode(doc, &node);
    return obj;
}

std::unique_ptr<SceneObject> BuildNode(const nlohmann::json& node, const std::string& origin,
                                       const std::shared_ptr<const nlohmann::json>& doc, TemplateContext& ctx,
                                       int depth, KeepComponent keep, bool withChildren) {
    if (!node.is_object()) {
        Log::Warning(Str(origin, ": an object entry is not a JSON object"));
        return nullptr;
    }
    if (depth > 64) {
        Log::Warning(Str(origin, ": hierarchy too deep"));
        return nullptr;
    }
    if (doc) return BuildPlanned(PlanFor(node, doc), node, origin, doc, ctx, depth, keep, withChildren);
    // a node outside any shared document
    return BuildPlanned(MakePlan(node), node, origin, doc, ctx, depth, keep, withChildren);
}
}  // namespace

std::unique_ptr<SceneObject> BuildFromNode(const nlohmann::json& node, const std::string& origin,
                                           std::shared_ptr<const nlohmann::json> doc, TemplateContext* ctx,
                                           KeepComponent keep, bool withChildren) {
    try {
        if (ctx) return BuildNode(node, origin, doc, *ctx, 0, keep, withChildren);
        TemplateContext own(origin, nullptr);
        auto obj = BuildNode(node, origin, doc, own, 0, keep, withChildren);
        if (obj) {
            own.SetRoot(obj.get());
            own.ResolveNow();
        }
        return obj;
    } catch (const std::exception& ex) {
        Log::Warning(Str(origin, ": ", ex.what()));
        return nullptr;
    }
}

SceneObject* AttachBuilt(std::unique_ptr<SceneObject> built, SceneObject* parent, bool worldPositionStays) {
    if (!built) return nullptr;
    SceneObject* raw = built.get();
    raw->SetConstructing(true);
    Vector3 wp = raw->transform().localPosition();
    Quaternion wr = raw->transform().localRotation();
    if (parent) parent->AdoptChild(std::move(built));
    else {
        Scene* target = SceneManager::GetActiveScene();
        if (!target) target = SceneManager::RunLongScene();
        target->AddRoot(std::move(built));
    }
    if (parent && worldPositionStays) {
        raw->transform().SetPosition(wp);
        raw->transform().SetRotation(wr);
    }
    raw->SetConstructing(false);
    Ref<SceneObject> alive(raw);
    if (raw->activeInHierarchy()) raw->PropagateActivation(true);
    return alive.get();
}

}  // namespace engine
