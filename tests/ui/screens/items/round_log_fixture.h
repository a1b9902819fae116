/*
 * Sets up round-log tests and gives them helpers for both ends of a case. Records go into the
 * database, the service logs rounds against them, and the reading helpers fetch the records anew
 * on each call, so a test compares what was stored and not what a screen still holds. The widget
 * helpers search the whole window, which takes in its dialogs as well as its pages.
 */
#pragma once

#include "item_form_fixture.h"

#include "app/data/ammo_history.h"
#include "app/services/round_log_service.h"
#include "app/ui/screens/items/round_log_entry_screen.h"

#include <QDateTime>

// A firearm and ammunition lots on the real database, a clock pinned to a fixed noon, and the
// round-log entry screen opened on the navigator.
class RoundLogFixture : public ItemFormFixture {
protected:
    void SetUp() override
    {
        ItemFormFixture::SetUp();
        scheduler->now = QDateTime(QDate(2026, 6, 10), QTime(12, 0));
    }

    QString firearm(data::Record extra = {})
    {
        data::Record record{{"make", "Glock"}, {"model", "19"}, {"caliber", "9mm Luger"}};
        // Extra values are set after the defaults, so a key given in both ends up with the
        // caller's value.
        for (const QString& key : extra.keys())
            record.set(key, extra.value(key));
        return put(models::firearmKind(), record);
    }
    QString lot(const QString& caliber, const QString& brand, qint64 quantity, data::Record extra = {})
    {
        data::Record record{{"caliber", caliber}, {"brand", brand}, {"quantity", quantity}};
        for (const QString& key : extra.keys())
            record.set(key, extra.value(key));
        return put(models::ammoKind(), record);
    }
    data::Record stored(const models::TableItemKind& kind, const QString& id)
    {
        // The result is dereferenced unchecked, so the id must name a stored record.
        return *await(kind.repo(db()).getOne(id));
    }
    qint64 quantity(const QString& lotId) { return data::quantityOf(stored(models::ammoKind(), lotId)); }
    qint64 roundCount(const QString& itemId)
    {
        // A firearm with no stored count reads as 0 here, so this can't tell "never counted" from
        // zero.
        return stored(models::firearmKind(), itemId).value("roundCount").integer().value_or(0);
    }
    // A new service on each call: only what is in the database carries over from one call to the
    // next.
    services::RoundLogService service() { return services::RoundLogService(db(), scheduler->clock()); }
    std::vector<data::RoundLog> entries(const QString& itemId)
    {
        return await(service().listFor(models::firearmKind().id(), itemId));
    }
    QDateTime noon() const { return QDateTime(QDate(2026, 6, 10), QTime(12, 0)); }

    ui::RoundLogEntryScreen* openEntry(const QString& itemId, std::optional<data::RoundLog> existing = std::nullopt)
    {
        auto* screen = new ui::RoundLogEntryScreen(*state, models::firearmKind(), stored(models::firearmKind(), itemId),
                                                   existing);
        navigator->push(screen);
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 10000));
        QCoreApplication::processEvents();
        return screen;
    }
    // The visible widget of that name, in a dialog or on the page: a part the screen builds again
    // leaves its old copy, hidden, until that copy is deleted on a later turn of the event loop.
    template <class T>
    T* shown(const QString& name) const
    {
        for (T* candidate : window->findChildren<T*>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    QPushButton* button(const QString& name) const { return shown<QPushButton>(name); }
    QString shownText(const QString& name) const
    {
        const QLabel* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    bool waitForButton(const QString& name) const
    {
        return QTest::qWaitFor([&] { return button(name) != nullptr; }, 5000);
    }
    void typeRounds(ui::RoundLogEntryScreen* screen, const QString& text)
    {
        // Key clicks insert at the cursor, so text already in the field would mix with the typed
        // digits.
        screen->roundsField()->clear();
        QTest::keyClicks(screen->roundsField(), text);
    }
    // Compares pointers only and never reads the screen, so it also works once the screen has been
    // deleted. Another page pushed on top counts as closed too.
    bool closed(ui::RoundLogEntryScreen* screen) const { return navigator->currentPage() != screen; }
};
