// The share-a-new-gun panel: opened once per gun when it is unlocked; sharing hands a
// picture of the gun to the platform's share sheet and rewards 5 gems.
//   SharePanel::OpenSharePanel(*SkinTemplate::Tem("1003"));   // once ever per gun
#pragma once
#include <string>

class SkinTemplate;

class SharePanel {
public:
    // Does nothing when "GA-Share-" + key is set; otherwise sets it, flushes and opens.
    static void OpenSharePanel(const SkinTemplate& temp);
};
