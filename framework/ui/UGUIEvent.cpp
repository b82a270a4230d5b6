/*
 * Registers the UGUIEvent component, whose handlers are defined inline in its header.
 */
#include "framework/ui/UGUIEvent.h"

#include "engine/core/Resources.h"

REGISTER_COMPONENT(UGUIEvent);
