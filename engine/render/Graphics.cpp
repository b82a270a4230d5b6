/*
 * Draws meshes and per-frame triangles with one shared shader program into render targets, and
 * copies the finished screen buffer to the window. OpenWindow or EnsureContext starts SDL video,
 * makes the context and builds the program; after that a frame runs BindTarget, SetView, the draws
 * and Present. Context, program, buffers, current view and target size live in one State object
 * reached through S(). Meshes and textures carry their own GPU copies, made when first drawn or
 * bound. Each copy is tagged with a data version, which tells when to upload again, and a context
 * generation, which tells whether its GL names still mean anything.
 */
#include "engine/render/Graphics.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"

namespace engine {

namespace {

// SDL, open from the video start on: every caller below has a window or video running.
const sdl::Library& Sdl() { return *sdl::IfOpen(); }

// 23 floats, 92 bytes a copy. The order is fixed in three places that must agree: the shader's
// locations 4 to 9, the pointers in SetVertexLayout and the packing in DrawMeshInstances.
constexpr size_t kInstanceFloats = 16 + 4 + 3;  // model matrix, colour, emission
constexpr size_t kInstancesPerDraw = 1024;      // a longer batch is drawn in several calls

// The #version directive must come before anything else in the source, so the raw string opens
// directly on it. The locations are a contract with SetVertexLayout and SetDynamicLayout. A mat4
// attribute takes four locations, so iModel fills 4 to 7 and the next free one is 8. With
// uInstanced at 0 the uniforms supply model, normal matrix, tint and emission instead of the copy.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec3 iEmission;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormalMat;
uniform vec4 uTexST;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uInstanced;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
out float vDepth;
flat out vec4 vTint;
flat out vec3 vEmission;
void main() {
    mat4 model = uModel;
    mat3 normalMat = uNormalMat;
    vTint = uColor;
    vEmission = uEmission;
    if (uInstanced == 1) {
        // The normal matrix is the inverse transpose: the cofactors over the determinant.
        model = iModel;
        vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
        vec3 x01 = cross(c0, c1), x12 = cross(c1, c2), x20 = cross(c2, c0);
        normalMat = mat3(x12, x20, x01) / dot(c0, x12);
        vTint = iColor;
        vEmission = iEmission;
    }
    vec4 world = model * vec4(aPos, 1.0);
    vec4 view = uView * world;
    vWorld = world.xyz;
    gl_Position = uProj * view;
    vNormal = normalMat * aNormal;
    vUV = aUV * uTexST.xy + uTexST.zw;
    vColor = aColor;
    vDepth = -view.z;
}
)";

// The wrapped diffuse reaches past the edge of the light: a dot product of 1 gives 1, 0 gives
// about 0.17, and -0.2 or less gives 0. Fog keeps the full colour up to uFogRange.x and is pure
// fog colour from uFogRange.y on; the max keeps an empty range from dividing by zero. Light,
// emission and fog change rgb alone, so alpha stays texture times tint times vertex colour.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
in float vDepth;
flat in vec4 vTint;
flat in vec3 vEmission;
uniform sampler2D uTex;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uSmooth;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    vec4 c = texture(uTex, vUV) * vTint * vColor;
    if (uLit == 1) {
        // Half-wrapped diffuse and a sky-over-ground ambient keep the unlit side readable; a
        // highlight on smooth materials and a faint rim set shapes off from what is behind them.
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uEye - vWorld);
        float nd = max((dot(n, -uLightDir) + 0.2) / 1.2, 0.0);
        vec3 ambient = uAmbient * (1.0 + 0.25 * n.y);
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.35;
        c.rgb = c.rgb * (ambient + uLightColor * nd) + ambient * rim;
        if (uSmooth > 0.0) {
            float h = max(dot(n, normalize(toEye - uLightDir)), 0.0);
            c.rgb += uLightColor * (pow(h, mix(10.0, 90.0, uSmooth)) * uSmooth * 0.7);
        }
    }
    c.rgb += vEmission;
    if (uFog == 1) {
        float f = clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
        c.rgb = mix(uFogColor, c.rgb, f);
    }
    outColor = c;
}
)";

// BuildProgram fills this by position, so a field added or moved here needs the same change in its
// list of names.
struct Uniforms {
    GLint model, view, proj, normalMat, texST, color, tex, lit, lightDir, lightColor, ambient, emission, eye, smooth, fog,
        fogColor, fogRange, instanced;
};

// version is the mesh version last uploaded, generation the context the three GL names belong to.
// The mesh holds this object, so the GPU memory goes when the last owner lets go.
struct MeshGpu : Mesh::GpuData {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0, generation = 0;
    GLsizei indexCount = 0;
    ~MeshGpu() override;
};

// A Texture2D uses the texture name alone; a render texture also has the framebuffer and depth
// buffer. The size is the one the owner asked for, before clamping to 1, so that BindTarget can
// compare it with the owner's current size.
struct TextureGpu : Texture::GpuData {
    GLuint texture = 0, fbo = 0, depth = 0;
    int width = 0, height = 0;
    uint64_t version = 0, generation = 0;
    ~TextureGpu() override;
};

struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool visible = false;
    bool videoInit = false;
    uint64_t generation = 0;  // bumps with every context, so stale GPU copies are not freed twice
    GLuint program = 0;
    Uniforms u{};
    GLuint dynVao = 0, dynVbo = 0, dynEbo = 0;
    GLuint instanceVbo = 0;
    std::vector<float> instanceData;  // one draw's copies, sized once
    GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
    int screenW = 0, screenH = 0;
    // Size of the target bound last. DrawTriangles builds its pixel projection from it.
    int targetW = 0, targetH = 0;
    Graphics::ViewState view;
    Graphics::Stats stats;
    // Stands in for a missing texture. Made by the first BindTexture, and released by Shutdown
    // while the context still exists.
    std::shared_ptr<Texture2D> white;
};

State& S() {
    static State s;
    return s;
}

// GL names die with their context, and a new context may hand out the same numbers again. Deleting
// a stale name could therefore destroy an unrelated object, so the destructors ask here first.
bool Live(uint64_t generation) { return S().context && generation == S().generation; }

MeshGpu::~MeshGpu() {
    if (!Live(generation)) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

TextureGpu::~TextureGpu() {
    if (!Live(generation)) return;
    if (texture) glDeleteTextures(1, &texture);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
}

// Returns 0 on failure, with the driver's log in error, cut to 1023 characters.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Dynamic vertices go to the GPU as they are: position, uv and colour. They are never lit, so
// the normal is one constant.
static_assert(sizeof(DynamicVertex) == 9 * sizeof(float), "DynamicVertex is uploaded as nine floats");
// The vertex array remembers the element buffer and, for each attribute, the array buffer bound at
// the time of the pointer call. That is why both buffers are bound after the vertex array and
// before the pointers.
void SetDynamicLayout(GLuint vao, GLuint vbo, GLuint ebo) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    const GLsizei stride = sizeof(DynamicVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glDisableVertexAttribArray(1);
    // With the array disabled, every vertex gets this constant. It is context state and not part
    // of the vertex array, so it holds as long as nothing sets attribute 1 again.
    glVertexAttrib3f(1, 0, 0, -1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
    glBindVertexArray(0);
}

// Needs the new context to be current. A failure may leave a half-built program in the state;
// MakeContext answers it with Shutdown, which clears that away.
bool BuildProgram(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) return false;
    State& s = S();
    s.program = glCreateProgram();
    glAttachShader(s.program, vs);
    glAttachShader(s.program, fs);
    glLinkProgram(s.program);
    // An attached shader is just marked for deletion here and goes away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(s.program, sizeof log - 1, nullptr, log);
        error = log;
        return false;
    }
    // A uniform the driver has dropped gives -1, and setting location -1 is silently ignored, so
    // no lookup needs a check.
    auto loc = [&](const char* n) { return glGetUniformLocation(s.program, n); };
    s.u = {loc("uModel"), loc("uView"),  loc("uProj"),       loc("uNormalMat"), loc("uTexST"),
           loc("uColor"), loc("uTex"),   loc("uLit"),        loc("uLightDir"),  loc("uLightColor"),
           loc("uAmbient"), loc("uEmission"), loc("uEye"),   loc("uSmooth"),    loc("uFog"),
           loc("uFogColor"), loc("uFogRange"), loc("uInstanced")};
    glGenVertexArrays(1, &s.dynVao);
    glGenBuffers(1, &s.dynVbo);
    glGenBuffers(1, &s.dynEbo);
    SetDynamicLayout(s.dynVao, s.dynVbo, s.dynEbo);
    // Every mesh reads its copies from here; a single draw reads the first copy and ignores it,
    // so the buffer always holds one.
    glGenBuffers(1, &s.instanceVbo);
    // 1024 copies of 23 floats make 23552 floats. DrawMeshInstances writes into this in place and
    // never grows it.
    s.instanceData.assign(kInstancesPerDraw * kInstanceFloats, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    // The null pointer reserves the 94208 bytes without filling them. Later uploads replace part
    // of this storage and must fit inside it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceData.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    return true;
}

// The GL context on a window made with the current video driver.
bool MakeContext(const std::string& title, int width, int height, bool visible, std::string& why) {
    State& s = S();
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    Sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : SDL_WINDOW_HIDDEN);
    s.window = Sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!s.window) {
        why = Sdl().GetError();
        return false;
    }
    s.context = Sdl().GL_CreateContext(s.window);
    if (!s.context) {
        why = Sdl().GetError();
        Sdl().DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    Sdl().GL_MakeCurrent(s.window, s.context);
    if (visible) Sdl().GL_SetSwapInterval(0);  // the engine paces frames itself
    // The first context gets 1, which leaves 0 as a generation that no context ever has. Copies
    // made under an earlier context stop matching from here on.
    ++s.generation;
    if (!BuildProgram(why)) {
        Log::Error(Str("Graphics: the shader does not build: ", why));
        // Shutdown also ends SDL video and assigns a fresh State over the same object, so the
        // reference s stays valid but everything in it is reset.
        Graphics::Shutdown();
        return false;
    }
    s.visible = visible;
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so geometry drawn again at the same place shows over the first pass
    // instead of being rejected.
    glDepthFunc(GL_LEQUAL);
    Log::Info(Str("Graphics: ", visible ? "window" : "off-screen", " context, ", Graphics::rendererName()));
    return true;
}

// The driver counts only when video is not running yet; null leaves the choice to SDL. SDL counts
// its subsystem starts, and the videoInit flag keeps this to one start matched by one quit.
bool InitVideo(const char* driver, std::string& why) {
    State& s = S();
    if (s.videoInit) return true;
    const sdl::Library* sdl = sdl::Open(&why);
    if (!sdl) return false;
    // SDL looks at this hint while video starts, so setting it afterwards would have no effect.
    if (driver) sdl->SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = sdl->GetError();
        return false;
    }
    s.videoInit = true;
    return true;
}

// Does nothing when video is not running, so failure paths may call it after Shutdown has already
// done so.
void QuitVideo() {
    State& s = S();
    if (!s.videoInit) return;
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    s.videoInit = false;
}

// The vertex layout of every buffer: position, normal, uv, colour.
struct V {
    // Twelve floats, 48 bytes: the position starts at byte 0, the normal at 12, the uv at 24 and
    // the colour at 32.
    float p[3], n[3], uv[2], c[4];
};

// Expects the mesh's vertex array and vertex buffer to be bound. It leaves the instance buffer on
// GL_ARRAY_BUFFER, so vertex data has to be uploaded before this call.
void SetVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
    // Per copy: the model matrix's four columns, the colour and the emission.
    glBindBuffer(GL_ARRAY_BUFFER, S().instanceVbo);
    const GLsizei stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    // One entry for each location from 4 to 9. The float offsets come out as 0, 4, 8, 12, 16 and
    // 20, and the last entry ends at 23, which is kInstanceFloats.
    const GLint sizes[6] = {4, 4, 4, 4, 4, 3};
    size_t offset = 0;
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribPointer(4 + i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        // A divisor of 1 moves the attribute on once per copy instead of once per vertex.
        glVertexAttribDivisor(4 + i, 1);
        offset += static_cast<size_t>(sizes[i]);
    }
}

// Interleaves the mesh's separate arrays. Normals, uvs and colours may be missing or shorter than
// the vertices: the vertices beyond their end get an up normal, a default uv and white, and white
// leaves the material's tint unchanged.
void Upload(const Mesh& mesh, MeshGpu& g) {
    std::vector<V> data(mesh.vertices.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        data[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
    }
    // The names are made once and kept; a later version of the mesh refills the same buffers.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(V)), data.data(), GL_STATIC_DRAW);
    // Indices past the vertices would read outside the buffer: such a mesh draws nothing.
    bool valid = mesh.Validate();
    // The element buffer binding is stored in the bound vertex array, so this must follow
    // glBindVertexArray or it would change another mesh's index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, valid ? static_cast<GLsizeiptr>(mesh.triangles.size() * 4) : 0,
                 valid ? mesh.triangles.data() : nullptr, GL_STATIC_DRAW);
    g.indexCount = valid ? static_cast<GLsizei>(mesh.triangles.size()) : 0;
    if (!valid) Log::Warning(Str("Mesh '", mesh.name, "' has bad indices and is not drawn"));
    SetVertexLayout();
    // Stored for a rejected mesh too, so the warning comes once per version and not at every draw.
    g.version = mesh.version();
}

// Gives the mesh's copy for the current context, uploading when the versions differ. Needs a live
// context. A copy from an older context is replaced, and its destructor frees nothing because its
// generation no longer matches.
MeshGpu* GpuOf(const Mesh& mesh) {
    auto* g = dynamic_cast<MeshGpu*>(mesh.gpu.get());
    if (!g || g->generation != S().generation) {
        auto fresh = std::make_shared<MeshGpu>();
        fresh->generation = S().generation;
        mesh.gpu = fresh;
        g = fresh.get();
    }
    if (g->version != mesh.version()) Upload(mesh, *g);
    return g;
}

// Makes the record but no GL objects. BindTexture and BindTarget create those, since a plain
// texture and a render target need different ones.
TextureGpu* TextureGpuOf(const Texture& tex) {
    auto* g = dynamic_cast<TextureGpu*>(tex.gpu.get());
    if (!g || g->generation != S().generation) {
        auto fresh = std::make_shared<TextureGpu>();
        fresh->generation = S().generation;
        tex.gpu = fresh;
        g = fresh.get();
    }
    return g;
}

// Acts on the texture now bound. The minifying filter must be one without mipmaps: no mipmaps are
// uploaded, and with GL's default filter the texture would count as incomplete.
void ApplySampling(const Texture& tex) {
    GLint filter = tex.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = tex.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Makes the colour texture, depth buffer and framebuffer of a render target of that size.
void MakeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int w, int h) {
    // A resize keeps the three names and gives them new storage, so whatever was drawn before is
    // lost. The framebuffer stays bound on return, and callers have to bind the one they want.
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error(Str("Graphics: a ", w, " x ", h, " render target is incomplete"));
}

// Binds to unit 0, the unit both draw calls give to uTex. White multiplies to no change, so a draw
// without a texture shows its plain colours.
void BindTexture(const Texture* tex) {
    State& s = S();
    if (!s.white) s.white = std::make_shared<Texture2D>(1, 1, Color::white());
    if (!tex) tex = s.white.get();
    glActiveTexture(GL_TEXTURE0);
    TextureGpu* g = TextureGpuOf(*tex);
    if (auto* t2 = dynamic_cast<const Texture2D*>(tex)) {
        if (!g->texture) glGenTextures(1, &g->texture);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        // Pixels are sent when the texture's version differs from the uploaded one. An empty pixel
        // array still reserves storage of the right size.
        if (g->version != t2->version()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2->rawData().empty() ? nullptr : t2->rawData().data());
            g->version = t2->version();
        }
    } else {
        if (!g->texture) {  // a render texture never drawn into: make it so it samples as black
            MakeTarget(g->fbo, g->texture, g->depth, std::max(1, tex->width()), std::max(1, tex->height()));
            g->width = tex->width();
            g->height = tex->height();
            glBindFramebuffer(GL_FRAMEBUFFER, s.screenFbo);
        }
        glBindTexture(GL_TEXTURE_2D, g->texture);
    }
    // Done at every bind, so a changed filter or wrap mode takes effect without a new version of
    // the pixels.
    ApplySampling(*tex);
}

void SetFaceCulling(bool cull, bool mirrored) {
    if (!cull) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Front faces wind clockwise on screen; a mirroring transform turns them round.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// Blended draws test depth but do not write it, so they do not hide what is drawn behind them
// later. The alpha channel adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75,
// and an opaque target stays at 1. The depth mask stays off until the next opaque draw or Clear.
void SetBlend(BlendMode blend) {
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

}  // namespace

namespace Graphics {

bool OpenWindow(const std::string& title, int width, int height, std::string* why) {
    std::string error;
    // A context already there, hidden or visible, is replaced. Meshes and textures notice the new
    // generation and upload again at their next use, while what render textures held is gone.
    if (S().context) Shutdown();
    bool ok = InitVideo(nullptr, error);
    // SDL falls back to drivers that show nothing when there is no display server.
    const char* driver = ok ? Sdl().GetCurrentVideoDriver() : nullptr;
    if (ok && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                         std::strcmp(driver, "evdev") == 0)) {
        error = Str("only the ", driver, " video driver is available");
        ok = false;
    }
    ok = ok && MakeContext(title, width, height, true, error);
    if (!ok) {
        // When the shader failed to build, Shutdown has already ended video, and this call then
        // does nothing.
        QuitVideo();
        if (why) *why = error;
    }
    return ok;
}

bool EnsureContext(std::string* why) {
    // A visible window's context serves as well and is left as it is.
    if (S().context) return true;
    std::string error;
    // The 64 x 64 window does not limit the picture, because drawing goes to a screen buffer whose
    // size BindTarget decides.
    bool ok = InitVideo("offscreen", error) && MakeContext("offscreen", 64, 64, false, error);
    if (!ok) {
        QuitVideo();
        if (why) *why = error;
    }
    return ok;
}

void Shutdown() {
    State& s = S();
    if (s.context) {
        if (s.program) glDeleteProgram(s.program);
        if (s.dynVao) glDeleteVertexArrays(1, &s.dynVao);
        if (s.dynVbo) glDeleteBuffers(1, &s.dynVbo);
        if (s.dynEbo) glDeleteBuffers(1, &s.dynEbo);
        if (s.instanceVbo) glDeleteBuffers(1, &s.instanceVbo);
        if (s.screenFbo) glDeleteFramebuffers(1, &s.screenFbo);
        if (s.screenColor) glDeleteTextures(1, &s.screenColor);
        if (s.screenDepth) glDeleteRenderbuffers(1, &s.screenDepth);
        // Must come before the context is deleted: the texture's destructor makes GL calls and
        // frees its name only while the context is live.
        s.white.reset();
        Sdl().GL_DeleteContext(s.context);
    }
    if (s.window) Sdl().DestroyWindow(s.window);
    // The generation outlives the reset. Starting again from 0 would give the next context an old
    // number, and stale copies would pass as current. videoInit is kept so that QuitVideo still
    // knows it has something to end.
    uint64_t generation = s.generation;
    bool videoInit = s.videoInit;
    s = State();
    s.generation = generation;
    s.videoInit = videoInit;
    QuitVideo();
}

bool available() { return S().context != nullptr; }
SDL_Window* window() { return S().visible ? S().window : nullptr; }
bool hasVisibleWindow() { return S().visible && S().window; }

void DrawableSize(int& width, int& height) {
    width = height = 0;
    if (hasVisibleWindow()) Sdl().GL_GetDrawableSize(S().window, &width, &height);
}

// GL may return null for either string, which shows as a question mark.
std::string rendererName() {
    if (!available()) return "none";
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return Str(r ? reinterpret_cast<const char*>(r) : "?", " / ", v ? reinterpret_cast<const char*>(v) : "?");
}

// Nothing reaches the GPU here. Each draw reads the stored view, so it has to be set before the
// draws it is meant for.
void SetView(const ViewState& view) { S().view = view; }

// The screen is a framebuffer of its own and not the window's, so drawing works the same with a
// hidden context; Present does the copy. Sizes are raised to at least 1 because a framebuffer with
// an empty attachment is incomplete.
void BindTarget(RenderTexture* target, int width, int height) {
    State& s = S();
    if (!s.context) return;
    width = std::max(1, width);
    height = std::max(1, height);
    if (target) {
        TextureGpu* g = TextureGpuOf(*target);
        if (!g->fbo || g->width != target->width() || g->height != target->height()) {
            MakeTarget(g->fbo, g->texture, g->depth, std::max(1, target->width()), std::max(1, target->height()));
            g->width = target->width();
            g->height = target->height();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
        s.targetW = std::max(1, target->width());
        s.targetH = std::max(1, target->height());
    } else {
        if (!s.screenFbo || s.screenW != width || s.screenH != height) {
            MakeTarget(s.screenFbo, s.screenColor, s.screenDepth, width, height);
            s.screenW = width;
            s.screenH = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, s.screenFbo);
        s.targetW = width;
        s.targetH = height;
    }
    // Each bind resets the viewport to the whole target and turns the scissor off, so SetViewport
    // and SetScissor belong after it.
    glViewport(0, 0, s.targetW, s.targetH);
    glDisable(GL_SCISSOR_TEST);
}

void SetViewport(int x, int y, int width, int height) {
    // A negative size is an error in GL, so it becomes 0.
    if (available()) glViewport(x, y, std::max(0, width), std::max(0, height));
}

void SetScissor(Rect r) {
    if (!available()) return;
    if (r.width <= 0 || r.height <= 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // The corner is cut to a whole pixel and the size is rounded: x 10.7 with width 20.5 becomes
    // 10 and 21.
    glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.width + 0.5f),
              static_cast<GLsizei>(r.height + 0.5f));
}

void Clear(bool color, bool depth, Color c) {
    if (!available() || (!color && !depth)) return;
    glClearColor(c.r, c.g, c.b, c.a);
    // glClear respects the depth mask, which a blended draw leaves off; without this line the
    // depth buffer would keep its old values. The scissor also limits a clear when it is on.
    glDepthMask(GL_TRUE);
    glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

void DrawMesh(const Mesh& mesh, const Matrix4x4& model, const Material& material) {
    // A batch of one, so single meshes and batches share the same path and look the same.
    MeshInstance one{model, material.color, material.emission};
    DrawMeshInstances(mesh, &one, 1, material);
}

bool Mirrors(const Matrix4x4& model) {
    // Determinant of the upper 3 x 3 part. Scaling by (-1, 1, 1) gives -1 and mirrors; (-1, -1, 1)
    // gives 1, since two flips make a rotation. A flattened mesh gives 0 and counts as not
    // mirrored.
    float det = model.at(0, 0) * (model.at(1, 1) * model.at(2, 2) - model.at(1, 2) * model.at(2, 1)) -
                model.at(0, 1) * (model.at(1, 0) * model.at(2, 2) - model.at(1, 2) * model.at(2, 0)) +
                model.at(0, 2) * (model.at(1, 0) * model.at(2, 1) - model.at(1, 1) * model.at(2, 0));
    return det < 0;
}

void DrawMeshInstances(const Mesh& mesh, const MeshInstance* instances, size_t count, const Material& material) {
    State& s = S();
    if (!s.context || mesh.vertices.empty() || count == 0) return;
    MeshGpu* g = GpuOf(mesh);
    if (g->indexCount == 0) return;
    glUseProgram(s.program);
    const ViewState& v = s.view;
    // Either one being a placeholder turns the whole batch unlit, opaque and magenta, with no
    // texture or highlight. Fog still applies.
    bool placeholder = mesh.isPlaceholder || material.isPlaceholder;
    // The shader now takes model, normal matrix, tint and emission from each copy, so those
    // uniforms are not set here.
    glUniform1i(s.u.instanced, 1);
    glUniformMatrix4fv(s.u.view, 1, GL_FALSE, v.view.m);
    glUniformMatrix4fv(s.u.proj, 1, GL_FALSE, v.projection.m);
    glUniform4f(s.u.texST, material.mainTextureScale.x, material.mainTextureScale.y, material.mainTextureOffset.x,
                material.mainTextureOffset.y);
    glUniform1i(s.u.tex, 0);
    glUniform1i(s.u.lit, material.lit && !placeholder && v.lit ? 1 : 0);
    glUniform3f(s.u.lightDir, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
    glUniform3f(s.u.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
    glUniform3f(s.u.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
    glUniform3f(s.u.eye, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
    glUniform1f(s.u.smooth, placeholder ? 0.0f : material.smoothness);
    glUniform1i(s.u.fog, v.fog ? 1 : 0);
    glUniform3f(s.u.fogColor, v.fogColor.r, v.fogColor.g, v.fogColor.b);
    glUniform2f(s.u.fogRange, v.fogStart, v.fogEnd);
    BindTexture(placeholder ? nullptr : material.mainTexture.get());
    // Culling is one state for the whole call and follows the first copy. Callers must not mix
    // mirrored and unmirrored copies, or some would show their inner faces.
    SetFaceCulling(true, Mirrors(instances[0].model));
    SetBlend(placeholder ? BlendMode::Opaque : material.blend);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    // 2500 copies go out as 1024, 1024 and 452.
    for (size_t first = 0; first < count; first += kInstancesPerDraw) {
        const size_t n = std::min(kInstancesPerDraw, count - first);
        float* out = s.instanceData.data();
        for (size_t i = first; i < first + n; ++i, out += kInstanceFloats) {
            const MeshInstance& in = instances[i];
            Color c = placeholder ? Color::magenta() : in.color;
            Color e = placeholder ? Color::black() : in.emission;
            std::memcpy(out, in.model.m, sizeof in.model.m);
            // Colour and emission follow the 16 matrix floats; 16 + 7 fills the 23 of one copy
            // exactly.
            const float tail[7] = {c.r, c.g, c.b, c.a, e.r, e.g, e.b};
            std::memcpy(out + 16, tail, sizeof tail);
        }
        // Each round overwrites the start of the same buffer. GL keeps commands in order, so a
        // draw already issued still sees the data it was issued with.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * kInstanceFloats * sizeof(float)),
                        s.instanceData.data());
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
        s.stats.drawCalls++;
        // A mesh of 36 indices drawn 100 times adds 12 * 100 = 1200.
        s.stats.triangles += static_cast<int>(n) * (g->indexCount / 3);
    }
}

void DrawTriangles(const std::vector<DynamicVertex>& vertices, const std::vector<uint32_t>& indices, const Texture* texture,
                   BlendMode blend, bool screenSpace, bool depthTest) {
    State& s = S();
    if (!s.context || vertices.empty() || indices.empty()) return;
    glUseProgram(s.program);
    Matrix4x4 identity;
    // Screen space maps the bound target's pixels, so BindTarget must have run first: until then
    // the target size is 0.
    Matrix4x4 proj = screenSpace ? Matrix4x4::Ortho(0, static_cast<float>(s.targetW), 0, static_cast<float>(s.targetH), -1, 1)
                                 : s.view.projection;
    // Mesh draws leave this at 1. The dynamic vertex array has no per-copy attributes, so the
    // shader has to read the uniforms set below.
    glUniform1i(s.u.instanced, 0);
    glUniformMatrix4fv(s.u.model, 1, GL_FALSE, identity.m);
    glUniformMatrix4fv(s.u.view, 1, GL_FALSE, screenSpace ? identity.m : s.view.view.m);
    glUniformMatrix4fv(s.u.proj, 1, GL_FALSE, proj.m);
    float nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix3fv(s.u.normalMat, 1, GL_FALSE, nm);
    // The program is shared with the meshes, so scale, tint, lighting and emission are set to
    // neutral values; otherwise the last draw's would carry over.
    glUniform4f(s.u.texST, 1, 1, 0, 0);
    glUniform4f(s.u.color, 1, 1, 1, 1);
    glUniform1i(s.u.tex, 0);
    glUniform1i(s.u.lit, 0);
    glUniform3f(s.u.emission, 0, 0, 0);
    // Distance from the camera means nothing for screen pixels, so fog is left to world-space
    // triangles.
    glUniform1i(s.u.fog, !screenSpace && s.view.fog ? 1 : 0);
    glUniform3f(s.u.fogColor, s.view.fogColor.r, s.view.fogColor.g, s.view.fogColor.b);
    glUniform2f(s.u.fogRange, s.view.fogStart, s.view.fogEnd);
    BindTexture(texture);
    // Both sides are drawn, so callers need not care which way their triangles wind.
    SetFaceCulling(false, false);
    SetBlend(blend);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glBindVertexArray(s.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.dynVbo);
    // Replacing the whole buffer lets the driver hand out new storage instead of waiting for an
    // earlier draw that still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DynamicVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.dynEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    // Depth testing stays on between draws, as MakeContext set it.
    glEnable(GL_DEPTH_TEST);
    s.stats.drawCalls++;
    s.stats.triangles += static_cast<int>(indices.size() / 3);
}

std::shared_ptr<Texture2D> ReadTarget(int x, int y, int width, int height) {
    if (!available() || width <= 0 || height <= 0) return nullptr;
    // Widening the first factor makes the whole product size_t. As int, 30000 x 30000 x 4 would
    // overflow.
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Waits until the draws into this target are finished, so it is slow in the middle of a frame.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto tex = std::make_shared<Texture2D>();
    tex->SetRawData(width, height, std::move(px));
    return tex;
}

void Present() {
    State& s = S();
    // A hidden context has nothing to show, and before the first BindTarget with a null target
    // there is no screen buffer to copy.
    if (!s.context || !s.visible || !s.screenFbo) return;
    int w = 0, h = 0;
    Sdl().GL_GetDrawableSize(s.window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor would cut both the clear and the copy.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture is stretched with smoothing when the window's drawable size differs from the
    // screen buffer's, as after a resize.
    glBlitFramebuffer(0, 0, s.screenW, s.screenH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    Sdl().GL_SwapWindow(s.window);
    // Puts reading and drawing back on the screen buffer, so a ReadTarget after Present reads the
    // picture and not the window.
    glBindFramebuffer(GL_FRAMEBUFFER, s.screenFbo);
}

void Finish() {
    if (available()) glFinish();
}

// The counters add up until Shutdown resets them. The reference is writable, so a caller can zero
// them before what it wants to measure.
Stats& stats() { return S().stats; }

}  // namespace Graphics

std::shared_ptr<Texture2D> RenderTexture::ReadPixels() const {
    auto* g = dynamic_cast<TextureGpu*>(gpu.get());
    // Null when the texture has no framebuffer in the current context. A copy from an earlier one
    // is turned away because its name may now belong to something else.
    if (!Graphics::available() || !g || !g->fbo || g->generation != S().generation) return nullptr;
    GLint previous = 0;
    // The bound framebuffer is remembered and put back, so this can be called between draws to
    // another target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    auto tex = Graphics::ReadTarget(0, 0, g->width, g->height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return tex;
}

}  // namespace engine
