// Where a pupil goes: pushed from its eye's centre toward the target by at most
// kPupilReach pixels, truncated toward zero.
#pragma once

#include "platform/framework/types.h"

// The pupil's centre for an eye centred on eyeCentre, looking at target (client
// coordinates). Any 32-bit target works; the eye's centre must lie at least
// kPupilReach pixels inside the 32-bit range.
CPoint PupilCentre(CPoint eyeCentre, CPoint target);
