#pragma once
#include <QIcon>

// How the desktop knows the program: the name "quor" (the window's WM
// class and Wayland app id, matching quor.desktop), the version, and the
// window icon. The name and version are set before the application object
// is made; the icon once it exists.
void SetApplicationIdentity(const char* version);

// Quor's icon (dist/quor.svg, built into the program) drawn at the usual
// sizes; null when the picture could not be read.
QIcon QuorIcon();
