#include "commune_directory.h"
#include "support/settings_files.h"

#include <QRandomGenerator>
#include <QSet>

#include <iterator>

namespace ovaro::bench {
namespace {

constexpr quint32 kSeed = 36000;

// Name parts. A name is a root and an ending, sometimes after an article,
// or a saint's, and sometimes followed by a complement.
const char* const kRoots[] = {
    "Mont", "Ville", "Beau", "Bel", "Châtel", "Fonten", "Roche", "Val",  "Bois", "Cour", "Mar", "Aub", "Bri", "Cham",
    "Font", "Gré",   "Lan",  "Mé",  "Pré",    "Sé",     "Vern",  "Verd", "Clé",  "Éc",   "Ép",  "Év",  "Aix", "Arc",
    "Ord",  "Île",   "Orgé", "Ét",  "Vœu",    "Bœ",     "Sau",   "Ro",   "Ber",  "Cas",  "Dom", "Fé",  "Gen", "Hé",
    "Jon",  "Lou",   "Mér",  "Nè",  "Pou",    "Quin",   "Ré",    "Saul", "Tré",  "Vé",   "Lé",  "Bra", "Crè", "Dieu",
    "Fra",  "Gou",   "Lar",  "Mau", "Pey",    "Ram",    "Sar",   "Thi",  "Vaud", "Villé"};
const char* const kEndings[] = {"ac",    "ay",   "ey",   "ieu",    "ières", "ès",   "ville", "court", "mont",
                                "bourg", "val",  "gny",  "argues", "eix",   "ène",  "euil",  "ôme",   "ans",
                                "in",    "on",   "oux",  "y",      "é",     "ède",  "ègue",  "ière",  "ot",
                                "ols",   "uges", "ange", "ach",    "heim",  "ec",   "an",    "ignac", "ault",
                                "ellé",  "isse", "âtre", "ôt",     "ûre",   "aise", "ençon", "ërs"};
const char* const kSaints[] = {"Étienne", "Émilion", "André",     "Rémy",    "Médard",  "Géréon", "Jean",
                               "Pierre",  "Martin",  "Germain",   "Denis",   "Laurent", "Michel", "Julien",
                               "Aubin",   "Hilaire", "Benoît",    "Brévin",  "Genès",   "Loup",   "Privat",
                               "Yrieix",  "Léger",   "Sébastien", "Évroult", "Cyr",     "Gervais"};
const char* const kFemaleSaints[] = {"Geneviève", "Marie",  "Anne",   "Hélène",  "Cécile",  "Foy",
                                     "Ménehould", "Maxime", "Sévère", "Thérèse", "Colombe", "Eulalie"};
const char* const kComplements[] = {"-de-Provence", "-sur-Loire", "-sur-Mer",   "-en-Bresse",  "-lès-Bains",
                                    "-le-Château",  "-la-Forêt",  "-aux-Bois",  "-sous-Bois",  "-du-Lac",
                                    "-de-Bretagne", "-sur-Saône", "-en-Vexin",  "-d'Arès",     "-le-Vieux",
                                    "-la-Rivière",  "-des-Prés",  "-sur-Sèvre", "-de-l'Isère", "-en-Forez",
                                    "-du-Rhône",    "-de-Cœur",   "-sur-Lèze",  "-lès-Nîmes",  "-d'Hérault",
                                    "-en-Gâtinais", "-sur-Orge",  "-le-Pré",    "-l'Abbaye",   "-près-Bouëx"};
const char* const kDepartements[] = {"Ain",
                                     "Aisne",
                                     "Allier",
                                     "Alpes-de-Haute-Provence",
                                     "Hautes-Alpes",
                                     "Alpes-Maritimes",
                                     "Ardèche",
                                     "Ardennes",
                                     "Ariège",
                                     "Aube",
                                     "Aude",
                                     "Aveyron",
                                     "Bouches-du-Rhône",
                                     "Calvados",
                                     "Cantal",
                                     "Charente",
                                     "Charente-Maritime",
                                     "Cher",
                                     "Corrèze",
                                     "Corse-du-Sud",
                                     "Haute-Corse",
                                     "Côte-d'Or",
                                     "Côtes-d'Armor",
                                     "Creuse",
                                     "Dordogne",
                                     "Doubs",
                                     "Drôme",
                                     "Eure",
                                     "Eure-et-Loir",
                                     "Finistère",
                                     "Gard",
                                     "Haute-Garonne",
                                     "Gers",
                                     "Gironde",
                                     "Hérault",
                                     "Ille-et-Vilaine",
                                     "Indre",
                                     "Indre-et-Loire",
                                     "Isère",
                                     "Jura",
                                     "Landes",
                                     "Loir-et-Cher",
                                     "Loire",
                                     "Haute-Loire",
                                     "Loire-Atlantique",
                                     "Loiret",
                                     "Lot",
                                     "Lot-et-Garonne",
                                     "Lozère",
                                     "Maine-et-Loire",
                                     "Manche",
                                     "Marne",
                                     "Haute-Marne",
                                     "Mayenne",
                                     "Meurthe-et-Moselle",
                                     "Meuse",
                                     "Morbihan",
                                     "Moselle",
                                     "Nièvre",
                                     "Nord",
                                     "Oise",
                                     "Orne",
                                     "Pas-de-Calais",
                                     "Puy-de-Dôme",
                                     "Pyrénées-Atlantiques",
                                     "Hautes-Pyrénées",
                                     "Pyrénées-Orientales",
                                     "Bas-Rhin",
                                     "Haut-Rhin",
                                     "Rhône",
                                     "Haute-Saône",
                                     "Saône-et-Loire",
                                     "Sarthe",
                                     "Savoie",
                                     "Haute-Savoie",
                                     "Paris",
                                     "Seine-Maritime",
                                     "Seine-et-Marne",
                                     "Yvelines",
                                     "Deux-Sèvres",
                                     "Somme",
                                     "Tarn",
                                     "Tarn-et-Garonne",
                                     "Var",
                                     "Vaucluse",
                                     "Vendée",
                                     "Vienne",
                                     "Haute-Vienne",
                                     "Vosges",
                                     "Yonne",
                                     "Territoire de Belfort",
                                     "Essonne",
                                     "Hauts-de-Seine",
                                     "Seine-Saint-Denis",
                                     "Val-de-Marne",
                                     "Val-d'Oise"};
const char* const kStationNames[] = {"France Inter",
                                     "France Bleu",
                                     "franceinfo",
                                     "France Culture",
                                     "France Musique",
                                     "FIP",
                                     "Mouv'",
                                     "RTL",
                                     "RTL2",
                                     "Fun Radio",
                                     "Europe 1",
                                     "RMC",
                                     "NRJ",
                                     "Chérie FM",
                                     "Nostalgie",
                                     "Skyrock",
                                     "Virgin Radio",
                                     "RFM",
                                     "Radio Classique",
                                     "Radio Nova",
                                     "Jazz Radio",
                                     "Sud Radio",
                                     "Radio Scoop",
                                     "Alouette",
                                     "Radio Espérance",
                                     "RCF",
                                     "Hit West",
                                     "Radio FG",
                                     "Latina",
                                     "Oüi FM",
                                     "Évasion",
                                     "Radio Mélodie",
                                     "Contact FM",
                                     "Radio Océane",
                                     "Fréquence Plus",
                                     "Chante France",
                                     "Radio Star",
                                     "Totem",
                                     "ici Isère",
                                     "Radio Côte d'Amour",
                                     "France Bleu Pays Basque",
                                     "France Bleu Provence",
                                     "Radio Alpes Mont-Blanc",
                                     "Radio Fréquence Gaie",
                                     "Champagne FM",
                                     "Radio Arverne",
                                     "Forum Centre-Val de Loire"};

template <std::size_t N>
QString pick(QRandomGenerator& rng, const char* const (&list)[N]) {
  return QString::fromUtf8(list[rng.bounded(quint32(N))]);
}

bool startsWithVowel(const QString& s) {
  const QChar c = s.isEmpty() ? QChar() : s.front().toLower();
  return QStringLiteral("aeiouyéèêëîïôœ").contains(c);
}

QString makeName(QRandomGenerator& rng) {
  QString name;
  const quint32 shape = rng.bounded(100u);
  if (shape < 20) {
    const bool female = rng.bounded(3u) == 0;
    name =
        female ? QStringLiteral("Sainte-") + pick(rng, kFemaleSaints) : QStringLiteral("Saint-") + pick(rng, kSaints);
  } else {
    name = pick(rng, kRoots) + pick(rng, kEndings);
    if (rng.bounded(4u) == 0) name += pick(rng, kEndings);
    if (shape < 35) {
      const QString article =
          startsWithVowel(name) ? QStringLiteral("L'") : QString::fromUtf8(rng.bounded(2u) == 0 ? "Le " : "La ");
      name = article + name;
    }
  }
  if (shape < 20 || rng.bounded(3u) == 0) name += pick(rng, kComplements);
  return name;
}

// Windows-1252: the Latin-1 letters as they are, and the two of 0x80..0x9F
// the names use.
QByteArray windows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'œ')
      bytes += char(0x9C);
    else if (u == u'Œ')
      bytes += char(0x8C);
    else if (u < 0x100)
      bytes += char(u);
    else
      qFatal("no Windows-1252 byte for U+%04X", unsigned(u));
  }
  return bytes;
}

}  // namespace

QString CommuneDirectory::entry(qsizetype i) const {
  return communes[i].name + QStringLiteral(" (") + communes[i].departement + QLatin1Char(')');
}

CommuneDirectory makeCommuneDirectory(int count, int stationsEach) {
  QRandomGenerator rng(kSeed);
  CommuneDirectory directory;
  directory.communes.reserve(count);
  QSet<QString> taken;
  QString line;
  while (directory.communes.size() < count) {
    Commune commune;
    commune.name = makeName(rng);
    if (taken.contains(commune.name)) continue;
    taken.insert(commune.name);
    commune.departement = pick(rng, kDepartements);
    line = commune.name + QStringLiteral("1;") + commune.departement;
    for (int s = 0; s < stationsEach; ++s) {
      const int tenths = 876 + int(rng.bounded(204u));  // 87.6 to 107.9 MHz
      const QString frequency = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
      const QString station = pick(rng, kStationNames);
      line += QLatin1Char(';') + frequency + QLatin1Char(';') + station;
      commune.stations << frequency + QLatin1Char(' ') + station;
    }
    directory.bytes += windows1252(line);
    directory.bytes += "\r\n";
    directory.communes << std::move(commune);
  }
  return directory;
}

}  // namespace ovaro::bench
