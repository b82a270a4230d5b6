// Graphics: the one OpenGL 3.3 core context of the process and the drawing calls the render
// system builds on. The context lives in an SDL window: a visible, resizable one for play, or a
// hidden one on SDL's "offscreen" driver (EGL + Mesa, no display server) for headless
// screenshots, tests and benchmarks. With no context every draw is skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

struct SDL_Window;

namespace engine {

// One vertex of geometry built each frame (lines, trails, particles, UI).
struct DynamicVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

namespace Graphics {
// A visible window of that size; false (with why) when there is no display.
bool OpenWindow(const std::string& title, int width, int height, std::string* why = nullptr);
// A hidden context on the offscreen driver, unless a context already exists.
bool EnsureContext(std::string* why = nullptr);
void Shutdown();
bool available();
SDL_Window* window();           // null when the context is off-screen
bool hasVisibleWindow();
// Size of the window's drawable area in pixels (0 x 0 off-screen).
void DrawableSize(int& width, int& height);
std::string rendererName();     // GL_RENDERER, for the log

// Per-camera state the draws read.
struct ViewState {
    Matrix4x4 view, projection;
    Vector3 cameraPosition;
    bool lit = true;
    Vector3 lightDirection{0, -1, 0};  // the way the light travels
    Color lightColor = Color::white();
    Color ambient = Color::black();
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 300;
};
void SetView(const ViewState& view);

// Binds a render target: the texture's, or the screen buffer (null) sized width x height.
void BindTarget(RenderTexture* target, int width, int height);
void SetViewport(int x, int y, int width, int height);
void Clear(bool color, bool depth, Color c);
// Draws a mesh with a material (the placeholder magenta when the mesh is one).
void DrawMesh(const Mesh& mesh, const Matrix4x4& model, const Material& material);
// One copy of a mesh in a batch: where it stands and its own colours.
struct MeshInstance {
    Matrix4x4 model;
    Color color = Color::white();
    Color emission = Color::black();
};
// Draws `count` copies of a mesh in one call: the material gives everything but the colours,
// which each copy brings. Copies mirrored and not mirrored go in separate calls.
void DrawMeshInstances(const Mesh& mesh, const MeshInstance* instances, size_t count, const Material& material);
// Whether the model matrix turns the mesh inside out (its faces are then culled the other way).
bool Mirrors(const Matrix4x4& model);
// Draws triangles of world-space vertices (or screen pixels when `screenSpace`) with a texture.
void DrawTriangles(const std::vector<DynamicVertex>& vertices, const std::vector<uint32_t>& indices,
                   const Texture* texture, BlendMode blend, bool screenSpace = false, bool depthTest = true);
// Limits drawing to a rectangle of the target in pixels; an empty rect turns it off.
void SetScissor(Rect pixels);
// Reads the bound target back (rows bottom-up).
std::shared_ptr<Texture2D> ReadTarget(int x, int y, int width, int height);
// Copies the screen buffer to the visible window and swaps.
void Present();
// Waits until the GPU has done every draw so far (benchmarks).
void Finish();
// Counters of the last frames, for benchmarks and tests.
struct Stats {
    int drawCalls = 0;
    int triangles = 0;
};
Stats& stats();
}  // namespace Graphics

}  // namespace engine
