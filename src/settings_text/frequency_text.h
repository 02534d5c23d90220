// FM frequencies as text: reading what the user typed into a box, and
// showing a stored frequency there.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ovaro {

// The value of the number at the start of a text, as the FM boxes read it:
// blanks, tabs and line feeds are ignored wherever they stand; then an
// optional sign, digits, at most one decimal point and digits, an optional
// exponent (E, optional sign, digits); or "&H" / "&O" and a hexadecimal or
// octal whole number. Reading stops at the first character that cannot
// continue the number; no number gives 0. No value when the number is too
// large to be represented at all.
std::optional<double> numericReading(QStringView text);

// A box's text as a frequency in kHz: the whole part before the first
// separator, and one tenth from the single character after it (a second
// decimal is dropped). The separator is "." when the text holds a point
// anywhere, else "," when it holds a comma, else the one the boxes are
// written with (boxSeparator, fmBoxSeparator()), so that a box the program filled itself
// always reads back, also where that is neither (Arabic and Persian use
// U+066B).
struct FrequencyInput {
  enum Outcome {
    kValue,        // khz holds the frequency, in range or not
    kNoSeparator,  // neither "," nor "." in the text
    kTooLarge,     // beyond a signed 32-bit number of kHz
  } outcome = kValue;
  qint32 khz = 0;
};
FrequencyInput readFrequencyBox(const QString& text, const QString& boxSeparator);

// kHz as the FM boxes show them ("###.0"): tenths of MHz rounded, a half up,
// computed on the integer, with the given decimal separator.
QString formatFrequency(int khz, const QString& decimalSeparator);
// The decimal separator the FM boxes are written with: the user's regional
// one (that of QLocale(), the system's unless a default is set).
QString fmBoxSeparator();

}  // namespace ovaro
