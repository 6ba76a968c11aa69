// The program as an executable of its own: its application object, run by the
// back end it is linked with.
#include "app/eyesapp.h"

int main(int argc, char** argv) {
    CEyesApp app;
    return AfxPlatformMain(app, argc, argv);
}
