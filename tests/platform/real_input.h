#pragma once
// Real input from the X server, as a user's keyboard and mouse give it:
// xdotool, under xvfb-run (velorin_add_x11_test).

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Runs xdotool with the arguments; whether it ran and succeeded.
inline bool xdotool(const QStringList& arguments) {
    const QString tool = QStandardPaths::findExecutable("xdotool");
    return !tool.isEmpty() && QProcess::execute(tool, arguments) == 0;
}

// Why real input cannot be given here; empty where it can (X11 with
// xdotool).
inline QString noRealInput() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "real input is the X server's: run on X11";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        return "xdotool is not installed (scripts/install-deps.sh installs it)";
    return {};
}
