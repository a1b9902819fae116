#pragma once

#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>

template <class T>
class QPromise;

namespace ui {

// A modal panel inside the main window, over the pages of the navigator: a dialog in the middle
// or a bottom sheet along the bottom edge, over a scrim. While it is shown the pages below take
// no input: a key its controls leave alone goes no further than the panel. Escape or a click on
// the scrim closes it with none (an invalid QVariant). Once closed, the keyboard is back where it
// was when the panel opened (giveKeyboardBack).
class ModalPanel : public QWidget {
    Q_OBJECT
public:
    // A hold (PagesHold's) is the scrim without a panel: it takes every key and click and
    // closes only when its holder lets it go.
    enum class Kind { dialog, bottomSheet, hold };

    // The panel that holds the widget, if any.
    static ModalPanel* of(const QWidget* widget);
    // The panel open on top over host (a navigator or a window), if any.
    static ModalPanel* topOf(const QWidget* host);

    ~ModalPanel() override;

    // Closes the panel with the result.
    void close(const QVariant& result = {});

    QWidget* content() const { return content_; }
    Kind kind() const { return kind_; }
    // Whether it is still open (not closed, though perhaps not yet deleted).
    bool isOpen() const { return promise_ != nullptr; }

    // Gives the keyboard to the control of the content that had it last, else to its first
    // control that takes it, else to the panel (whose Escape closes it).
    void takeKeyboard();

protected:
    // The panel follows its content's size as well as the host's.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend QFuture<QVariant> showModal(QWidget*, QWidget*, Kind);
    friend class PagesHold;
    ModalPanel(QWidget* host, QWidget* content, Kind kind);
    static ModalPanel* open(QWidget* context, QWidget* content, Kind kind);
    void place();

    QPointer<QWidget> host_;
    QPointer<QWidget> blocked_;
    QPointer<QWidget> focusBefore_;
    QWidget* panel_;
    QWidget* content_;
    Kind kind_;
    QPromise<QVariant>* promise_;
};

// Shows content in a modal panel over the navigator that holds context (or over context's
// window when there is none) and completes with the result it was closed with.
QFuture<QVariant> showModal(QWidget* context, QWidget* content, ModalPanel::Kind kind);
inline QFuture<QVariant> showAppDialog(QWidget* context, QWidget* content)
{
    return showModal(context, content, ModalPanel::Kind::dialog);
}
inline QFuture<QVariant> showBottomSheet(QWidget* context, QWidget* content)
{
    return showModal(context, content, ModalPanel::Kind::bottomSheet);
}

// Keeps the pages below the modal panels taking no input, and the keyboard off them, from its
// making until it goes (or release()): for an action that asks one dialog after another with
// work between them, so that nothing typed or clicked between two dialogs reaches the page
// behind. The dialogs of the action open and close over it as over the pages, and are closed
// before it goes; then the keyboard is back where it was when it was made.
class PagesHold {
public:
    explicit PagesHold(QWidget* context);
    ~PagesHold();
    PagesHold(const PagesHold&) = delete;
    PagesHold& operator=(const PagesHold&) = delete;

    void release();

private:
    QPointer<ModalPanel> panel_;
};

} // namespace ui
