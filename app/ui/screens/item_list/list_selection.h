#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// The items picked on the item list, in the order they were picked, and the bulk action waiting
// in its confirm bar with the reason or type chosen there. Says changed() after every change but
// the archive reason, which is only read when the bar is built again or the archive runs. The ids
// are kept twice, in order and as a set: asking whether an id is picked costs the same with tens
// of thousands picked as with one.
class ListSelection : public QObject {
    Q_OBJECT
public:
    enum class Pending { none, remove, archive, setType };

    using QObject::QObject;

    const QStringList& ids() const { return ids_; }
    // The same ids as a set.
    const QSet<QString>& members() const { return members_; }
    bool isEmpty() const { return ids_.isEmpty(); }
    bool contains(const QString& id) const { return members_.contains(id); }
    // True when there are ids and every one of them is picked.
    bool containsAll(const QStringList& ids) const;

    Pending pending() const { return pending_; }
    const std::optional<QString>& pendingReason() const { return pendingReason_; }
    const std::optional<QString>& pendingType() const { return pendingType_; }
    // A type chip was picked since the set-type bar opened.
    bool typeChosen() const { return typeChosen_; }

    // Picks the id, or unpicks it when it was picked; the pending action goes when nothing is
    // left picked.
    void toggle(const QString& id);
    // Unpicks the ids when every one of them is picked, else picks those not picked yet (after
    // the others); the pending action goes when nothing is left picked.
    void toggleAll(const QStringList& ids);
    // Nothing picked, no pending action, reason or type.
    void clear();
    // Unpicks the ids for which present is false; the pending action stays.
    template <class Present>
    void keepOnly(Present present)
    {
        const auto gone = [this, &present](const QString& id) {
            if (present(id))
                return false;
            members_.remove(id);
            return true;
        };
        if (ids_.removeIf(gone) > 0)
            emit changed();
    }

    // Opens a confirm bar (none closes it); the set-type bar starts with no type chosen.
    void setPending(Pending pending);
    void setPendingReason(std::optional<QString> reason);
    void setPendingType(std::optional<QString> type);

signals:
    void changed();

private:
    QStringList ids_;
    QSet<QString> members_;
    Pending pending_ = Pending::none;
    std::optional<QString> pendingReason_;
    std::optional<QString> pendingType_;
    bool typeChosen_ = false;
};

} // namespace ui
