/*
 * Registers three components by name; only DestroyBorder runs code, a lookup whose result is
 * dropped.
 */
#include "gameplay/objects/EmptyWidgets.h"

#include "gameplay/objects/ContactRelays.h"

REGISTER_COMPONENT(DestroyBorder);
REGISTER_COMPONENT(ScoreAddJump);
REGISTER_COMPONENT(GainController);

void DestroyBorder::Awake() { (void)GetComponent<ColliderMessage>(); }
