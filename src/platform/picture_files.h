#pragma once
// Pictures that ship with the program as PNG files in its resources folder.

#include <QPixmap>
#include <QString>

namespace platform {

// The folder the pictures are read from: $VELORIN_RESOURCES when set, else
// "resources" next to the executable (a build), else the data folder an
// install puts them in, found relative to the executable
// (../share/velorin/resources unless the install's folders were changed).
QString resourcesFolder();

// The picture "<name>.png" from the resources folder. It is read once and
// kept for the run; a file that does not open gives a null pixmap, shows no
// message and is tried again on the next call.
QPixmap picture(const QString& name);

}  // namespace platform
