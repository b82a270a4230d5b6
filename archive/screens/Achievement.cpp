/*
 * Shows the achievement dialog and refreshes its list on opening. Awake binds the row template and
 * the scroll area by name, and Start makes the first update; mStarted keeps OpenPlane from
 * updating the list before that.
 */
#include "archive/screens/Achievement.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "framework/QelUtils.h"
#include "framework/ui/ListScrollRect.h"

using namespace engine;

REGISTER_COMPONENT(Achievement);

void Achievement::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    Wire("btn_close", [this] { OnClickClose(); });
    mList.Bind(QelUtils::FindGameObjectByNameInAllChildren(root, "achievement"),
               QelUtils::FindComponent<ListScrollRect>(root, "Content"));
    RegisterMethod("OpenPlane", &Achievement::OpenPlane);
}

// The list views are made once the dialog is shown and laid out.
void Achievement::Start() {
    mStarted = true;
    UpdateList();
}

void Achievement::OpenPlane() {
    Open();
    if (mStarted) UpdateList();
}

void Achievement::OnClickClose() { PlayClose(); }

void Achievement::UpdateList() { mList.UpdateList(); }
