#pragma once
// The window benchmarks run the real windows offscreen, with settings and
// their generated documents in a folder of their own, so the user's
// settings are never read or changed.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace bench {

inline int& OffscreenFirst(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

struct OffscreenApp {
    OffscreenApp(int& argc, char** argv) : app(OffscreenFirst(argc), argv) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
    QApplication app;
    QTemporaryDir dir;
};

}  // namespace bench
