// Bullet's impulse solver with room that can be kept ahead: its lists of bodies and contacts
// grow only to each new most (the body list one body at a time), so the pieces of a breakable
// waking together would grow them in a play frame.
#pragma once
#include <btBulletDynamicsCommon.h>

namespace engine {

class RoomySolver : public btSequentialImpulseConstraintSolver {
public:
    void KeepRoom(int bodies, int contacts) {
        m_tmpSolverBodyPool.reserve(bodies);
        m_tmpSolverContactConstraintPool.reserve(contacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(contacts);
        m_orderTmpConstraintPool.reserve(contacts);
        m_orderFrictionConstraintPool.reserve(contacts);
    }
};

}  // namespace engine
