/*
 * Builds the label that stands in for content that could not be read, and ties a query's failed
 * signal to the diagnostic log and an optional callback.
 */
#include "app/ui/widgets/read_failure.h"

#include "app/data/live_query.h"
#include "app/diagnostics.h"

#include <QLabel>

namespace ui {

QLabel* readFailedLabel(const QString& sentence, Qt::Alignment alignment)
{
    auto* label = new QLabel(sentence);
    label->setObjectName(QStringLiteral("read-failed"));
    // Any markup in the sentence shows as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

void whenReadFails(data::LiveQueryBase* query, QObject* context, QString what, std::function<void()> onFailure)
{
    // With context as the receiver, Qt drops the connection when it is destroyed, so onFailure may
    // capture it.
    QObject::connect(query, &data::LiveQueryBase::failed, context,
                     [what = std::move(what), onFailure = std::move(onFailure)](const QString& message) {
                         DiagnosticLog::record(what, message, DiagnosticLog::currentStack());
                         if (onFailure)
                             onFailure();
                     });
}

} // namespace ui
