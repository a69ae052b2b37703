/*
 * Locates the resources folder and loads pictures from it through a cache keyed by name.
 */
#include "platform/picture_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace platform {

QString resourcesFolder() {
    const QString fromEnvironment = qEnvironmentVariable("VELORIN_RESOURCES");
    // A variable set to nothing counts as unset; any other value is taken without checking that
    // the folder exists.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(programDir.filePath(QStringLiteral(VELORIN_RESOURCES_FROM_PROGRAM)));
}

QPixmap picture(const QString& name) {
    // Unlocked, and QPixmap belongs to the GUI thread, so call this from there only.
    static QHash<QString, QPixmap> loaded;
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd())
        return *found;
    QPixmap pixmap(QDir(resourcesFolder()).filePath(name + QStringLiteral(".png")), "PNG");
    if (!pixmap.isNull())
        loaded.insert(name, pixmap);
    return pixmap;
}

}  // namespace platform
