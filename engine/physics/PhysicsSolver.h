// Bullet's impulse solver with room that can be kept ahead: its lists of bodies and contacts
// grow only to each new most (the body list one body at a time), so the pieces of a breakable
// waking together would grow them in a play frame.
#pragma once
#include <btBulletDynamicsCommon.h>

namespace engine {

class RoomySolver : public btSequentialImpulseConstraintSolver {
public:
    // Asked again and again as a map's breakables get ready, so each list at least doubles when
    // it grows.
    void KeepRoom(int bodies, int contacts) {
        Grow(m_tmpSolverBodyPool, bodies);
        Grow(m_tmpSolverContactConstraintPool, contacts);
        Grow(m_tmpSolverContactFrictionConstraintPool, contacts);
        Grow(m_orderTmpConstraintPool, contacts);
        Grow(m_orderFrictionConstraintPool, contacts);
    }

private:
    template <typename List>
    static void Grow(List& list, int room) {
        if (list.capacity() < room) list.reserve(room > 2 * list.capacity() ? room : 2 * list.capacity());
    }
};

}  // namespace engine
