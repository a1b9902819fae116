#pragma once

#include "app/data/document_repository.h"
#include "app/data/live_query.h"

#include <QCoroTask>
#include <QFrame>
#include <QStringList>

#include <memory>
#include <optional>

class AppState;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

// The documents card of an item or a trust: lists the owner's documents, adds them from a file
// or a picture file or by dropping files from other programs, renames and deletes them, and
// opens them with another program through a private temporary copy.
class DocumentsSection : public QFrame {
    Q_OBJECT
public:
    DocumentsSection(AppState& state, QString itemType, QString itemId, QWidget* parent = nullptr);
    ~DocumentsSection() override;

    // The label the next stored file gets.
    QString labelToStore() const;
    const QStringList& labels() const { return labels_; }
    bool isLoaded() const { return docs_->value().has_value(); }
    bool isBusy() const { return busy_; }

    // Stores each local file of the list, one after the other; a failure is said and the next
    // file is tried while the card is shown.
    QCoro::Task<> addDropped(QList<QUrl> urls);
    QCoro::Task<> open(data::ItemDocument document);
    QCoro::Task<> addFrom(bool pictures);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    QWidget* addPanel();
    QWidget* documentRow(const data::ItemDocument& document);
    void saveLabel(const data::ItemDocument& document);
    QCoro::Task<> openOutside(data::ItemDocument document, QString file);
    QCoro::Task<> loadLabels();
    QCoro::Task<> remove(data::ItemDocument document);

    AppState& state_;
    QString itemType_;
    QString itemId_;
    std::unique_ptr<data::LiveQuery<data::DocumentList>> docs_;
    QVBoxLayout* column_;
    bool adding_ = false;
    std::optional<QString> choice_;
    QString otherLabel_;
    bool busy_ = false;
    QStringList labels_;
    std::optional<QString> confirmDeleteId_;
    std::optional<QString> renamingId_;
    QString renameLabel_;
};

} // namespace ui
