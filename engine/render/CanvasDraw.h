// Draws the UI canvases: the screen-space ones over the screen, and those bound to a camera
// after that camera. Internal to the render system.
#pragma once

namespace engine {
class Camera;
namespace CanvasDraw {
// camera null: the overlay canvases over the whole target; else the canvases of that camera.
void Draw(Camera* camera, int targetWidth, int targetHeight);
}  // namespace CanvasDraw
}  // namespace engine
