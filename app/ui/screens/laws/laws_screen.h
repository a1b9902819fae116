#pragma once

#include "app/ui/shell/navigator.h"

class AppState;
class QLabel;
class QVBoxLayout;

namespace ui {

class LawLinkTile;
class ListTile;

// The page of links to firearm-law information: the home jurisdiction's official page, the
// federal agency's pages, a disclaimer that can be dismissed and two notes in small print.
class LawsScreen : public Page {
    Q_OBJECT
public:
    explicit LawsScreen(AppState& state, QWidget* parent = nullptr);

    static const QString disclaimerNoticeId;

private:
    // Shows the disclaimer and the home jurisdiction as AppState holds them now.
    void refresh();

    AppState& state_;
    QWidget* disclaimer_;
    ListTile* homeStateRow_;
    QVBoxLayout* homeLinkSlot_;
    LawLinkTile* homeLink_ = nullptr;
    QLabel* chooseHint_;
};

} // namespace ui
