#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reads a whole number typed with a unit or an approximation mark ("~1,200 rds" gives 1200,
// "3.6" gives 4, "≈ 50 rounds" gives 50). A fraction rounds to the nearest whole number, halves up.
// Gives none for anything else: a minus sign, misplaced commas ("1,20"), fractions written with a
// slash, a comma as the decimal mark, and numbers too large for a qint64.
std::optional<qint64> parseLenientInt(QStringView text);

// True when the whole text is one plain number, optionally with "$" and "-" before it and commas
// grouping its whole part in threes: "$ -1,234.50", "42".
bool isPlainNumber(QStringView text);
