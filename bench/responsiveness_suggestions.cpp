// The new-firearm form over a large collection, used as a person uses it: opened, then words
// typed into each suggestion field at a quick typist's pace, keys arriving on time whatever the
// UI thread is doing (as the window system queues them), and Tab from the make into the model.
// A 5 ms timer on the UI thread notes its longest gap (tests/support/ui_gap_watch.h); each key's
// wait is the time from the moment it was typed until its text was in the box and the form had
// answered it.
#include "bench/responsiveness_suggestions.h"

#include "app/app_state.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/screens/items/section_card.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/suggest_field.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "bench/repeated.h"
#include "bench/task_result.h"
#include "tests/support/memory_key_value_store.h"
#include "tests/support/ui_gap_watch.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A quick typist: a key every 80 ms.
constexpr int kKeyIntervalMs = 80;

// Runs the event loop for ms.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    bench::runEventsUntil([&] { return clock.elapsed() >= ms; });
}

using bench::finished;

const QStringList kFirst{"Ar", "Be", "Co", "Da", "El", "Fa", "Gu", "Ha", "Iv", "Ju", "Ka", "Lu", "Mo",
                         "No", "Os", "Pe", "Qu", "Ri", "Sa", "Ta", "Ul", "Ve", "Wi", "Xa", "Yo", "Ze"};
const QStringList kSecond{"rden", "lton", "mark", "ford", "ster", "ville", "wick", "berg", "son", "tech"};
const QStringList kModelEnds{"", " Carbine", " Compact", " Tactical", " Target", " SBR", " Hunter"};
const QStringList kFirearmTypes{"Pistol", "Revolver", "Rifle", "Shotgun"};
const QStringList kHeirs{"Ann Lee", "Bo Day", "Cara Moss", "Dan Ortiz", "Eve Park", "Finn Shaw", "Gail Ross",
                         "Hugo Lane", "Iris Vale", "Jon Kerr", "Kim Frost", "Leo Grant"};
const QStringList kRelations{"Son", "Daughter", "Niece", "Nephew", "Brother", "Sister", "Friend", "Grandson"};
const QStringList kBores{"Excellent", "Very good", "Good", "Fair", "Poor", "Pitted"};

// The i-th of n values, the first few far more often than the rest, as a collector's makes,
// shops and places are.
int skewed(int i, int n)
{
    const double u = double((quint64(i) * 2654435761u) % 100'000) / 100'000;
    return std::min(n - 1, int(u * u * u * n));
}

QString word(int i)
{
    return kFirst[i % kFirst.size()] + kSecond[(i / kFirst.size()) % kSecond.size()];
}

// The firearms, written in one transaction: about 260 makes, one model for every two firearms,
// calibres mostly the common ones, a few hundred shops and dealers, a dozen heirs.
void fillSuggestions(data::AppDatabase& database, int items)
{
    const data::SyncRepository firearms = models::firearmKind().repo(database);
    QFuture<int> writing = database.run([firearms, items](data::Connection& connection) {
        const QStringList calibres{"9mm Luger", ".45 ACP", ".22 LR", ".223 Rem", ".308 Win", "12 gauge", ".38 Special",
                                   ".357 Magnum", "7.62x39mm", "6.5 Creedmoor", ".30-06 Springfield", "5.56 NATO",
                                   ".380 ACP", "10mm", ".40 S&W"};
        data::Transaction whole(connection);
        data::RowWriter writer(connection);
        for (int i = 0; i < items; ++i) {
            const int model = i / 2;
            const QString make = word(skewed(model, 260));
            const QString calibre = i % 10 == 0 ? QStringLiteral("%1x%2mm").arg(5 + i % 9).arg(20 + (i / 10) % 50)
                                                : calibres[skewed(i, int(calibres.size()))];
            firearms.insertNewWith(
                writer, {{"make", make},
                         {"model", QStringLiteral("%1-%2%3").arg(kFirst[model % kFirst.size()]).arg(model / kFirst.size() + 1)
                                       .arg(kModelEnds[model % kModelEnds.size()])},
                         {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                         {"caliber", calibre},
                         {"firearmType", kFirearmTypes[i % kFirearmTypes.size()]},
                         {"purchasePlace", word(skewed(i, 2000)) + QStringLiteral(" Gun Shop ") + QString::number(skewed(i, 2000) / 260)},
                         {"sourceFflName", word(skewed(i, 300)) + QStringLiteral(" Arms")},
                         {"importer", word(skewed(i + 7, 150)) + QStringLiteral(" Imports")},
                         {"countryOfManufacture", word(skewed(i + 3, 40))},
                         {"boreCondition", kBores[skewed(i, int(kBores.size()))]},
                         {"storageLocation", QStringLiteral("Safe %1").arg(skewed(i, 60))},
                         {"heirName", kHeirs[skewed(i, int(kHeirs.size()))]},
                         {"heirRelationship", kRelations[i % kRelations.size()]}});
        }
        whole.commit();
        return 0;
    });
    bench::runEventsUntil([&] { return writing.isFinished(); });
}

// What one watched stretch saw.
struct WatchedTyping {
    double gapMs = 0;
    double ownMs = 0;
    double worstKeyMs = 0; // the longest wait from a key to its text
    double seconds = 0;
};

// Types text into the box as a person does: a thread posts each key at its time, whatever the UI
// thread is doing, and the event loop runs until every key is in the box and the box has
// answered, then 150 ms more for what follows the last key.
WatchedTyping typeInto(QLineEdit* box, const QString& text)
{
    std::vector<qint64> due(size_t(text.size()));
    std::vector<double> waits;
    QElapsedTimer clock;
    const QMetaObject::Connection noting = QObject::connect(box, &QLineEdit::textChanged, [&](const QString& now) {
        if (!waits.empty() && waits.size() >= due.size())
            return;
        if (!text.startsWith(now) || now.size() != qsizetype(waits.size()) + 1)
            return;
        waits.push_back(double(clock.nsecsElapsed() - due[waits.size()]) / 1e6);
    });
    WatchedTyping seen;
    UiGapWatch watch;
    clock.start();
    QPointer<QLineEdit> receiver(box);
    // The keyboard the key events name, made here rather than on the typist's thread.
    (void)QInputDevice::primaryKeyboard();
    std::thread typist([&text, &due, &clock, receiver] {
        for (qsizetype k = 0; k < text.size(); ++k) {
            const qint64 at = qint64(k + 1) * kKeyIntervalMs * 1'000'000;
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(0, at - clock.nsecsElapsed())));
            due[size_t(k)] = clock.nsecsElapsed();
            const QChar c = text.at(k);
            const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                            : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                          : Qt::Key_Space;
            QCoreApplication::postEvent(receiver.data(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(receiver.data(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    });
    bench::runEventsUntil([&] { return box->text() == text && waits.size() == due.size(); });
    typist.join();
    settle(150);
    seen.gapMs = watch.longestMs();
    seen.ownMs = watch.longestOwnMs();
    seen.seconds = double(clock.nsecsElapsed()) / 1e9;
    seen.worstKeyMs = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    QObject::disconnect(noting);
    return seen;
}

// The idle timer for as long as a stretch took.
WatchedTyping watchIdleFor(double seconds)
{
    UiGapWatch watch;
    settle(int(seconds * 1000));
    return {watch.longestMs(), watch.longestOwnMs(), 0, seconds};
}

// One line of the table: a stretch's figures over the runs, and the idle timer's beside them.
struct SuggestionLine {
    explicit SuggestionLine(QString lineName) : name(std::move(lineName)) {}

    QString name;
    std::vector<double> gaps, own, keys, idleGaps, idleOwn;

    void add(const WatchedTyping& busy, const WatchedTyping& idle)
    {
        gaps.push_back(busy.gapMs);
        own.push_back(busy.ownMs);
        keys.push_back(busy.worstKeyMs);
        idleGaps.push_back(idle.gapMs);
        idleOwn.push_back(idle.ownMs);
    }
    void print(bool typed) const
    {
        const auto ms = [](const std::vector<double>& samples) {
            return bench::describe(bench::spreadOf(samples), "ms", 0);
        };
        std::printf("  %-52s %s / %s", qPrintable(name), qPrintable(ms(gaps)), qPrintable(ms(idleGaps)));
        if (typed)
            std::printf("; longest wait from a key to its text %s", qPrintable(ms(keys)));
        std::printf("\n  %-52s %s / %s\n", "  less the UI thread's waits for a processor", qPrintable(ms(own)),
                    qPrintable(ms(idleOwn)));
        std::fflush(stdout);
    }
};

// The suggestion fields typed into, with what is typed: words that match many values, then fewer.
struct Typed {
    const char* key;
    const char* text;
};
const Typed kTyped[] = {
    {"make", "Sa"},       {"model", "Ko-12"},           {"caliber", "9mm"},       {"purchasePlace", "Ri gun"},
    {"importer", "Ta"},   {"countryOfManufacture", "Wi"}, {"storageLocation", "Safe 1"}, {"heirName", "Ann"},
    {"boreCondition", "Go"},
};

} // namespace

void suggestionsResponsiveness(int runs)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    for (const int items : {3'000, 30'000}) {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        AppState::Options options;
        options.store = std::make_shared<MemoryKeyValueStore>();
        options.pinIterations = 1000;
        AppState state(options);
        finished([](AppState* app) -> QCoro::Task<bool> {
            co_await app->init();
            co_return true;
        }(&state));
        if (!state.db()) {
            std::printf("  suggestions: the collection did not open\n");
            return;
        }
        fillSuggestions(*state.db(), items);
        QWidget window;
        ui::Navigator* navigator = bench::showListWindow(window, state);
        const QString count = QLocale(QLocale::English).toString(items);

        SuggestionLine opening(QStringLiteral("new firearm form opens, %1 firearms").arg(count));
        std::vector<SuggestionLine> typing;
        for (const Typed& typed : kTyped)
            typing.emplace_back(QStringLiteral("typing \"%1\" into %2").arg(QString::fromLatin1(typed.text),
                                                                             QString::fromLatin1(typed.key)));
        SuggestionLine tab(QStringLiteral("Tab from make into model"));
        SuggestionLine accessoryOpening(QStringLiteral("new accessory form opens, as many link targets"));
        SuggestionLine accessoryTyping(QStringLiteral("typing \"Safe 1\" into the accessory's linkLocation"));
        for (int run = 0; run < runs; ++run) {
            WatchedTyping opened;
            QPointer<ui::ItemFormScreen> form;
            {
                UiGapWatch watch;
                QElapsedTimer clock;
                clock.start();
                form = new ui::ItemFormScreen(state, models::firearmKind());
                navigator->push(form);
                bench::runEventsUntil([&] { return form->isLoaded(); });
                settle(150);
                opened = {watch.longestMs(), watch.longestOwnMs(), 0, double(clock.nsecsElapsed()) / 1e9};
            }
            opening.add(opened, watchIdleFor(opened.seconds));
            for (auto* card : form->findChildren<ui::SectionCard*>())
                card->setExpanded(true);
            settle(100);
            for (size_t i = 0; i < std::size(kTyped); ++i) {
                auto* field = form->findChild<ui::SuggestField*>(QStringLiteral("suggest-") + QLatin1String(kTyped[i].key));
                if (!field) {
                    std::printf("  the form has no field %s\n", kTyped[i].key);
                    return;
                }
                field->lineEdit()->setFocus(Qt::TabFocusReason);
                bench::runEventsUntil([&] { return field->isOpen(); }, 60'000);
                settle(150);
                const WatchedTyping seen = typeInto(field->lineEdit(), QString::fromLatin1(kTyped[i].text));
                typing[i].add(seen, watchIdleFor(seen.seconds));
                field->lineEdit()->clear();
                settle(100);
            }
            {
                auto* make = form->findChild<ui::SuggestField*>(QStringLiteral("suggest-make"));
                auto* model = form->findChild<ui::SuggestField*>(QStringLiteral("suggest-model"));
                make->lineEdit()->setFocus(Qt::TabFocusReason);
                bench::runEventsUntil([&] { return make->isOpen(); }, 60'000);
                settle(150);
                UiGapWatch watch;
                QElapsedTimer clock;
                clock.start();
                QCoreApplication::postEvent(make->lineEdit(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
                QCoreApplication::postEvent(make->lineEdit(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
                bench::runEventsUntil([&] { return model->isOpen(); });
                settle(150);
                const WatchedTyping seen{watch.longestMs(), watch.longestOwnMs(), 0, double(clock.nsecsElapsed()) / 1e9};
                tab.add(seen, watchIdleFor(seen.seconds));
            }
            navigator->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bench::runEventsUntil([&] { return form.isNull(); });
            settle(100);

            // An accessory's form offers every firearm as what it goes with.
            {
                UiGapWatch watch;
                QElapsedTimer clock;
                clock.start();
                form = new ui::ItemFormScreen(state, models::accessoryKind());
                navigator->push(form);
                bench::runEventsUntil([&] { return form->isLoaded(); });
                settle(150);
                const WatchedTyping seen{watch.longestMs(), watch.longestOwnMs(), 0, double(clock.nsecsElapsed()) / 1e9};
                accessoryOpening.add(seen, watchIdleFor(seen.seconds));
            }
            auto* place = form->findChild<ui::SuggestField*>(QStringLiteral("suggest-linkLocation"));
            place->lineEdit()->setFocus(Qt::TabFocusReason);
            bench::runEventsUntil([&] { return place->isOpen(); }, 60'000);
            settle(150);
            const WatchedTyping placed = typeInto(place->lineEdit(), QStringLiteral("Safe 1"));
            accessoryTyping.add(placed, watchIdleFor(placed.seconds));
            navigator->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bench::runEventsUntil([&] { return form.isNull(); });
            settle(100);
        }
        std::printf("  suggestion fields of the new firearm form, %s firearms (goal <= 50 ms a key):\n", qPrintable(count));
        opening.print(false);
        for (const SuggestionLine& line : typing)
            line.print(true);
        tab.print(false);
        accessoryOpening.print(false);
        accessoryTyping.print(true);
    }
    qputenv("XDG_DATA_HOME", dataHome);
}
