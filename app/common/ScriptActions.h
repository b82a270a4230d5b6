// The game's own actions for scripted runs (--input), beside the presses, moves and keys:
//   12.0  tapon ShopDialog/Btn_gold   # a tap on the middle of the shown object of that name
//   12.0  seed 7                      # the game's random draws start again from seed 7
// "tapon" takes the first shown object of the name (or NAME/CHILD: the CHILD below it) and does
// nothing, with a log line, while none is shown; "seed" makes what follows it in a run repeatable.
#pragma once

namespace app {
void AddScriptActions();
}  // namespace app
