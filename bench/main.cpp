// ovaro-bench: the program's figures, each beside its floor measured in the
// same run, with its target.
//   ovaro-bench [--smoke] [--only stations|loader|compare|history|startup] [--program PATH] [--bare-window PATH]
//               [--directory FILE]   (the station part on this station_fm2.csv)
//   ovaro-bench --write-directory FILE   (the generated station_fm2.csv, to try the program on)
// --smoke runs every part once at a tiny size, to show it still works; its
// figures mean nothing. The window's parts run offscreen in this process; the
// start-up part launches the programs on an Xvfb of its own.
#include "bench.h"
#include "commune_directory.h"
#include "support/settings_files.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <thread>

using namespace ovaro::bench;

namespace {

QString processorName() {
  QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
  if (!cpuinfo.open(QIODevice::ReadOnly)) return QSysInfo::currentCpuArchitecture();
  for (const QByteArray& line : cpuinfo.readAll().split('\n'))
    if (line.startsWith("model name")) return QString::fromLocal8Bit(line.mid(line.indexOf(':') + 1).trimmed());
  return QSysInfo::currentCpuArchitecture();
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser options;
  options.addHelpOption();
  const QCommandLineOption smoke(QStringLiteral("smoke"), QStringLiteral("Every part once, at a tiny size."));
  const QCommandLineOption only(QStringLiteral("only"),
                                QStringLiteral("One part: stations, loader, compare, history or startup."),
                                QStringLiteral("part"));
  const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("The program to start."),
                                   QStringLiteral("path"), QStringLiteral(OVARO_BENCH_PROGRAM));
  const QCommandLineOption bare(QStringLiteral("bare-window"), QStringLiteral("The bare Qt Widgets program."),
                                QStringLiteral("path"), QStringLiteral(OVARO_BENCH_BARE_WINDOW));
  const QCommandLineOption write(QStringLiteral("write-directory"),
                                 QStringLiteral("Write the generated station directory to file, and stop."),
                                 QStringLiteral("file"));
  const QCommandLineOption directory(QStringLiteral("directory"),
                                     QStringLiteral("The station part on this station_fm2.csv instead of the "
                                                    "generated one (data/station_fm2.csv: the shipped one)."),
                                     QStringLiteral("file"));
  QCommandLineOption memory(QStringLiteral("memory-child"), QStringLiteral("(internal)"), QStringLiteral("file"));
  memory.setFlags(QCommandLineOption::HiddenFromHelp);
  options.addOptions({smoke, only, program, bare, write, directory, memory});
  options.process(app);
  if (options.isSet(memory)) return memoryChild(options.value(memory));
  if (options.isSet(write)) {
    const Sizes full;
    ovaro::test::writeBytes(options.value(write), makeCommuneDirectory(full.communes, full.stationsEach).bytes);
    return 0;
  }

  Sizes sizes;
  if (options.isSet(smoke)) {
    sizes = {true, 300, 15, 1, 1, 10, 1, 1000, 1, 1, 1 << 20, 20, 1};
  }
  const QString part = options.value(only);
  if (!part.isEmpty() && part != QLatin1String("stations") && part != QLatin1String("loader") &&
      part != QLatin1String("compare") && part != QLatin1String("history") && part != QLatin1String("startup")) {
    std::fprintf(stderr, "ovaro-bench: no part named %s\n", qPrintable(part));
    return 2;
  }

  std::printf("ovaro-parametrage benchmarks%s\n",
              sizes.smoke ? " (smoke run: tiny sizes, the figures mean nothing)" : "");
  std::printf("machine: %u cores (%s), %s; Qt %s; build %s\n", std::thread::hardware_concurrency(),
              qPrintable(processorName()), qPrintable(QSysInfo::prettyProductName()), qVersion(),
              OVARO_BENCH_BUILD_TYPE);
  Report report;
  if (part.isEmpty() || part == QLatin1String("stations"))
    benchStationDirectory(sizes, report, options.value(directory));
  if (part.isEmpty() || part == QLatin1String("loader")) benchLoader(sizes, report);
  if (part.isEmpty() || part == QLatin1String("compare")) benchComparison(sizes, report);
  if (part.isEmpty() || part == QLatin1String("history")) benchHistory(sizes, report);
  if (part.isEmpty() || part == QLatin1String("startup"))
    benchStartup(sizes, report, options.value(program), options.value(bare));
  report.summary();
  // A missed target is a figure to read, not an error; a failed check is.
  return report.failed() ? 1 : 0;
}
