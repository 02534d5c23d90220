#include "frequency_text.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace ovaro {
namespace {

bool ignored(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The characters of a text without those the reading ignores.
QString significant(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!ignored(c)) out += c;
  return out;
}

int digitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int v = -1;
  if (u >= u'0' && u <= u'9')
    v = u - u'0';
  else if (u >= u'a' && u <= u'f')
    v = 10 + (u - u'a');
  else if (u >= u'A' && u <= u'F')
    v = 10 + (u - u'A');
  return v >= 0 && v < base ? v : -1;
}

}  // namespace

std::optional<double> numericReading(QStringView text) {
  const QString s = significant(text);
  qsizetype i = 0;
  auto at = [&](qsizetype k) { return k < s.size() ? s.at(k) : QChar(); };

  if (at(0) == u'&' && (at(1).toUpper() == u'H' || at(1).toUpper() == u'O')) {
    const int base = at(1).toUpper() == u'H' ? 16 : 8;
    double value = 0;
    for (i = 2; digitValue(at(i), base) >= 0; ++i) value = value * base + digitValue(at(i), base);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }

  // Collect the number's own characters and let the C++ library convert
  // them: locale-independent, correctly rounded.
  std::string number;
  if (at(i) == u'+' || at(i) == u'-') number += char(s.at(i++).unicode());
  bool digits = false;
  while (at(i).isDigit() && at(i).unicode() < 128) number += char(s.at(i++).unicode()), digits = true;
  if (at(i) == u'.') {
    number += '.';
    ++i;
    while (at(i).isDigit() && at(i).unicode() < 128) number += char(s.at(i++).unicode()), digits = true;
  }
  if (!digits) return 0.0;
  if (at(i).toUpper() == u'E') {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (at(j) == u'+' || at(j) == u'-') exponent += char(s.at(j++).unicode());
    bool expDigits = false;
    while (at(j).isDigit() && at(j).unicode() < 128) exponent += char(s.at(j++).unicode()), expDigits = true;
    if (expDigits) number += exponent;
  }
  // std::strtod follows the C locale's decimal point, which a French
  // desktop changes; a stream imbued with the classic locale does not.
  std::istringstream in(number);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (!std::isfinite(value) || (in.fail() && std::abs(value) == std::numeric_limits<double>::max()))
    return std::nullopt;
  return value;
}

FrequencyInput readFrequencyBox(const QString& text, const QString& boxSeparator) {
  QString separator = QStringLiteral(",");
  if (text.contains(u'.'))
    separator = QStringLiteral(".");
  else if (!text.contains(u',') && !boxSeparator.isEmpty())
    separator = boxSeparator;
  const qsizetype p = text.indexOf(separator);
  if (p < 0) return {FrequencyInput::kNoSeparator};
  const std::optional<double> whole = numericReading(QStringView(text).left(p));
  if (!whole) return {FrequencyInput::kTooLarge};
  const qsizetype after = p + separator.size();
  const QChar next = after < text.size() ? text.at(after) : QChar();
  const int tenth = next.isDigit() && next.unicode() < 128 ? next.unicode() - u'0' : 0;
  // Rounded to the nearest whole number, a half to the even one.
  const double khz = std::nearbyint(*whole * 1000 + tenth * 100);
  if (!(khz >= std::numeric_limits<qint32>::min() && khz <= std::numeric_limits<qint32>::max()))
    return {FrequencyInput::kTooLarge};
  return {FrequencyInput::kValue, static_cast<qint32>(khz)};
}

QString formatFrequency(int khz, const QString& decimalSeparator) {
  const int tenths = (khz + 50) / 100;
  const int whole = tenths / 10;
  return (whole > 0 ? QString::number(whole) : QString()) + decimalSeparator + QString::number(tenths % 10);
}

QString fmBoxSeparator() { return QLocale().decimalPoint(); }

}  // namespace ovaro
