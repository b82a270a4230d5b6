// When the settings store cannot be written, the player sees a short notice ("@1990" of the
// string table) in the game's toast, once per run of failed writes, as soon as a scene with the
// toast's place ("Canvas/TipsParent") is there. A damaged store moved aside for a fresh one is
// told the same way ("@1991").
#pragma once

namespace app {
void ShowStoreNoticeOnWriteFailure();
}  // namespace app
