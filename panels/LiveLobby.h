// LiveLobby: the parking lobby's one live panel, as the panels below it see it. The lobby (a
// floor up, on the panels) gives the answers as the program starts; unset, there is no lobby.
//   if (!LiveLobby::Exists()) ...;   LiveLobby::Show();   LiveLobby::SilverIcon();
#pragma once

namespace engine {
class Image;
}

namespace LiveLobby {
struct Answers {
    bool (*exists)() = nullptr;
    void (*show)() = nullptr;  // shows the hidden panel again
    engine::Image* (*silverIcon)() = nullptr;
};
inline constinit Answers answers;

inline bool Exists() { return answers.exists && answers.exists(); }
inline void Show() {
    if (answers.show) answers.show();
}
// The icon of its silver counter, where silver lands.
inline engine::Image* SilverIcon() { return answers.silverIcon ? answers.silverIcon() : nullptr; }
}  // namespace LiveLobby
