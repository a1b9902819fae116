#pragma once

#include "app/services/box_read.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace ui {

// The box scanner as a caller opens it: given the page to open it over and the brands and
// calibres already in the collection, it completes with the read, or with none when the user
// left without one. Tests stand in for the camera with their own.
using BoxScanner =
    std::function<QCoro::Task<std::optional<services::BoxRead>>(QWidget* context, QStringList brands, QStringList calibres)>;

// This computer has no camera scanner: opens the page that says so and completes with none once
// the user leaves it.
QCoro::Task<std::optional<services::BoxRead>> openBoxScanner(QWidget* context, QStringList knownBrands,
                                                            QStringList knownCalibers);

// The page that says that box scanning is not available here.
class BoxScanUnavailableScreen : public Page {
    Q_OBJECT
public:
    explicit BoxScanUnavailableScreen(QWidget* parent = nullptr);
};

} // namespace ui
