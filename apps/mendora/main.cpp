#include <QApplication>

#include "frontend/MendoraApp.h"
#include "platform/storage/ReplaceFile.h"

int main(int argc, char** argv) {
  // A file-size limit fails a write with a message instead of ending the program.
  storage::CatchFileSizeSignal();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Mendora"));
  QApplication::setApplicationVersion(QString::fromLatin1(frontend::kVersionText));
  frontend::MendoraApp mendora(QCoreApplication::applicationDirPath().toStdString());
  mendora.Start();
  return app.exec();
}
