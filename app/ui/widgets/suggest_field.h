#pragma once

#include "app/services/suggestions_offered.h"
#include "app/ui/kit/row_metrics.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QThreadPool;
class QFrame;
class QLineEdit;
class QListView;

namespace ui {

class FieldFrame;
class SuggestionRows;

// A one-line text box that, while it has the keyboard, lists the suggestions for what is typed
// under itself. The list floats inside the window and never takes the keyboard: Up and Down
// move through it, Enter picks the marked row (or just leaves the box), Escape and Alt+Left close
// the list and leave the keyboard in the box, so the next key typed lands there and opens the
// list again. Picking, the clear button, Enter and a click elsewhere leave the box. Picking only
// fills the box; the user may type anything.
//
// A keystroke never waits for the suggestions. Up to filterHereLimit of them are filtered at
// once; more on a worker, while the list goes on showing the last answer, so that a key typed
// meanwhile (Escape, Enter, the arrows) acts on the list the user sees. An answer that a newer
// keystroke or a lost keyboard has overtaken is dropped. The list is a view over the answer that
// makes only the rows in sight.
class SuggestField : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = RowMetrics::suggestionRow;
    static constexpr int listMaxHeight = 280;
    // Filtering this many suggestions takes a few tens of microseconds: the UI thread does it.
    static constexpr qsizetype filterHereLimit = 1000;

    // What the field offers now. Asked on the UI thread whenever the text or the owner's values
    // change, so it only hands over suggestions made before (a copy of a shared list).
    using OptionSource = std::function<services::Suggestions()>;
    using Validator = std::function<std::optional<QString>(const QString& text)>;

    SuggestField(const QString& label, const QString& hint, OptionSource options, QWidget* parent = nullptr);
    ~SuggestField() override;

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    QString label() const;
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // Runs the validator and shows its message.
    std::optional<QString> validate();
    std::optional<QString> errorText() const;

    bool isOpen() const { return open_; }
    // The suggestions worked out last, for the text the box held then.
    const QStringList& options() const { return options_; }
    // Whether the suggestions for the current text are still being worked out on a worker.
    bool isFiltering() const { return filtering_; }
    // The floating list while open; none otherwise.
    QListView* list() const;
    // Asks the option source again, as after the owner changed what it offers.
    void refreshOptions();
    // Where long lists are filtered: one thread, so that answers come in the order they were
    // asked, and a filtering that a newer keystroke overtook while it waited is skipped.
    static QThreadPool* filteringPool();

    void pick(const QString& text);
    void clear();
    // Leaves the box, which closes the list.
    void close();

signals:
    void picked(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a text change or a gained keyboard the list opens or closes with what is offered;
    // after the owner's change an open list only closes when nothing is left.
    enum class Opening { followFocus, closeWhenEmpty };

    void onText();
    void onFocus(bool focused, Qt::FocusReason reason);
    void filter(Opening opening);
    // A new filtering is asked for: every earlier answer is overtaken.
    quint64 ask();
    // The answer for the current text: none when it is what the list holds already.
    void takeOptions(std::optional<QStringList> options, Opening opening);
    void setOpen(bool open);
    // Closes the list, the box keeping the keyboard, until the text changes.
    void dismiss();
    void showList();
    void placeList();
    void moveMark(int step);

    OptionSource source_;
    Validator validator_;
    FieldFrame* frame_;
    QLineEdit* edit_;
    QAction* clear_;
    QPointer<QFrame> panel_;
    QListView* list_ = nullptr;
    SuggestionRows* rows_ = nullptr;
    services::Suggestions offered_;
    QStringList options_;
    // Counts the filterings asked for; an answer carries its number and counts only while it is
    // the last. The worker reads the count too, to skip what is overtaken already.
    quint64 asked_ = 0;
    std::shared_ptr<std::atomic<quint64>> lastAsked_ = std::make_shared<std::atomic<quint64>>(0);
    bool filtering_ = false;
    Opening pendingOpening_ = Opening::closeWhenEmpty;
    bool open_ = false;
};

} // namespace ui
