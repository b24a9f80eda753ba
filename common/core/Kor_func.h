#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace common {

// A number or Null ("no value"); arithmetic on a Null operand gives Null.
using Variant = std::optional<double>;

// Next key of `table`: the highest `keyField` + 1, 1 for an empty table, -1 on
// any error. Runs on the named connection.
int NextId(const QString& table, const QString& keyField, const QString& connectionName);

// Moment of a clock change in the year of `date`, as a wall clock: kind 1 the
// last Sunday of March at 02:00, any other kind the last Sunday of October at
// 03:00.
QDateTime DstSwitchDate(int kind, const QDate& date);

// Round to the nearest integer, halves to the even one.
double RoundHalfEven(double value);

// Rounds `value` to a multiple of 10^digits, halves to the even neighbour,
// with the extended precision the figures have always been computed in.
double RoundTo(double value, int digits);

// Text of a value in a window's table: Null -> "", 0 -> "0", below 1000 the
// general text (15 significant digits), below 10^9 grouped in threes with a
// blank and at most two decimals, 10^9 or more -> "". Decimal separator of the
// current locale.
QString FormatValue(const Variant& value, int digits);

// Text of a value mark on a chart: the value rounded to three decimals,
// without trailing zeros, grouped in threes with a blank from 1000 on, with
// the locale's decimal separator.
QString FormatMark(double value);

// The password text of the connection settings: pairs of hex digits, each the
// Windows-1251 code of one character. Odd last digit ignored; any pair that is
// not hex makes the whole result empty.
QString HexDecode(const QString& text);

}  // namespace common
