#include "qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ovaro {

bool installQtFrench(QCoreApplication& app) {
  auto* french = new QTranslator(&app);
  if (!french->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete french;
    return false;
  }
  return app.installTranslator(french);
}

}  // namespace ovaro
