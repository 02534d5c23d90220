// A station directory the size of France: one record per commune, made up
// but plausible (accented names, real départements and station names), the
// same bytes at every run.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ovaro::bench {

struct Commune {
  QString name;
  QString departement;
  QStringList stations;  // the stationList lines: "frequency name"
};

struct CommuneDirectory {
  QList<Commune> communes;
  // station_fm2.csv: "<name>1;<département>;<frequency>;<name>..." a line,
  // Windows-1252, CR LF.
  QByteArray bytes;

  // The cityList entry of commune i: "<name> (<département>)".
  QString entry(qsizetype i) const;
};

// count communes with stationsEach stations each, their names all different.
CommuneDirectory makeCommuneDirectory(int count, int stationsEach);

}  // namespace ovaro::bench
