// The game: starts at the first scene that assets/Game.json names.
#include "app/common/AppMain.h"

int main(int argc, char** argv) { return app::Main(argc, argv, "game", false); }
