#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui {

// The choice of one value of a kind's type field, or none ("No type"), for a change of type of
// several items. A chip shows chosen only once the user has picked one since the choice opened.
class TypeChips : public QWidget {
public:
    // onPicked is told the picked chip's value, none for "No type", also for the chip already
    // chosen.
    TypeChips(const QStringList& options, std::optional<QString> value, bool chosen,
              std::function<void(std::optional<QString>)> onPicked, QWidget* parent = nullptr);
};

} // namespace ui
