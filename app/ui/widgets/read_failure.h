#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QLabel;
class QObject;

namespace data {
class LiveQueryBase;
}

namespace ui {

// A page that shows a progress indicator while it reads shows, once the read has failed, a
// sentence in its place and records the cause in the diagnostic log: never a spinner for good.

// The sentence of a page of records whose read failed.
inline const QString recordsUnreadableSentence = QStringLiteral("The records could not be read.");

// The sentence, wrapped, as plain text, named "read-failed": centred where it stands for a
// page's body, at the start of the line where it stands for a part of a form.
QLabel* readFailedLabel(const QString& sentence, Qt::Alignment alignment = Qt::AlignCenter);

// Each time the query's read fails, records what was read and the failure in the diagnostic log,
// then calls onFailure (while the context lives).
void whenReadFails(data::LiveQueryBase* query, QObject* context, QString what, std::function<void()> onFailure = {});

} // namespace ui
