#pragma once
// Contacts between a capsule and a box in closed form (internal to engine/physics).
//
// Every character is a capsule standing on box floors and against box walls, and Bullet meets
// each such pair with its generic GJK, which iterates over support points every step. The pair
// has an exact answer: the closest points between the capsule's core segment and the box's core,
// each rounded by its margin, which is the geometry GJK converges to. A capsule lying along a face
// gets a contact at each end at once. Where the cores themselves meet (deep penetration) the
// closest points give no normal, and Bullet's own algorithm (EPA) takes that step.
#include <btBulletCollisionCommon.h>

namespace engine {

// Makes `dispatcher` meet capsule–box pairs (either order) with the closed form, for contacts;
// closest-point queries keep Bullet's own algorithm. Throws std::logic_error when the dispatcher's
// collision algorithm pool has slots too small for the algorithm.
void RegisterCapsuleBoxContacts(btCollisionDispatcher& dispatcher);

}  // namespace engine
