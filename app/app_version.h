#pragma once

#include <QString>

// The product's name and the version shown in documents and dialogs.
inline const QString kProductName = QStringLiteral("Quelbrook");
inline const QString kAppVersion = QStringLiteral("1.16.2");
