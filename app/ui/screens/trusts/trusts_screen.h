#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/ui/shell/navigator.h"

#include <memory>

class AppState;
class QVBoxLayout;

namespace ui {

class ListTile;

// The list of trusts with the number of people and items of each; adds new ones and opens one
// for editing.
class TrustsScreen : public Page {
    Q_OBJECT
public:
    explicit TrustsScreen(AppState& state, QWidget* parent = nullptr);

    // The tile's line under the title; itemCount none while the count has not answered.
    static QString tileSubtitle(const data::Record& trust, std::optional<int> itemCount);

private:
    void show(const data::RecordList& trusts);
    void open(const std::optional<QString>& id);

    AppState& state_;
    QVBoxLayout* rows_;
    ListTile* empty_;
    std::unique_ptr<data::LiveQuery<data::RecordList>> trusts_;
};

} // namespace ui
