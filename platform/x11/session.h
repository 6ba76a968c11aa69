// The end of the user's session as the Linux desktop tells it: SIGTERM and
// SIGHUP, the X server going away, and a session manager (XSMP) when one runs.
#pragma once

void WatchSession();
