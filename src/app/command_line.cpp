#include "command_line.h"

#include "terminal.h"
#include "version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace ovaro {
namespace {

const QString kProgram = QStringLiteral("ovaro-parametrage");

// The options, in the order --help lists them: their names (one letter for
// -x, more for --xyz) and what --help says of them.
struct OptionRow {
  QStringList names;
  QString description;
};
const OptionRow kHelp{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("afficher l'aide et quitter")};
const OptionRow kVersion{{QStringLiteral("version")},
                         QStringLiteral("afficher des informations de version et quitter")};
const OptionRow kPrint{{QStringLiteral("print")}, QStringLiteral("afficher les réglages de FICHIER et quitter")};
const OptionRow kCompare{{QStringLiteral("compare")},
                         QStringLiteral("afficher les réglages qui diffèrent entre A et B et quitter")};
const QList<OptionRow> kOptions = {kPrint, kCompare, kHelp, kVersion};

QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// "  -h, --help     afficher l'aide et quitter": the long names line up,
// the descriptions too.
QString optionLines() {
  QStringList columns;
  for (const OptionRow& option : kOptions) {
    QStringList names;
    for (const QString& name : option.names) names << dashed(name);
    columns << (option.names.first().size() == 1 ? QStringLiteral("  ") : QStringLiteral("      ")) +
                   names.join(QStringLiteral(", "));
  }
  qsizetype width = 0;
  for (const QString& column : columns) width = qMax(width, column.size());
  QString lines;
  for (qsizetype i = 0; i < columns.size(); ++i)
    lines += columns[i].leftJustified(width + 2) + kOptions[i].description + QLatin1Char('\n');
  return lines;
}

// Where the program looks for the player, and a player's folder, in the
// system's words: drive letters on Windows, mounted volumes elsewhere.
#ifdef Q_OS_WIN
const QString kSearchHelp = QStringLiteral(
    "Sans DOSSIER, le baladeur est cherché parmi les lecteurs (C:, D:, E:...) :\n"
    "c'est le dernier dont la racine contient un fichier settings.dat. DOSSIER,\n"
    "par exemple E:\\, désigne le dossier du baladeur ; il doit contenir un\n"
    "fichier settings.dat.\n");
// A Windows program always has its desktop.
const QString kNoDisplayStatus;
#else
const QString kSearchHelp = QStringLiteral(
    "Sans DOSSIER, le baladeur est cherché parmi les volumes montés : c'est le\n"
    "dernier dont la racine contient un fichier settings.dat. DOSSIER, par exemple\n"
    "/media/alice/OVARO, désigne le dossier du baladeur ; il doit contenir un\n"
    "fichier settings.dat.\n");
const QString kNoDisplayStatus = QStringLiteral(" ; sans affichage\n     graphique pour ouvrir la fenêtre");
#endif

QString helpText() {
  return QStringLiteral(
             "Utilisation : %1 [OPTION]... [DOSSIER]\n"
             "  ou :        %1 --print [FICHIER | DOSSIER]\n"
             "  ou :        %1 --compare A B\n"
             "Modifie les réglages du baladeur ovaro.\n"
             "\n")
             .arg(kProgram) +
         kSearchHelp +
         QStringLiteral(
             "\n"
             "Avec --print, les réglages de FICHIER sont affichés, un par ligne, comme la\n"
             "fenêtre les montre, sans ouvrir de fenêtre. Avec DOSSIER ou sans argument,\n"
             "ce sont ceux du settings.dat du baladeur, trouvé dans DOSSIER ou comme au\n"
             "démarrage, et nommé d'abord. --print=FICHIER vaut --print FICHIER.\n"
             "\n"
             "Avec --compare, les réglages qui diffèrent entre A et B sont affichés, un\n"
             "par ligne (« page, réglage : valeur dans A → valeur dans B »), puis le\n"
             "nombre d'octets qui diffèrent et que le programme ne montre pas. A et B\n"
             "sont des fichiers, ou « ovaro » (le settings.dat du baladeur, trouvé comme\n"
             "au démarrage) ou « sauvegarde » (la copie de sauvegarde) ; ./ovaro désigne\n"
             "un fichier de ce nom.\n"
             "\n") +
         optionLines() +
         QStringLiteral(
             "\n"
             "État de sortie :\n"
             "  0  si tout va bien ; sans --print ni --compare, aussi après le message\n"
             "     « l'ovaro n'a pas été trouvé » ; avec --compare, si rien ne diffère,\n"
             "  1  avec --print, si une valeur est hors plage, si le fichier ne fait pas\n"
             "     621 octets, s'il ne peut pas être lu ou si l'ovaro n'a pas été trouvé ;\n"
             "     avec --compare, si quelque chose diffère ;\n"
             "     si la sortie standard ne peut pas être écrite") +
         kNoDisplayStatus +
         QStringLiteral(
             ",\n"
             "  2  en cas d'erreur dans la ligne de commande ; avec --compare, si A ou B\n"
             "     ne peut pas être lu, si l'ovaro n'a pas été trouvé ou si la sortie\n"
             "     standard ne peut pas être écrite.\n"
             "\n"
             "Page d'accueil : <" OVARO_HOMEPAGE ">\n");
}

QString versionText() {
  return kProgram + QStringLiteral(" " OVARO_VERSION "\n") +
         QStringLiteral(
             "Copyright © 2026 ovaro-parametrage developers\n"
             "Licence GPLv3+ : GNU GPL version 3 ou ultérieure <https://gnu.org/licenses/gpl.html>.\n"
             "Ceci est un logiciel libre : vous êtes libre de le modifier et de le redistribuer.\n"
             "Il n'y a AUCUNE GARANTIE, dans les limites permises par la loi.\n");
}

// The program ends here with this status.
CommandLine endsWith(int status) {
  CommandLine commandLine;
  commandLine.exitStatus = status;
  return commandLine;
}

CommandLine usageError(QTextStream& err, const QString& what) {
  err << kProgram << QStringLiteral(" : ") << what << QLatin1Char('\n')
      << QStringLiteral("Saisissez « %1 --help » pour plus d'informations.\n").arg(kProgram);
  err.flush();
  return endsWith(kExitUsage);
}

// "--version=1": a value given to an option that takes none. QCommandLineParser
// says so only in English.
QString valueGivenToAFlag(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    if (!argument.startsWith(QLatin1String("--")) || !argument.contains(QLatin1Char('='))) continue;
    const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
    for (const OptionRow& option : kOptions)
      if (option.names.contains(name)) return QStringLiteral("--") + name;
  }
  return {};
}

// The argument, whole and as given, that holds an option the table does not
// know: "-platform", which the parser reads as the short options -p -l -a...,
// is named "-platform", not "-p". Empty when there is none.
QString argumentWithUnknownOption(const QStringList& arguments) {
  auto known = [](const QString& name) {
    for (const OptionRow& option : kOptions)
      if (option.names.contains(name)) return true;
    return false;
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    if (argument.startsWith(QLatin1String("--"))) {
      const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
      if (!known(name)) return argument;
    } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      for (const QChar letter : argument.mid(1))
        if (!known(QString(letter))) return argument;
    }
  }
  return {};
}

// "--print=FILE", GNU's form of "--print FILE", taken apart before the parser,
// which knows no option with a value that may be left out: the arguments
// with "--print" in its place, and the files so named.
QStringList withoutPrintValues(const QStringList& arguments, QStringList& printFiles) {
  const QString printEquals = QStringLiteral("--print=");
  QStringList rest;
  bool operandsOnly = false;  // after "--"
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (i > 0 && !operandsOnly && argument.startsWith(printEquals)) {
      rest << QStringLiteral("--print");
      printFiles << argument.mid(printEquals.size());
      continue;
    }
    if (i > 0 && argument == QLatin1String("--")) operandsOnly = true;
    rest << argument;
  }
  return rest;
}

}  // namespace

CommandLine readCommandLine(const QStringList& givenArguments, QTextStream& out, QTextStream& err) {
  QStringList printFiles;
  const QStringList arguments = withoutPrintValues(givenArguments, printFiles);
  QCommandLineParser parser;
  for (const OptionRow& option : kOptions) parser.addOption(QCommandLineOption(option.names, option.description));
  if (const QString flag = valueGivenToAFlag(arguments); !flag.isEmpty())
    return usageError(err, QStringLiteral("l'option « %1 » ne prend pas d'argument").arg(flag));
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const QString argument = argumentWithUnknownOption(arguments);
      return usageError(
          err, QStringLiteral("option inconnue « %1 »").arg(argument.isEmpty() ? dashed(unknown.first()) : argument));
    }
    return usageError(err, parser.errorText());
  }
  if (parser.isSet(kHelp.names.first())) {
    out << helpText();
    out.flush();
    return endsWith(kExitSuccess);
  }
  if (parser.isSet(kVersion.names.first())) {
    out << versionText();
    out.flush();
    return endsWith(kExitSuccess);
  }

  const QStringList folders = printFiles + parser.positionalArguments();
  if (parser.isSet(kCompare.names.first())) {
    // Two files, and nothing else to do.
    if (parser.isSet(kPrint.names.first()))
      return usageError(err, QStringLiteral("« --print » et « --compare » ne vont pas ensemble"));
    if (folders.size() < 2)
      return usageError(err, folders.isEmpty()
                                 ? QStringLiteral("opérandes manquants après « --compare »")
                                 : QStringLiteral("opérande manquant après « %1 »").arg(folders.first()));
    if (folders.size() > 2) return usageError(err, QStringLiteral("opérande supplémentaire « %1 »").arg(folders[2]));
    CommandLine commandLine;
    commandLine.compareFiles = std::make_pair(folders[0], folders[1]);
    return commandLine;
  }
  if (folders.size() > 1) return usageError(err, QStringLiteral("opérande supplémentaire « %1 »").arg(folders[1]));
  CommandLine commandLine;
  if (parser.isSet(kPrint.names.first())) {
    // With --print the argument is the settings file itself.
    commandLine.print = true;
    if (!folders.isEmpty()) commandLine.printFile = folders.first();
    return commandLine;
  }
  if (!folders.isEmpty())
    commandLine.playerFolder =
        folders.first().isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folders.first()).absoluteFilePath());
  return commandLine;
}

CommandLine readCommandLine(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QTextStream out(&standardOutput());
  QTextStream err(&standardError());
  return readCommandLine(arguments, out, err);
}

}  // namespace ovaro
