#include "engine/render/CanvasDraw.h"

namespace engine {
namespace CanvasDraw {
void Draw(Camera*, int, int) {}
}  // namespace CanvasDraw
}  // namespace engine
