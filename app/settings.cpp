// The end of the run's save: the eyes' latest place and how the program ended.
#include "settings/settings.h"

#include "app/eyesapp.h"

void CEyesApp::SaveWindowPos(const char* tag) {
    CSettings s;
    s.pos = PositionScale().PointToDevice(m_rcWindow.TopLeft());
    s.callBy = tag;
    SaveSettings(s, SettingsGroup::Window);
}
