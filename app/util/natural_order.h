#pragma once

#include <QString>
#include <QStringList>

// The number-aware order of user-visible values: runs of digits compare by their value, so
// "9mm" comes before "10mm", and digits right after a "." compare as a fraction, so ".223"
// comes before ".25".

// Compares the trimmed, lower-cased texts token by token: negative, zero or positive.
int naturalCompareIgnoringCase(const QString& a, const QString& b);
// naturalCompareIgnoringCase, then the lower-cased untrimmed texts, then the texts unchanged.
int naturalCompare(const QString& a, const QString& b);
// A new list of the values in naturalCompare order.
QStringList sortedNatural(QStringList values);
