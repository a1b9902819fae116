/*
 * Keeps a page of trust tiles in step with the database through a live query. Each delivery that
 * carries a value throws the old tiles away and builds new ones, first without an item count; a
 * detached coroutine per tile then asks the store and fills the count in. Pressing a tile or the
 * add button pushes an edit page on the navigator around this one.
 */
#include "app/ui/screens/trusts/trusts_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/trust_store.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/widgets/list_tile.h"
#include "app/util/value_format.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// Absent parts are left out before the join, so no stray separator appears: with no date, two
// trustees and the count still pending, the line is the people part alone. An item count of 0 is
// still shown, while an empty trustee list is not.
QString TrustsScreen::tileSubtitle(const data::Record& trust, std::optional<int> itemCount)
{
    QStringList parts;
    if (const std::optional<QDateTime> date = dateFromJson(trust.value(QStringLiteral("trustDate"))))
        parts << QStringLiteral("Dated ") + formatDate(*date);
    const QStringList trustees = services::trusteesOf(trust);
    if (!trustees.isEmpty())
        parts << formatCount(qint64(trustees.size()), QStringLiteral("person"), QStringLiteral("people"));
    if (itemCount)
        parts << formatCount(*itemCount, QStringLiteral("item"), QStringLiteral("items"));
    return parts.join(QStringLiteral(" • "));
}

TrustsScreen::TrustsScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("trusts-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Trusts"));
    column->setSpacing(0);
    auto* explanation = new QLabel(QStringLiteral(
        "Keep each trust's exact name, the date it was made and its trustees / responsible persons, and attach the "
        "signed trust document. Firearms and suppressors can then be registered to a trust."));
    explanation->setWordWrap(true);
    explanation->setContentsMargins(16, 8, 16, 8);
    setTextStyle(explanation, TextStyle::bodyMedium);
    column->addWidget(explanation);
    empty_ = new ListTile(QStringLiteral("No trusts yet"), QStringLiteral("Tap Add trust to enter one."));
    empty_->setObjectName(QStringLiteral("no-trusts"));
    // A ListTile can be clicked like a button, but this one is only a message, so keyboard and
    // mouse both pass it by.
    empty_->setFocusPolicy(Qt::NoFocus);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first delivery, so the page does not claim there are no trusts before the
    // query has answered.
    empty_->hide();
    column->addWidget(empty_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    column->addLayout(rows_);
    QPushButton* add = filledButton(QStringLiteral("Add trust"));
    add->setObjectName(QStringLiteral("add-trust"));
    add->setIcon(makeIcon(Icon::add, currentTheme().scheme.onPrimary));
    column->addSpacing(16);
    column->addWidget(add);
    column->addStretch(1);
    connect(add, &QPushButton::clicked, this, [this] { open(std::nullopt); });
    setFocusProxy(add);
    // Without a database trusts_ stays null and the page shows only its explanation and the add
    // button.
    if (state_.db()) {
        trusts_ = state_.trusts().watchAll(this);
        connect(trusts_.get(), &data::LiveQueryBase::updated, this, [this] {
            if (trusts_->value())
                show(*trusts_->value());
        });
    }
}

void TrustsScreen::show(const data::RecordList& trusts)
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately;
    // deleteLater lets a tile finish an event it may still be handling.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    empty_->setVisible(trusts.empty());
    for (const data::Record& trust : trusts) {
        const QString id = trust.value(QStringLiteral("id")).toString();
        auto* tile = new ListTile(services::trustTitle(trust), tileSubtitle(trust, std::nullopt), Icon::accountBalance);
        tile->setObjectName(QStringLiteral("trust-") + id);
        rows_->addWidget(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, id] { open(id); });
        // The item count is asked once for each delivery of the list.
        QPointer<ListTile> guard(tile);
        // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
        // captures would die with the temporary lambda at the first suspension. The guard turns
        // null when a newer delivery has deleted the tile before the count arrives.
        runDetached([](QPointer<ListTile> tile, services::TrustStore store, data::Record trust, QString id) -> QCoro::Task<> {
            const int count = co_await store.itemCount(id);
            if (tile)
                tile->setSubtitle(TrustsScreen::tileSubtitle(trust, count));
        }(guard, state_.trusts(), trust, id));
    }
}

void TrustsScreen::open(const std::optional<QString>& id)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new TrustEditScreen(state_, id, false));
}

} // namespace ui

#include "moc_trusts_screen.cpp"
