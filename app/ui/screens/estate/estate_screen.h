#pragma once

#include "app/models/estate_info.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>
#include <QMap>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ui {

class BusyButton;

// The estate page: the executor and where keys, safe codes and paperwork are kept, saved as one
// record, and the estate packet made from the items the user picks.
class EstateScreen : public Page {
    Q_OBJECT
public:
    static inline const QString savedSentence = QStringLiteral("Estate details saved");
    static inline const QString notCreatedSentence =
        QStringLiteral("The packet was not created. Nothing in your collection was changed.");

    explicit EstateScreen(QWidget* parent = nullptr);

    bool isLoaded() const { return loaded_; }
    bool isBusy() const { return busy_; }
    // The five texts as entered, trimmed.
    models::EstateInfo current() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> report();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setBusy(bool busy);
    QString text(const QString& key) const;

    QWidget* form_;
    QMap<QString, QLineEdit*> lines_;
    QPlainTextEdit* paperwork_;
    QCheckBox* notary_;
    BusyButton* create_;
    models::EstateInfo saved_;
    bool loadStarted_ = false;
    bool loaded_ = false;
    bool busy_ = false;
};

} // namespace ui
