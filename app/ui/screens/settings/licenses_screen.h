#pragma once

#include "app/ui/shell/navigator.h"

namespace ui {

// The licences of the software the application ships, one section per registered entry.
class LicensesScreen : public Page {
    Q_OBJECT
public:
    explicit LicensesScreen(QWidget* parent = nullptr);
};

} // namespace ui
