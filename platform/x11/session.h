// The end of the user's session as the Linux desktop tells it: SIGTERM and
// SIGHUP, the X server going away, and a session manager (XSMP) when one runs.
#pragma once

#include <vector>

void WatchSession();
// The descriptors the session is heard on, which the toolkit's loop watches too.
const std::vector<int>& SessionDescriptors();
