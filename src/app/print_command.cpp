#include "print_command.h"

#include "command_line.h"
#include "discovery/player_search.h"
#include "messages.h"
#include "settings_text/settings_report.h"

#include <QTextStream>

namespace ovaro {

int printSettingsCommand(Platform& platform, const std::optional<QString>& file, QTextStream& out, QTextStream& err) {
  if (file) return printSettings(platform, *file, out, err);
  const std::optional<PlayerFile> player = scanDrives(platform, {});
  if (!player) {
    err << text::kPlayerNotFound << QLatin1Char('\n');
    err.flush();
    return kExitRefused;
  }
  // Which player's file, as the window shows its folder.
  const QString path = player->root + player->fileName;
  out << text::printedPlayerFile(path) << QLatin1Char('\n');
  return printSettings(platform, path, out, err);
}

}  // namespace ovaro
